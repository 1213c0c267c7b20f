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

// Whether the id is a check item of the table.
bool IsCheckItem(const kiv::MenuBar& bar, int id);

}  // namespace kivgui
