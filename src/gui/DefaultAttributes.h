#pragma once
// wx asks GTK's style machinery for a window's font and colours each time a
// paint starts on a window that has none of its own, and for a frame or a
// control that means building a style context (and listing the font
// families) on every repaint. Setting the same font and text colour once as
// the window's own keeps its look and makes those lookups free.
class wxWindow;

namespace kivgui {

// The window and the windows wx draws itself below it (not native controls,
// whose look stays GTK's).
void PinDefaultAttributes(wxWindow& top);

}  // namespace kivgui
