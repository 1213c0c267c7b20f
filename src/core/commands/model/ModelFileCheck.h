#pragma once
// Model files (model.lrn, params.lrn) run whole or not at all: before the
// first line runs, the file is checked against the window it targets, so a
// model of another kind of spectrum, or one that names windows or
// parameters the model does not reach, leaves the model as it was.
#include <string>
#include <vector>

namespace kiv {

class CommandFrame;

// True when the lines are a file the program saved as a model: its remark
// line says it was prepared as one, and it loads no spectrum of its own.
bool IsModelFile(const std::vector<std::string>& lines);

// Why the model file's lines cannot run on target: the first line that is
// no command of the window, creates a kind the spectrum cannot hold, or
// names a window or parameter that does not exist at that point. Empty
// when every line fits.
std::string ModelFileMismatch(CommandFrame& target, const std::vector<std::string>& lines);

}  // namespace kiv
