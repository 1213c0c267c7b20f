/*
 * Reaches the Cairo context under a wx device context, giving null where there is none usable, so
 * that callers can fall back to plain wx drawing.
 */
#include "DcCairo.h"

#include <wx/graphics.h>

#include <cairo.h>

namespace kivgui {

cairo_t* CairoOf(wxDC& dc) {
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    // The native context is an untyped pointer whose real type depends on the renderer, so this
    // check must precede the cast.
    if (!gc || gc->GetRenderer() != wxGraphicsRenderer::GetCairoRenderer()) return nullptr;
    auto* cr = static_cast<cairo_t*>(gc->GetNativeContext());
    return cr && cairo_status(cr) == CAIRO_STATUS_SUCCESS ? cr : nullptr;
}

cairo_t* PixelCairoOf(wxDC& dc) {
    cairo_t* cr = CairoOf(dc);
    if (!cr) return nullptr;
    const cairo_surface_type_t type = cairo_surface_get_type(cairo_get_target(cr));
    const bool pixels = type == CAIRO_SURFACE_TYPE_XLIB || type == CAIRO_SURFACE_TYPE_XCB || type == CAIRO_SURFACE_TYPE_IMAGE;
    return pixels ? cr : nullptr;
}

void SetSourceColour(cairo_t* cr, const wxColour& colour) {
    // Cairo takes channels from 0 to 1: 51 becomes 0.2.
    cairo_set_source_rgba(cr, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
}

}  // namespace kivgui
