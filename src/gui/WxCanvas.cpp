#include "WxCanvas.h"

#include "DcCairo.h"
#include "GlyphText.h"

#include <wx/bitmap.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kivgui {

namespace {
wxColour Wx(kiv::Colour c) { return wxColour(c.r, c.g, c.b); }
wxString Text(std::string_view s) { return wxString::FromUTF8(s.data(), s.size()); }

std::vector<wxPoint> Points(std::span<const kiv::Point> points) {
    std::vector<wxPoint> out;
    out.reserve(points.size());
    for (const kiv::Point& p : points) out.emplace_back(p.x, p.y);
    return out;
}
}  // namespace

void WxCanvas::SetPen(kiv::Colour colour, int width, kiv::PenStyle style) {
    if (style == kiv::PenStyle::Transparent)
        dc_.SetPen(*wxTRANSPARENT_PEN);
    else
        dc_.SetPen(wxPen(Wx(colour), width, wxPENSTYLE_SOLID));
}

void WxCanvas::SetBrush(kiv::Colour colour, kiv::BrushStyle style) {
    switch (style) {
    case kiv::BrushStyle::Transparent: dc_.SetBrush(*wxTRANSPARENT_BRUSH); break;
    case kiv::BrushStyle::CrossHatch: dc_.SetBrush(wxBrush(Wx(colour), wxBRUSHSTYLE_CROSSDIAG_HATCH)); break;
    case kiv::BrushStyle::Solid: dc_.SetBrush(wxBrush(Wx(colour), wxBRUSHSTYLE_SOLID)); break;
    }
}

void WxCanvas::SetDrawMode(kiv::DrawMode) {
    // The windows repaint everything from the model on every change (double
    // buffered), so nothing is ever erased by drawing it twice; and the
    // cairo-based GTK device contexts do not invert pixels. Everything is
    // drawn plainly, in the pen and brush given.
    dc_.SetLogicalFunction(wxCOPY);
}

void WxCanvas::DrawLine(int x1, int y1, int x2, int y2) { dc_.DrawLine(x1, y1, x2, y2); }

void WxCanvas::DrawPolyline(std::span<const kiv::Point> points) {
    if (points.size() < 2) return;
    std::vector<wxPoint> p = Points(points);
    dc_.DrawLines(int(p.size()), p.data());
}

void WxCanvas::DrawJaggedPolyline(std::span<const kiv::Point> points) {
    cairo_t* cr = PixelCairoOf(dc_);
    const wxPen& pen = dc_.GetPen();
    // Pages and vector files keep the smoothed line.
    if (!cr || points.size() < 2 || !pen.IsOk() || pen.GetWidth() > 1 || pen.GetStyle() != wxPENSTYLE_SOLID) {
        DrawPolyline(points);
        return;
    }
    // Each segment covers, in each pixel column it crosses, the pixels from
    // where it enters the column to where it leaves it (pixel centres). The
    // line is a mask of these runs, made here and composited in one go: as a
    // path, hundreds of small boxes cost Cairo more than the rest of the plot.
    // The mask spans the points, within the clip (a wild residual lies far
    // outside the strip).
    int left = points[0].x, right = left, top = points[0].y, bottom = top;
    for (const kiv::Point& p : points) {
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    left = std::max(left, int(std::floor(clipLeft)));
    top = std::max(top, int(std::floor(clipTop)));
    right = std::min(right, int(std::ceil(clipRight)) - 1);
    bottom = std::min(bottom, int(std::ceil(clipBottom)) - 1);
    if (left > right || top > bottom) return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, right - left + 1, bottom - top + 1);
    if (cairo_surface_status(mask) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(mask);
        DrawPolyline(points);
        return;
    }
    cairo_surface_flush(mask);
    unsigned char* pixels = cairo_image_surface_get_data(mask);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(mask));
    const auto cover = [&](int x, int y1, int y2) {
        if (x < left || x > right) return;
        unsigned char* column = pixels + std::size_t(x - left);
        const int from = std::max(std::min(y1, y2), top), to = std::min(std::max(y1, y2), bottom);
        for (int y = from; y <= to; ++y) column[std::size_t(y - top) * stride] = 0xff;
    };
    for (std::size_t i = 1; i < points.size(); ++i) {
        kiv::Point a = points[i - 1], b = points[i];
        if (a.x > b.x) std::swap(a, b);
        if (a.x == b.x) {
            cover(a.x, a.y, b.y);
            continue;
        }
        const double slope = double(b.y - a.y) / (b.x - a.x);
        const auto yAt = [&](double x) { return int(std::lround(a.y + slope * (x - a.x))); };
        for (int x = a.x; x <= b.x; ++x)
            cover(x, yAt(std::max(x - 0.5, double(a.x))), yAt(std::min(x + 0.5, double(b.x))));
    }
    cairo_surface_mark_dirty(mask);
    cairo_save(cr);
    SetSourceColour(cr, pen.GetColour());
    cairo_mask_surface(cr, mask, left, top);
    cairo_restore(cr);
    cairo_surface_destroy(mask);
}

void WxCanvas::DrawPolylines(std::span<const kiv::Point> points, std::size_t each) {
    wxGraphicsContext* gc = dc_.GetGraphicsContext();
    if (!gc) {
        kiv::Canvas::DrawPolylines(points, each);
        return;
    }
    // One path: cairo's cost per stroke, not per line, dominates hundreds
    // of small triangles. The context takes the pen of the device context.
    if (each < 2) return;
    wxGraphicsPath path = gc->CreatePath();
    for (std::size_t i = 0; i + each <= points.size(); i += each) {
        path.MoveToPoint(points[i].x, points[i].y);
        for (std::size_t k = 1; k < each; ++k) path.AddLineToPoint(points[i + k].x, points[i + k].y);
    }
    gc->StrokePath(path);
}

void WxCanvas::DrawRectangle(int x, int y, int width, int height) {
    dc_.DrawRectangle(x, y, width, height);
}

void WxCanvas::DrawPolygon(std::span<const kiv::Point> points) {
    if (points.size() < 3) return;
    std::vector<wxPoint> p = Points(points);
    dc_.DrawPolygon(int(p.size()), p.data());
}

void WxCanvas::DrawCircle(int cx, int cy, int radius) { dc_.DrawCircle(cx, cy, radius); }

void WxCanvas::DrawText(std::string_view text, int x, int y) { DrawGlyphText(dc_, Text(text), x, y); }

// Measured texts by font: a repaint measures every label candidate of both
// axes, the same texts each time, and each measure lays the text out anew.
struct FontMeasures {
    int charHeight = -1;
    std::unordered_map<std::string, kiv::TextExtent> texts;
};

namespace {

FontMeasures& MeasuresOf(const wxFont& font) {
    static std::unordered_map<wxString, FontMeasures> fonts;
    FontMeasures& m = fonts[font.GetNativeFontInfoDesc()];
    // Zooming brings new labels: the table is kept from growing without end.
    if (m.texts.size() > 4096) m.texts.clear();
    return m;
}

}  // namespace

kiv::TextExtent WxCanvas::MeasureText(std::string_view text) {
    if (!measures_) measures_ = &MeasuresOf(dc_.GetFont());
    auto [it, added] = measures_->texts.try_emplace(std::string(text));
    if (added) {
        const wxSize size = dc_.GetTextExtent(Text(text));
        it->second = {size.x, size.y};
    }
    return it->second;
}

int WxCanvas::CharHeight() {
    if (!measures_) measures_ = &MeasuresOf(dc_.GetFont());
    if (measures_->charHeight < 0) measures_->charHeight = dc_.GetCharHeight();
    return measures_->charHeight;
}

// On a graphics context the clip is set there: the device context would
// also clip to its own size, which one made on an off-screen surface does
// not know (it takes it as empty).
void WxCanvas::SetClip(int x, int y, int width, int height) {
    if (wxGraphicsContext* gc = dc_.GetGraphicsContext()) {
        gc->ResetClip();
        gc->Clip(x, y, width, height);
        return;
    }
    dc_.DestroyClippingRegion();
    dc_.SetClippingRegion(x, y, width, height);
}

void WxCanvas::ResetClip() {
    if (wxGraphicsContext* gc = dc_.GetGraphicsContext())
        gc->ResetClip();
    else
        dc_.DestroyClippingRegion();
}

void WxCanvas::DrawImage(std::span<const std::uint32_t> pixels, int width, int height, int x,
                         int y, int zoom) {
    if (width <= 0 || height <= 0 || zoom <= 0 || pixels.size() < std::size_t(width) * height)
        return;
    wxImage image(width, height, false);
    unsigned char* rgb = image.GetData();
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        rgb[3 * i] = (pixels[i] >> 16) & 0xff;
        rgb[3 * i + 1] = (pixels[i] >> 8) & 0xff;
        rgb[3 * i + 2] = pixels[i] & 0xff;
    }
    if (zoom > 1) image.Rescale(width * zoom, height * zoom, wxIMAGE_QUALITY_NEAREST);
    dc_.DrawBitmap(wxBitmap(image), x, y, false);
}

}  // namespace kivgui
