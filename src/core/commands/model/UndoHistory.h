#pragma once
// Undo and redo of a spectrum window: snapshots of the current dataset's
// model (components with their exact parameters, display state of every
// window) taken around every change.
//
// A snapshot is restored only by batch lines, run and recorded as a batch
// runs them: the windows go (Select, Delete), the model file's lines build
// the snapshot's model with every number, and display lines put back each
// window's zoom, markers and axes. So kiv.log always replays to the model
// on screen (the undone command's own lines stay in the log before them, as
// the history of what was done).
//
// A change of the data itself (a correction, a subtraction) has no line
// that could take it back: it ends the history, and undo stops there.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kiv {

class SpectrumFrameModel;

struct ModelSnapshot {
    struct Numbers {
        double value;
        float low, high, step, diffBase;
        std::uint16_t flags;
        friend bool operator==(const Numbers&, const Numbers&) = default;
    };
    struct Window {
        std::string label;
        std::vector<Numbers> parameters;
        std::int32_t firstShown, lastShown, firstMarker, lastMarker;
        float energyStart, energyEnd, intensityStart, intensityEnd;
        std::uint16_t displayFlags, intensityFlags;
        std::uint32_t scaleFlags;
        bool allComponents, textMode;
        friend bool operator==(const Window&, const Window&) = default;
    };
    int dataset = 0;
    int current = 0;
    std::vector<std::string> lines;  // the lines that rebuild this model
    std::vector<Window> windows;
    std::vector<float> counts, uncertainties;
    std::vector<double> energies;
    friend bool operator==(const ModelSnapshot&, const ModelSnapshot&) = default;
};

ModelSnapshot TakeSnapshot(SpectrumFrameModel& model);
// Rebuilds the model of the snapshot's dataset by its lines; false when the
// batch is busy with a file (a running batch owns the window), the data
// differ from the snapshot's, or the rebuild fell short of its windows.
bool RestoreSnapshot(SpectrumFrameModel& model, const ModelSnapshot& snapshot);

class UndoHistory {
public:
    static constexpr std::size_t kDepth = 100;

    // Around every change: Begin before, End after; a change that left the
    // model as it was leaves no step.
    void Begin(SpectrumFrameModel& model);
    void End(SpectrumFrameModel& model);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    std::size_t UndoDepth() const { return undo_.size(); }
    bool Undo(SpectrumFrameModel& model);
    bool Redo(SpectrumFrameModel& model);

private:
    std::deque<ModelSnapshot> undo_, redo_;
    ModelSnapshot before_;
    int open_ = 0;  // nested Begin/End pairs count once
};

}  // namespace kiv
