/*
 * Turns canvas calls into cairo paths on a borrowed context. Pen, brush and draw mode are merely
 * remembered when set; a shape then builds its path, and UsePen or UseBrush loads operator and
 * source just before the stroke or fill. Shapes leave no path behind, because a leftover would be
 * painted with the next one. The constructor saves the context and the destructor restores it, so
 * any save made on the context in between has to be balanced.
 */
#include "plot/CairoCanvas.h"

#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

// Fontconfig, loaded by cairo for the plot texts, keeps a few process-wide
// allocations to the end; the leak checker of sanitizer builds is told so
// (every program that draws text links this file).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace kiv {

namespace {

// Gives 13.33 units: cairo measures font sizes in user space, where one unit is one layout pixel.
constexpr double FontPixels = 10.0 * 96.0 / 72.0;

void SetColour(cairo_t* cr, Colour c) { cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0); }

// Half-pixel offset that puts odd-width lines on pixel centres.
double Offset(int width) { return width % 2 ? 0.5 : 0.0; }

}  // namespace

CairoCanvas::CairoCanvas(cairo_t* context, bool smooth) : cr_(context), smooth_(smooth) {
    cairo_save(cr_);
    cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, FontPixels);
    cairo_font_extents_t fe;
    // Measured once for the font just selected. DrawText needs the ascent to get from a top edge
    // to cairo's baseline, and the rounded-up sum is the line height that MeasureText and
    // CharHeight report.
    cairo_font_extents(cr_, &fe);
    ascent_ = fe.ascent;
    height_ = int(std::ceil(fe.ascent + fe.descent));
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    if (!smooth) cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

CairoCanvas::~CairoCanvas() { cairo_restore(cr_); }

void CairoCanvas::SetPen(Colour colour, int width, PenStyle style) {
    pen_ = colour;
    // Cairo paints nothing for a line width of 0, so the thinnest pen is one pixel.
    penWidth_ = width < 1 ? 1 : width;
    penStyle_ = style;
}

void CairoCanvas::SetBrush(Colour colour, BrushStyle style) {
    brush_ = colour;
    brushStyle_ = style;
}

// Reloads width, operator and source for each stroke, since UseBrush and DrawText change the same
// context state in between.
void CairoCanvas::UsePen() {
    cairo_set_line_width(cr_, penWidth_);
    switch (mode_) {
    case DrawMode::Copy:
        cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
        SetColour(cr_, pen_);
        break;
    case DrawMode::Invert:
        cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        SetColour(cr_, colours::White);
        break;
    // Difference leaves the distance between the two colours: light grey 192 over white 255 gives
    // 63, over black it gives 192.
    case DrawMode::Xor:
        cairo_set_operator(cr_, CAIRO_OPERATOR_DIFFERENCE);
        SetColour(cr_, pen_);
        break;
    }
}

void CairoCanvas::UseBrush() {
    cairo_set_operator(cr_, mode_ == DrawMode::Copy ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_DIFFERENCE);
    const Colour c = mode_ == DrawMode::Invert ? colours::White : brush_;
    if (brushStyle_ != BrushStyle::CrossHatch) {
        SetColour(cr_, c);
        return;
    }
    // Horizontal and vertical lines every 8 pixels.
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    // A new tile is fully transparent, so the gaps between the hatch lines leave the drawing below
    // unchanged. A line one wide at 3.5 fills exactly row 3 or column 3.
    cairo_t* t = cairo_create(tile);
    SetColour(t, c);
    cairo_set_line_width(t, 1);
    cairo_move_to(t, 0, 3.5);
    cairo_line_to(t, 8, 3.5);
    cairo_move_to(t, 3.5, 0);
    cairo_line_to(t, 3.5, 8);
    cairo_stroke(t);
    cairo_destroy(t);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_set_source(cr_, pattern);
    // The context keeps its own reference to the pattern, and the pattern one to the tile, so both
    // outlive these releases.
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(tile);
}

void CairoCanvas::Stroke() {
    if (penStyle_ == PenStyle::Transparent) {
        // An undrawn path has to go as well, or the next shape would stroke it.
        cairo_new_path(cr_);
        return;
    }
    UsePen();
    cairo_stroke(cr_);
}

void CairoCanvas::FillAndStroke() {
    if (brushStyle_ != BrushStyle::Transparent) {
        UseBrush();
        if (penStyle_ == PenStyle::Transparent || mode_ == DrawMode::Invert) {
            // An inverting outline over the inverted fill would undo it.
            cairo_fill(cr_);
            return;
        }
        // Preserving keeps the outline for Stroke, which then paints on top of the fill.
        cairo_fill_preserve(cr_);
    }
    Stroke();
}

void CairoCanvas::DrawLine(int x1, int y1, int x2, int y2) {
    // For x = 10 a one-pixel pen is centred on 10.5 and fills column 10; a two-pixel pen stays on
    // 10 and covers columns 9 and 10.
    const double o = Offset(penWidth_);
    cairo_move_to(cr_, x1 + o, y1 + o);
    cairo_line_to(cr_, x2 + o, y2 + o);
    Stroke();
}

// Starts a new sub-path, so several pieces can be collected before one stroke. Reads the first
// point unchecked: both callers pass at least two.
void CairoCanvas::AddPolyline(std::span<const Point> points) {
    const double o = Offset(penWidth_);
    cairo_move_to(cr_, points[0].x + o, points[0].y + o);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x + o, points[i].y + o);
}

void CairoCanvas::DrawPolyline(std::span<const Point> points) {
    if (points.size() < 2) return;
    AddPolyline(points);
    Stroke();
}

void CairoCanvas::DrawPolylines(std::span<const Point> points, std::size_t each) {
    if (each < 2) return;
    // Smoothed, one path of many crossing pieces costs cairo more than the
    // pieces one by one; on whole pixels one path costs less.
    if (smooth_) return Canvas::DrawPolylines(points, each);
    // A remainder shorter than a piece is dropped: 10 points in pieces of 4 give two polylines.
    for (std::size_t i = 0; i + each <= points.size(); i += each) AddPolyline(points.subspan(i, each));
    Stroke();
}

void CairoCanvas::DrawRectangle(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return;
    if (brushStyle_ != BrushStyle::Transparent) {
        cairo_rectangle(cr_, x, y, width, height);
        UseBrush();
        cairo_fill(cr_);
    }
    if (penStyle_ == PenStyle::Transparent || mode_ == DrawMode::Invert) return;
    // The outline is inset by half a pixel to stay on the filled area: x = 10 and width 5 fill 10
    // to 15, and the stroke from 10.5 to 14.5 covers pixels 10 to 14.
    cairo_rectangle(cr_, x + 0.5, y + 0.5, width - 1, height - 1);
    Stroke();
}

void CairoCanvas::DrawPolygon(std::span<const Point> points) {
    if (points.size() < 2) return;
    const double o = Offset(penWidth_);
    cairo_move_to(cr_, points[0].x + o, points[0].y + o);
    for (std::size_t i = 1; i < points.size(); ++i) cairo_line_to(cr_, points[i].x + o, points[i].y + o);
    cairo_close_path(cr_);
    FillAndStroke();
}

void CairoCanvas::DrawCircle(int cx, int cy, int radius) {
    // Without a current point cairo_arc draws no line leading to the start of the circle.
    cairo_new_sub_path(cr_);
    const double o = Offset(penWidth_);
    cairo_arc(cr_, cx + o, cy + o, radius, 0, 2 * M_PI);
    FillAndStroke();
}

void CairoCanvas::DrawText(std::string_view text, int x, int y) {
    if (text.empty()) return;
    // A view need not end in a zero byte, which cairo's C interface requires.
    const std::string s(text);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    SetColour(cr_, colours::Black);
    cairo_move_to(cr_, x, y + ascent_);
    cairo_show_text(cr_, s.c_str());
    cairo_new_path(cr_);
}

TextExtent CairoCanvas::MeasureText(std::string_view text) {
    const std::string s(text);
    cairo_text_extents_t te;
    cairo_text_extents(cr_, s.c_str(), &te);
    return {int(std::ceil(te.x_advance)), height_};
}

int CairoCanvas::CharHeight() { return height_; }

void CairoCanvas::SetClip(int x, int y, int width, int height) {
    // Cairo can only intersect a new clip with the one in force, so the old one is dropped first.
    cairo_reset_clip(cr_);
    cairo_rectangle(cr_, x, y, width < 0 ? 0 : width, height < 0 ? 0 : height);
    cairo_clip(cr_);
}

void CairoCanvas::ResetClip() { cairo_reset_clip(cr_); }

void CairoCanvas::DrawImage(std::span<const std::uint32_t> pixels, int width, int height, int x, int y, int zoom) {
    if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * std::size_t(height)) return;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    // Rows are stepped by cairo's stride, which may exceed four bytes times the width.
    const int stride = cairo_image_surface_get_stride(image);
    for (int row = 0; row < height; ++row) {
        auto* line = reinterpret_cast<std::uint32_t*>(data + std::size_t(row) * std::size_t(stride));
        for (int col = 0; col < width; ++col) line[col] = pixels[std::size_t(row) * std::size_t(width) + std::size_t(col)];
    }
    cairo_surface_mark_dirty(image);
    cairo_save(cr_);
    // Translating before scaling keeps x and y in layout pixels: with x = 100 and zoom 4, image
    // column 2 starts at 108.
    cairo_translate(cr_, x, y);
    cairo_scale(cr_, zoom, zoom);
    cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
    cairo_set_source_surface(cr_, image, 0, 0);
    // Cells stay sharp squares.
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr_, 0, 0, width, height);
    cairo_fill(cr_);
    cairo_restore(cr_);
    cairo_surface_destroy(image);
}

}  // namespace kiv
