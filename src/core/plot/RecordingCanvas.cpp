/*
 * Stores drawing calls in a list instead of painting them. The setters change the current pen,
 * brush, mode and clip, and Add copies that state into each new entry, so a later setter does not
 * alter calls already recorded.
 */
#include "plot/RecordingCanvas.h"

namespace kiv {

std::size_t RecordingCanvas::PointCount() const {
    // Rectangles, circles and images count as two points, the second being a size or radius.
    std::size_t n = 0;
    for (const DrawCall& c : calls) n += c.points.size();
    return n;
}

// The returned reference is for filling in the points or text at once; the next Add may move the
// list's storage and leave it dangling.
DrawCall& RecordingCanvas::Add(DrawOp op) {
    DrawCall& c = calls.emplace_back();
    c.op = op;
    // DrawCall has no pen style, so a transparent pen is recorded as white.
    c.pen = penStyle_ == PenStyle::Transparent ? colours::White : pen_;
    c.penWidth = penWidth_;
    c.brush = brush_;
    c.brushStyle = brushStyle_;
    c.mode = mode_;
    // ResetClip lowers only this flag, so the clip numbers mean something only when it is set.
    c.clipped = clipped_;
    c.clipX = clip_[0];
    c.clipY = clip_[1];
    c.clipWidth = clip_[2];
    c.clipHeight = clip_[3];
    return c;
}

void RecordingCanvas::SetPen(Colour colour, int width, PenStyle style) {
    pen_ = colour;
    penWidth_ = width;
    penStyle_ = style;
}

void RecordingCanvas::SetBrush(Colour colour, BrushStyle style) {
    brush_ = colour;
    brushStyle_ = style;
}

void RecordingCanvas::DrawLine(int x1, int y1, int x2, int y2) { Add(DrawOp::Line).points = {{x1, y1}, {x2, y2}}; }

void RecordingCanvas::DrawPolyline(std::span<const Point> points) {
    Add(DrawOp::Polyline).points.assign(points.begin(), points.end());
}

void RecordingCanvas::DrawRectangle(int x, int y, int width, int height) {
    Add(DrawOp::Rectangle).points = {{x, y}, {width, height}};
}

void RecordingCanvas::DrawPolygon(std::span<const Point> points) {
    Add(DrawOp::Polygon).points.assign(points.begin(), points.end());
}

void RecordingCanvas::DrawCircle(int cx, int cy, int radius) { Add(DrawOp::Circle).points = {{cx, cy}, {radius, radius}}; }

void RecordingCanvas::DrawText(std::string_view text, int x, int y) {
    DrawCall& c = Add(DrawOp::Text);
    c.text = std::string(text);
    c.points = {{x, y}};
}

TextExtent RecordingCanvas::MeasureText(std::string_view text) {
    return {int(text.size()) * charWidth_, charHeight_};
}

void RecordingCanvas::SetClip(int x, int y, int width, int height) {
    clipped_ = true;
    clip_[0] = x;
    clip_[1] = y;
    clip_[2] = width;
    clip_[3] = height;
}

// The pixels are not kept, only the position and the size after zooming.
void RecordingCanvas::DrawImage(std::span<const std::uint32_t>, int width, int height, int x, int y, int zoom) {
    Add(DrawOp::Image).points = {{x, y}, {width * zoom, height * zoom}};
}

}  // namespace kiv
