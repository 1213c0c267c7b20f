#pragma once
// The menu bars of the frames as data. The GUI builds its menus from them;
// batch lookup and menu paths read the same tables.
#include <functional>
#include <string>

#include "menus/MenuTree.h"

namespace kiv {

const MenuBar& MainFrameMenuBar();     // File, Edit, Settings, Batch, Help
const MenuBar& Spectrum1DimMenuBar();  // Spectrum, Component, Settings, Batch, Help
const MenuBar& Spectrum2DimMenuBar();  // the same titles, fewer entries
const MenuEntry& BatchMenu();          // the "&Batch" menu of every bar

// The default menus of a document child frame before its view puts its own
// bar in place: File (and Edit when withPrintAndEdit) and an empty Help.
MenuBar ChildFrameMenuBar(bool withPrintAndEdit);

// The label as compared with batch fields: '&' removed ("&&" is one '&'),
// cut before a tab (the accelerator).
std::string StripLabel(const std::string& label);

// The stripped labels from the top-level title down to the entry with this
// id, joined by '|'; empty when the bar has no such entry. Depth first in
// menu order; separators and ids <= 0 never match.
std::string MenuPath(const MenuBar& bar, int id);

// The first entry (depth first) with this id, or nullptr.
const MenuEntry* FindEntry(const MenuBar& bar, int id);

// The first non-separator entry of entries whose stripped label equals field
// exactly (case and blanks count), or nullptr.
const MenuEntry* MatchLabel(const std::vector<MenuEntry>& entries, const std::string& field);

// The command a menu path names in one bar: the first menu of the title,
// then entries down to a command. `nextField` hands out the title and the
// labels in turn and is called only as far as the path goes; -1 when the
// bar has no such command.
int CommandOfPath(const MenuBar& bar, const std::function<std::string()>& nextField);

}  // namespace kiv
