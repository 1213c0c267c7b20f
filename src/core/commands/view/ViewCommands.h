#pragma once
// The view unit of the spectrum windows' commands: the check items, markers,
// zoom, axis mode and range, and the excitation energy.
#include "commands/CommandTable.h"

namespace kiv {

class SpectrumFrameModel;

// Adds the unit's rows to the spectrum windows' command table.
void AddViewCommands(CommandTable<SpectrumFrameModel>& table);

}  // namespace kiv
