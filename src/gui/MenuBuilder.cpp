/*
 * Builds wx menus from the core's MenuEntry tree and keeps them in step with a command frame.
 * BuildMenu and AppendEntries call each other, so submenus nest as deep as the table does. Entry
 * ids tie both sides together: Sync uses them to copy state onto the bar, RunMenuCommand to find
 * the entry behind an event.
 */
#include "MenuBuilder.h"
#include "WxText.h"

#include <wx/string.h>

#include "menus/MenuTables.h"

namespace kivgui {

using kiv::MenuEntry;

namespace {


void AppendEntries(wxMenu* menu, const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
        switch (e.kind) {
        case MenuEntry::Kind::Separator:
            menu->AppendSeparator();
            break;
        case MenuEntry::Kind::Submenu:
            menu->Append(e.id, Wx(e.label), BuildMenu(e), Wx(e.help));
            break;
        case MenuEntry::Kind::Check:
            menu->AppendCheckItem(e.id, Wx(e.label), Wx(e.help));
            break;
        case MenuEntry::Kind::Radio:
            menu->AppendRadioItem(e.id, Wx(e.label), Wx(e.help));
            break;
        case MenuEntry::Kind::Item:
            menu->Append(e.id, Wx(e.label), Wx(e.help));
            break;
        }
    }
}

void Sync(wxMenuBar* menuBar, const kiv::CommandFrame& frame,
          const std::vector<MenuEntry>& entries) {
    for (const MenuEntry& e : entries) {
        if (e.kind == MenuEntry::Kind::Separator) continue;
        // An entry the bar does not hold is passed over, along with its children.
        if (!menuBar->FindItem(e.id)) continue;
        menuBar->Enable(e.id, frame.IsEnabled(e.id));
        // Checking a radio item unchecks the rest of its group, so only the checked one is set;
        // check items are set both ways.
        if (e.kind == MenuEntry::Kind::Check || (e.kind == MenuEntry::Kind::Radio && frame.IsChecked(e.id)))
            menuBar->Check(e.id, frame.IsChecked(e.id));
        if (e.kind == MenuEntry::Kind::Submenu) Sync(menuBar, frame, e.children);
    }
}

}  // namespace

wxMenu* BuildMenu(const MenuEntry& submenu) {
    auto* menu = new wxMenu;
    AppendEntries(menu, submenu.children);
    return menu;
}

wxMenuBar* BuildMenuBar(const kiv::MenuBar& bar) {
    auto* menuBar = new wxMenuBar;
    for (const MenuEntry& m : bar.menus) menuBar->Append(BuildMenu(m), Wx(m.label));
    return menuBar;
}

void SyncMenuState(wxMenuBar* menuBar, const kiv::CommandFrame& frame) {
    if (!menuBar) return;
    for (const MenuEntry& m : frame.Menus().menus) Sync(menuBar, frame, m.children);
}

bool RunMenuCommand(kiv::CommandFrame& frame, wxCommandEvent& event) {
    const int id = event.GetId();
    const MenuEntry* entry = kiv::FindEntry(frame.Menus(), id);
    if (!entry) return false;
    // The frame gets the new tick before the command runs.
    if (entry->kind == MenuEntry::Kind::Check) frame.Check(id, event.IsChecked());
    // A skipped event goes on to other handlers, yet the result stays true because the id belongs
    // to the table.
    if (!kiv::DispatchCommand(&frame, id)) event.Skip();
    return true;
}

}  // namespace kivgui
