#pragma once
// Abstract drawing surface the plot geometry is emitted to. The GUI adapts it
// to a wxDC, the exporter to cairo, the tests to a recorder. Coordinates are
// integer pixels of the plot's fixed layout; rectangles and lines follow the
// toolkit's conventions (a rectangle of width w covers x .. x + w - 1, is
// outlined with the pen and filled with the brush).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kiv {

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    constexpr std::uint32_t Packed() const { return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b; }
    static constexpr Colour FromPacked(std::uint32_t v) {
        return Colour{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
    }
    friend constexpr bool operator==(Colour, Colour) = default;
};

// The toolkit's stock colours the plot uses.
namespace colours {
inline constexpr Colour Black{0, 0, 0};
inline constexpr Colour White{255, 255, 255};
inline constexpr Colour Red{255, 0, 0};
inline constexpr Colour Green{0, 255, 0};
inline constexpr Colour Cyan{0, 255, 255};
inline constexpr Colour LightGrey{192, 192, 192};
}  // namespace colours

struct Point {
    int x = 0, y = 0;
    friend constexpr bool operator==(Point, Point) = default;
};

struct TextExtent {
    int width = 0, height = 0;
};

enum class PenStyle { Solid, Transparent };
enum class BrushStyle { Solid, Transparent, CrossHatch };

// Copy paints normally; Invert turns every touched pixel into its inverse
// whatever the colour (rubber bands, markers: drawing twice restores);
// Xor combines the colour with what is there.
enum class DrawMode { Copy, Invert, Xor };

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void SetPen(Colour colour, int width = 1, PenStyle style = PenStyle::Solid) = 0;
    virtual void SetBrush(Colour colour, BrushStyle style = BrushStyle::Solid) = 0;
    virtual void SetDrawMode(DrawMode mode) = 0;

    // Line from (x1, y1) towards (x2, y2); the end point itself is not drawn.
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // Connected lines through the points, not closed.
    virtual void DrawPolyline(std::span<const Point> points) = 0;
    // Connected lines through points that jump far from one neighbour to
    // the next (the residuals): a screen may draw them on whole pixels, as
    // the pixels' columns they cross; a smoothed zigzag costs the X server
    // more than the rest of the plot.
    virtual void DrawJaggedPolyline(std::span<const Point> points) { DrawPolyline(points); }
    // Separate polylines of `each` points apiece, one after the other (the
    // data points' triangles): surfaces that stroke a path at a fixed cost
    // (cairo) stroke them all as one.
    virtual void DrawPolylines(std::span<const Point> points, std::size_t each) {
        for (std::size_t i = 0; each > 0 && i + each <= points.size(); i += each) DrawPolyline(points.subspan(i, each));
    }
    virtual void DrawRectangle(int x, int y, int width, int height) = 0;
    // Closed polygon, filled with the brush and outlined with the pen.
    virtual void DrawPolygon(std::span<const Point> points) = 0;
    virtual void DrawCircle(int cx, int cy, int radius) = 0;

    // Text with its top-left corner at (x, y), in the current font.
    virtual void DrawText(std::string_view text, int x, int y) = 0;
    virtual TextExtent MeasureText(std::string_view text) = 0;
    virtual int CharHeight() = 0;

    virtual void SetClip(int x, int y, int width, int height) = 0;
    virtual void ResetClip() = 0;

    // Packed 0xRRGGBB pixels, width x height, drawn with every pixel as a
    // zoom x zoom square. Surfaces that cannot show images may ignore it.
    virtual void DrawImage(std::span<const std::uint32_t> pixels, int width, int height, int x, int y,
                           int zoom) {}
};

}  // namespace kiv
