#pragma once
// Paints what is due in a window now.
#include <wx/window.h>

namespace kivgui {

// Like window->Update(), without wx's wait for the X server to finish every
// request sent before (a round trip on each call, and nothing here needs
// it): the toolkit paints the invalid parts of the window's display now,
// and the drawing is sent on without waiting.
void PaintNow(wxWindow* window);

}  // namespace kivgui
