#pragma once
// Turns a menu table of the core into a wx menu bar and mirrors the command
// frame's enabled and checked state onto it.
#include <wx/menu.h>

#include "menus/CommandFrame.h"
#include "menus/MenuTree.h"

namespace kivgui {

wxMenuBar* BuildMenuBar(const kiv::MenuBar& bar);
wxMenu* BuildMenu(const kiv::MenuEntry& submenu);

// Copies the enabled and checked state of every entry of the frame's table
// onto the wx menu bar.
void SyncMenuState(wxMenuBar* menuBar, const kiv::CommandFrame& frame);

// A menu event for an entry of the frame's table: ticks a check entry and
// runs the command (the event is skipped when the frame has no handler).
// False for ids outside the table. The command may close the frame's window,
// so the caller brings the menu bar up to date when the frame still lives.
bool RunMenuCommand(kiv::CommandFrame& frame, wxCommandEvent& event);

}  // namespace kivgui
