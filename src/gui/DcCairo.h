#pragma once
// The Cairo context behind a wx device context, for the drawing wx does
// slowly (texts, the residual line).
#include <wx/colour.h>
#include <wx/dc.h>

typedef struct _cairo cairo_t;

namespace kivgui {

// The DC's Cairo context, or null when the DC draws through something else.
cairo_t* CairoOf(wxDC& dc);

// The same, only where it draws pixels (a window, an off-screen image), not
// a page or a vector file.
cairo_t* PixelCairoOf(wxDC& dc);

// Draws in the colour, as wx does for a pen or a text.
void SetSourceColour(cairo_t* cr, const wxColour& colour);

}  // namespace kivgui
