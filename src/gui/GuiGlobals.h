#pragma once
// Process-wide colours and cursors shared by the main frame and the views.
#include <wx/colour.h>
#include <wx/cursor.h>

namespace kivgui {

struct GuiGlobals {
    wxColour textForeground;
    wxColour textBackground;
    wxCursor handCursor;
    wxCursor magnifierCursor;
};

GuiGlobals& Globals();

// Version text of the program as shown in titles and the start line.
inline constexpr const char* kVersionText = "wxKIV V0.27b";

}  // namespace kivgui
