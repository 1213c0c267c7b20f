#pragma once
// The status bars of the program's frames.
#include <wx/frame.h>

#include <span>

namespace kivgui {

// Gives the frame a status bar with a field per width (wx's convention:
// negative widths share the rest). A changed text is painted with the
// frame's next repaint, not at once: a batch line sets several fields, and
// painting each at once would also paint whatever else of the frame waits
// (the tables, the plot) several times per line.
void AddStatusBar(wxFrame& frame, std::span<const int> widths);

// Paints the status texts set since the last repaint, and with them what
// else of the frame waits to be painted: when a command turns out to take
// long, so its line shows while it runs.
void ShowStatusNow(wxFrame& frame);

}  // namespace kivgui
