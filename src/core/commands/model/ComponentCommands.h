#pragma once
// The commands that fill windows with component kinds and configure an X
// source set, and the menu state that follows the current component.
namespace kiv {

class CommandFrame;
class ComponentBase;

// Enables and ticks the frame's entries that depend on the current
// component c (two-dimensional components change none).
void UpdateComponentMenus(CommandFrame& frame, const ComponentBase& c);

// The component class a creation command (Background, Peak, MultiLine,
// Tail) makes; -1 for any other command.
int CreatedClass(int id);

}  // namespace kiv
