/*
 * Shows an error box with OK alone and ignores its answer.
 */
#include "ui/Refuse.h"

namespace kiv {

void Refuse(Ui& ui, const std::string& problem) {
    ui.Message(problem, "Press OK to continue", Icon::Error, false);
}

}  // namespace kiv
