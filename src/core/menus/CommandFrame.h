#pragma once
// A frame that receives commands: the main frame or a spectrum frame, in the
// GUI or in the headless runner. It owns its menu bar (as data) with the
// enabled and checked state of its entries, its status fields and its parent.
#include <array>
#include <map>
#include <string>

#include "menus/MenuTree.h"

namespace kiv {

class CommandFrame {
public:
    virtual ~CommandFrame() = default;

    virtual const MenuBar& Menus() const = 0;
    virtual CommandFrame* Parent() const { return nullptr; }

    // Carries out the command when this frame handles the id; false sends it
    // on to the parent (the routing of commands between frames).
    virtual bool HandleCommand(int id) = 0;

    // Menu state of the entries of this frame's menu bar (default: enabled,
    // unchecked).
    bool IsEnabled(int id) const {
        auto it = enabled_.find(id);
        return it == enabled_.end() ? true : it->second;
    }
    void Enable(int id, bool on) { enabled_[id] = on; }
    bool IsChecked(int id) const {
        auto it = checked_.find(id);
        return it != checked_.end() && it->second;
    }
    void Check(int id, bool on) { checked_[id] = on; }

    std::array<std::string, 3> status;  // status fields

private:
    std::map<int, bool> enabled_;
    std::map<int, bool> checked_;
};

// Sends a command to a frame as if chosen from its menu: the frame itself,
// then its parents. Returns false when nobody handled it.
inline bool DispatchCommand(CommandFrame* frame, int id) {
    for (CommandFrame* f = frame; f; f = f->Parent())
        if (f->HandleCommand(id)) return true;
    return false;
}

}  // namespace kiv
