#pragma once
// The program's name and version as it signs the files it writes, the log
// and the About box. Keep in step with project(kiv VERSION ...) in the top
// CMakeLists.txt.
namespace kiv {

inline constexpr const char* kVersionText = "KIV 0.27";

}  // namespace kiv
