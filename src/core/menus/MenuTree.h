#pragma once
// Menu trees as data: one table per frame kind. The GUI builds its menu bars
// from these tables; batch lookup and the menu path of an id read the same
// tables, so they are the one source of the batch vocabulary.
#include <string>
#include <vector>

namespace kiv {

struct MenuEntry {
    enum class Kind { Item, Check, Separator, Submenu, Radio };
    Kind kind = Kind::Item;
    std::string label;  // exactly as shown, with '&' and any "\t" accelerator
    int id = 0;         // command id (submenus carry their own id too)
    std::string help;
    std::vector<MenuEntry> children;  // for submenus
};

// A menu bar: its top-level menus, each a Submenu entry whose label is the title.
struct MenuBar {
    std::vector<MenuEntry> menus;
};

}  // namespace kiv
