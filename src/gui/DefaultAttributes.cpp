#include "DefaultAttributes.h"

#include <wx/control.h>
#include <wx/statusbr.h>
#include <wx/window.h>

namespace kivgui {

void PinDefaultAttributes(wxWindow& top) {
    const bool statusBar = wxDynamicCast(&top, wxStatusBar) != nullptr;
    if (statusBar || !wxDynamicCast(&top, wxControl)) {
        top.SetOwnFont(top.GetFont());
        top.SetOwnForegroundColour(top.GetForegroundColour());
    }
    // A panel without a colour of its own shows its parent's through: only
    // the status bar, which paints its own background, keeps its colour.
    if (statusBar) top.SetOwnBackgroundColour(top.GetBackgroundColour());
    for (wxWindow* child : top.GetChildren())
        if (!child->IsTopLevel()) PinDefaultAttributes(*child);
}

}  // namespace kivgui
