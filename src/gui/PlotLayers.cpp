#include "PlotLayers.h"

#include <wx/dcgraph.h>
#include <wx/graphics.h>

#include <cairo.h>

#include "DcCairo.h"
#include "WxCanvas.h"

namespace kivgui {

PlotLayers::~PlotLayers() {
    if (background_) cairo_surface_destroy(background_);
}

kiv::PlotLayout PlotLayers::Draw(wxDC& dc, const kiv::PlotData& data, const kiv::PlotLayout& layout, wxSize area) {
    WxCanvas canvas(dc);
    cairo_t* cr = PixelCairoOf(dc);
    // Printed pages stay vector drawings; the text mode has no layers.
    if (!cr || data.textMode || area.x <= 0 || area.y <= 0) return kiv::DrawPlot(canvas, data, layout);

    const cairo_surface_type_t type = cairo_surface_get_type(cairo_get_target(cr));
    kiv::PlotBackgroundKey key = kiv::BackgroundKey(data, layout);
    if (!background_ || size_ != area || int(type) != type_ || !(key == key_)) {
        if (background_) cairo_surface_destroy(background_);
        // Like the window's surface: on the display, where the copy is cheap.
        background_ = cairo_surface_create_similar(cairo_get_target(cr), CAIRO_CONTENT_COLOR, area.x, area.y);
        cairo_t* backgroundContext = cairo_create(background_);
        const wxGraphicsContext* gc = dc.GetGraphicsContext();
        {
            wxGraphicsContext* backgroundGc =
                wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(backgroundContext);
            // Thin lines on pixel centres, as the window's own context draws them.
            backgroundGc->EnableOffset(gc->OffsetEnabled());
            backgroundGc->SetAntialiasMode(gc->GetAntialiasMode());
            wxGCDC backgroundDc(backgroundGc);
            backgroundDc.SetFont(dc.GetFont());
            backgroundDc.SetBackground(*wxWHITE_BRUSH);
            backgroundDc.Clear();
            WxCanvas backgroundCanvas(backgroundDc);
            kiv::DrawPlot(backgroundCanvas, data, layout, kiv::PlotPart::Background);
        }
        cairo_destroy(backgroundContext);
        key_ = std::move(key);
        size_ = area;
        type_ = int(type);
    }
    // In the window's logical coordinates: the device context's transform
    // (scrolling) applies to the copy as to the drawing.
    cairo_save(cr);
    cairo_set_source_surface(cr, background_, 0, 0);
    cairo_rectangle(cr, 0, 0, area.x, area.y);
    cairo_fill(cr);
    cairo_restore(cr);
    return kiv::DrawPlot(canvas, data, layout, kiv::PlotPart::Foreground);
}

}  // namespace kivgui
