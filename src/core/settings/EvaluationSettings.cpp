#include "settings/EvaluationSettings.h"

namespace kiv {

// Keeps kiv_settings a real library; the store itself is inline.
void TouchSettings() { (void)Settings(); }

}  // namespace kiv
