#pragma once
// What the commands of one run share instead of globals: the batch
// processor that records and replays them, the evaluation and
// quantification settings, the registries of component kinds, and the one
// list of open frames (spectrum frames add themselves, a session adds the
// frames it owns).
#include <string>
#include <vector>

#include "components/kinds/KindRegistry.h"

namespace kiv {

class BatchProcessor;
class CommandFrame;
class SpectrumFrameModel;
struct EvaluationSettings;
struct QuantSettings;

// The four kind registries a context creates components from.
struct KindRegistries {
    KindList& background;
    KindList& peaks;
    KindList& multilines;
    KindList& tails;
};

// The X-ray source sets among the multiline kinds: the text after the last
// '|' of the kind tag, and the photon energy of the main line.
struct XSourceEntry {
    std::string name;
    double energy = 0;
};

class CommandContext {
public:
    // Installs the model file check on batch.
    CommandContext(BatchProcessor& batch, EvaluationSettings& settings, QuantSettings& quant, KindRegistries kinds);
    // Over batch, with the process's settings and kind registries.
    explicit CommandContext(BatchProcessor& batch);
    CommandContext(const CommandContext&) = delete;
    CommandContext& operator=(const CommandContext&) = delete;

    BatchProcessor& Batch() const { return batch_; }
    EvaluationSettings& Settings() const { return settings_; }
    QuantSettings& Quant() const { return quant_; }

    // The prototypes of one component class (1 background, 2 peak,
    // 3 multiline, 4 tail) in registry order.
    std::vector<Component1Dim*> KindPrototypes(int componentClass) const;
    std::vector<XSourceEntry> XSources() const;

    // Every open frame, in opening order; a frame is listed once.
    const std::vector<CommandFrame*>& Frames() const { return frames_; }
    void AddFrame(CommandFrame* frame);
    void RemoveFrame(CommandFrame* frame);
    // The spectrum frames among them (Select... counts these from 1).
    std::vector<SpectrumFrameModel*> SpectrumFrames() const;

private:
    BatchProcessor& batch_;
    EvaluationSettings& settings_;
    QuantSettings& quant_;
    KindRegistries kinds_;
    std::vector<CommandFrame*> frames_;
};

// A context over the process's batch processor, settings and kind
// registries; the fit and the spectra's uncertainties still read the
// process's settings, so every context of a process shares them.
CommandContext& DefaultContext();

}  // namespace kiv
