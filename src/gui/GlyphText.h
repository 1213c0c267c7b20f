#pragma once
// Short one-line texts drawn from glyphs shaped once per character and font.
// wx lays out every text it draws anew (a new Pango context, shaping, and a
// second layout to measure what it drew): after a fit, that is most of what
// repainting the changed table cells and status fields costs.
#include <wx/dc.h>

namespace kivgui {

// Draws text like dc.DrawText(text, x, y): its top-left corner at (x, y), in
// the DC's font and text colour, over a transparent background. Hands over
// to dc.DrawText for what the glyph cache does not cover: characters outside
// printable ASCII, a DC without a Cairo context, a scaled or rotated one, an
// opaque text background.
void DrawGlyphText(wxDC& dc, const wxString& text, int x, int y);

// dc.GetTextExtent(text) from the same glyphs.
wxSize GlyphTextExtent(wxDC& dc, const wxString& text);

}  // namespace kivgui
