#pragma once
// The user guide, installed as one HTML page, in a window of its own.
#include <wx/string.h>

class wxWindow;

namespace kivgui {

// Where the page is: $KIV_USER_GUIDE, beside the program (build tree), the
// installed documentation folder; empty when none exists.
wxString UserGuidePath();
// Shows the guide (one window, raised when already open).
void ShowUserGuide(wxWindow* parent);

// Id of the Help menu entry, outside the command table's range: opening the
// guide is no command on a spectrum and is not recorded.
inline constexpr int kIdUserGuide = 6110;

}  // namespace kivgui
