/*
 * Turns a question into Ok or Cancel: level 0 asks for importance 0 and 1, level 1 just for 1,
 * level 2 for neither.
 */
#include "settings/Confirmation.h"

#include "settings/EvaluationSettings.h"

namespace kiv {

Answer Confirm(Ui& ui, int importance, const std::string& text) {
    const int level = Settings().ConfirmationLevel;
    if (importance < level) return Answer::Ok;
    const std::string caption =
        std::string("Please confirm:") + (level > 0 ? "Medium" : "Beginner");
    return ui.Message(caption, text + "\nPress OK to continue", Icon::Exclamation, true) ==
                   Answer::Ok
               ? Answer::Ok
               : Answer::Cancel;
}

}  // namespace kiv
