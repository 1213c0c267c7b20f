#pragma once
// A canvas that keeps every drawing call, for tests and off-screen timing.
// Text is measured with fixed metrics: every character charWidth wide, every
// line charHeight high.
#include <string>
#include <vector>

#include "plot/Canvas.h"

namespace kiv {

enum class DrawOp { Line, Polyline, Rectangle, Polygon, Circle, Text, Image };

struct DrawCall {
    DrawOp op = DrawOp::Line;
    std::vector<Point> points;  // line ends, polyline/polygon points, rectangle corner + size, circle centre + radius
    std::string text;
    Colour pen;
    int penWidth = 1;
    Colour brush;
    BrushStyle brushStyle = BrushStyle::Solid;
    DrawMode mode = DrawMode::Copy;
    bool clipped = false;
    int clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
};

class RecordingCanvas : public Canvas {
public:
    explicit RecordingCanvas(int charWidth = 7, int charHeight = 13) : charWidth_(charWidth), charHeight_(charHeight) {}

    std::vector<DrawCall> calls;

    // Number of points drawn, all calls together.
    std::size_t PointCount() const;
    void Clear() { calls.clear(); }

    void SetPen(Colour colour, int width, PenStyle style) override;
    void SetBrush(Colour colour, BrushStyle style) override;
    void SetDrawMode(DrawMode mode) override { mode_ = mode; }
    void DrawLine(int x1, int y1, int x2, int y2) override;
    void DrawPolyline(std::span<const Point> points) override;
    void DrawRectangle(int x, int y, int width, int height) override;
    void DrawPolygon(std::span<const Point> points) override;
    void DrawCircle(int cx, int cy, int radius) override;
    void DrawText(std::string_view text, int x, int y) override;
    TextExtent MeasureText(std::string_view text) override;
    int CharHeight() override { return charHeight_; }
    void SetClip(int x, int y, int width, int height) override;
    void ResetClip() override { clipped_ = false; }
    void DrawImage(std::span<const std::uint32_t> pixels, int width, int height, int x, int y, int zoom) override;

private:
    DrawCall& Add(DrawOp op);

    int charWidth_, charHeight_;
    Colour pen_ = colours::Black;
    int penWidth_ = 1;
    PenStyle penStyle_ = PenStyle::Solid;
    Colour brush_ = colours::White;
    BrushStyle brushStyle_ = BrushStyle::Solid;
    DrawMode mode_ = DrawMode::Copy;
    bool clipped_ = false;
    int clip_[4] = {0, 0, 0, 0};
};

}  // namespace kiv
