#pragma once
// Asks before an action, but only when the action is important enough for the
// user's confirmation level (Settings().ConfirmationLevel).
#include <string>

#include "ui/Ui.h"

namespace kiv {

// importance 0 or 1. Answers Ok without a box when importance is below the
// level; otherwise the user's answer (anything but OK is Cancel).
Answer Confirm(Ui& ui, int importance, const std::string& text);

}  // namespace kiv
