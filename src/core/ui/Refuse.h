#pragma once
// The box that tells a person why a command did not run.
#include <string>

#include "ui/Ui.h"

namespace kiv {

// The refusal box: caption = the problem, "Press OK to continue", error icon.
void Refuse(Ui& ui, const std::string& problem);

}  // namespace kiv
