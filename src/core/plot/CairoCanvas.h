#pragma once
// Canvas on a cairo context: PNG, SVG and PDF files and off-screen images.
#include <string>

#include "plot/Canvas.h"

typedef struct _cairo cairo_t;

namespace kiv {

class CairoCanvas : public Canvas {
public:
    // Draws on the context (not owned) in a 10-point sans-serif font at 96
    // pixels per inch, the font the plot layout is made for. Lines are drawn
    // on whole pixels like on screen unless smooth asks for anti-aliasing
    // (about twice the time for dense plots).
    explicit CairoCanvas(cairo_t* context, bool smooth = false);
    ~CairoCanvas() override;
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;

    void SetPen(Colour colour, int width, PenStyle style) override;
    void SetBrush(Colour colour, BrushStyle style) override;
    void SetDrawMode(DrawMode mode) override { mode_ = mode; }
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawPolyline(std::span<const Point> points) override;
    void DrawPolylines(std::span<const Point> points, std::size_t each) override;
    void DrawRectangle(int x, int y, int width, int height) override;
    void DrawPolygon(std::span<const Point> points) override;
    void DrawCircle(int cx, int cy, int radius) override;
    void DrawText(std::string_view text, int x, int y) override;
    TextExtent MeasureText(std::string_view text) override;
    int CharHeight() override;
    void SetClip(int x, int y, int width, int height) override;
    void ResetClip() override;
    void DrawImage(std::span<const std::uint32_t> pixels, int width, int height, int x, int y, int zoom) override;

private:
    void AddPolyline(std::span<const Point> points);
    void Stroke();
    void FillAndStroke();
    void UsePen();
    void UseBrush();

    cairo_t* cr_;
    bool smooth_ = false;
    Colour pen_ = colours::Black;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    Colour brush_ = colours::White;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    DrawMode mode_ = DrawMode::Copy;
    double ascent_ = 0;
    int height_ = 0;
};

}  // namespace kiv
