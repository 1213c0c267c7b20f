#pragma once
// The plot's drawing surface on a wx device context (screen, printer,
// preview). The font is set on the device context before the canvas is made.
#include <wx/dc.h>

#include "plot/Canvas.h"

namespace kivgui {

struct FontMeasures;

class WxCanvas : public kiv::Canvas {
public:
    explicit WxCanvas(wxDC& dc) : dc_(dc) {}

    void SetPen(kiv::Colour colour, int width, kiv::PenStyle style) override;
    void SetBrush(kiv::Colour colour, kiv::BrushStyle style) override;
    void SetDrawMode(kiv::DrawMode mode) override;
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawPolyline(std::span<const kiv::Point> points) override;
    void DrawJaggedPolyline(std::span<const kiv::Point> points) override;
    void DrawPolylines(std::span<const kiv::Point> points, std::size_t each) override;
    void DrawRectangle(int x, int y, int width, int height) override;
    void DrawPolygon(std::span<const kiv::Point> points) override;
    void DrawCircle(int cx, int cy, int radius) override;
    void DrawText(std::string_view text, int x, int y) override;
    kiv::TextExtent MeasureText(std::string_view text) override;
    int CharHeight() override;
    void SetClip(int x, int y, int width, int height) override;
    void ResetClip() override;
    void DrawImage(std::span<const std::uint32_t> pixels, int width, int height, int x, int y,
                   int zoom) override;

private:
    wxDC& dc_;
    // Text sizes in the device context's font, kept across repaints.
    FontMeasures* measures_ = nullptr;
};

}  // namespace kivgui
