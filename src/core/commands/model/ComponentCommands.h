#pragma once
// The commands that fill windows with component kinds and configure an X
// source set, and the menu state that follows the current component.
#include <string>

namespace kiv {

class Answers;
class CommandFrame;
class ComponentBase;
class ModelShape;

// Enables and ticks the frame's entries that depend on the current
// component c (two-dimensional components change none).
void UpdateComponentMenus(CommandFrame& frame, const ComponentBase& c);

// The component class a creation command (Background, Peak, MultiLine,
// Tail) makes; -1 for any other command.
int CreatedClass(int id);

// The model-file checks of the commands that build and name windows (see
// commands/model/ModelFileCheck.h): each reads its line's fields as the
// command does and follows the windows the line makes or selects.
std::string CheckNewComponent(ModelShape& shape, int id, Answers& fields);
std::string CheckRoot(ModelShape& shape, int id, Answers& fields);
std::string CheckSelectComponent(ModelShape& shape, int id, Answers& fields);
std::string CheckCreate(ModelShape& shape, int id, Answers& fields);
std::string CheckAttach(ModelShape& shape, int id, Answers& fields);
std::string CheckLink(ModelShape& shape, int id, Answers& fields);
std::string CheckConfigureXSource(ModelShape& shape, int id, Answers& fields);

}  // namespace kiv
