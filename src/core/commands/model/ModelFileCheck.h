#pragma once
// Model files (model.lrn, params.lrn) run whole or not at all: before the
// first line runs, the file is checked against the window it targets, so a
// model of another kind of spectrum, or one that names windows or
// parameters the model does not reach, leaves the model as it was.
#include <map>
#include <string>
#include <vector>

namespace kiv {

class Answers;
class CommandFrame;
class SpectrumFrameModel;

// The windows of a model as a model file's lines change it, before any of
// them runs: window number -> number of parameters (-1: not known before
// the kind computes it), and the current window. Each command that builds
// or names windows checks its line against this shape (the check column of
// the command table), reading its fields as it does when it runs.
class ModelShape {
public:
    explicit ModelShape(SpectrumFrameModel& frame);

    SpectrumFrameModel& Frame() const { return frame_; }
    int Current() const { return current_; }
    void Select(int window) { current_ = window; }
    bool Has(int window) const { return windows_.count(window) != 0; }
    // A new empty window (an existing one keeps its count).
    void Add(int window) { windows_.try_emplace(window, 0); }
    void SetCount(int window, int count) { windows_[window] = count; }
    bool HasParameter(int window, int index) const;

private:
    SpectrumFrameModel& frame_;
    std::map<int, int> windows_;
    int current_ = 0;
};

// A command's check of its line (command id, its answers): why it cannot
// run at this point of the model; empty when it can.
using ModelCheck = std::string (*)(ModelShape& shape, int id, Answers& fields);

// True when the lines are a file the program saved as a model: its remark
// line says it was prepared as one, and it loads no spectrum of its own.
bool IsModelFile(const std::vector<std::string>& lines);

// Why the model file's lines cannot run on target: the first line that is
// no command of the window, creates a kind the spectrum cannot hold, or
// names a window or parameter that does not exist at that point. Empty
// when every line fits.
std::string ModelFileMismatch(CommandFrame& target, const std::vector<std::string>& lines);

}  // namespace kiv
