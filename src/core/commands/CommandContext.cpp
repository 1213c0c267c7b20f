/*
 * Keeps the services that the commands of a run share, as references, and the open frames, as bare
 * pointers, so what is handed in has to outlive the context. The other queries filter that frame
 * list or the kind registries with a dynamic_cast and build a new vector on every call. Building a
 * context also hooks the model file check into its batch processor.
 */
#include "commands/CommandContext.h"

#include <algorithm>

#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"
#include "commands/model/ModelFileCheck.h"
#include "components/kinds/multilines/XSatellites.h"
#include "quant/QuantSettings.h"
#include "settings/EvaluationSettings.h"

namespace kiv {

CommandContext::CommandContext(BatchProcessor& batch, EvaluationSettings& settings, QuantSettings& quant,
                               KindRegistries kinds)
    : batch_(batch), settings_(settings), quant_(quant), kinds_(kinds) {
    // Captures nothing, so the hook stays valid after this context is gone. Lines that are no
    // model file give an empty text, the same as no mismatch.
    batch_.fileCheck = [](CommandFrame& target, const std::vector<std::string>& lines) {
        return IsModelFile(lines) ? ModelFileMismatch(target, lines) : std::string();
    };
}

CommandContext::CommandContext(BatchProcessor& batch)
    : CommandContext(batch, kiv::Settings(), Quantification(),
                     {BackgroundKinds(), PeakKinds(), MultilineKinds(), TailKinds()}) {}

std::vector<Component1Dim*> CommandContext::KindPrototypes(int componentClass) const {
    switch (componentClass) {
        case 1: return Prototypes(kinds_.background);
        case 2: return Prototypes(kinds_.peaks);
        case 3: return Prototypes(kinds_.multilines);
        case 4: return Prototypes(kinds_.tails);
        default: return {};
    }
}

std::vector<XSourceEntry> CommandContext::XSources() const {
    std::vector<XSourceEntry> sources;
    for (const auto& kind : kinds_.multilines) {
        const auto* x = dynamic_cast<const XSatellites*>(kind.get());
        if (!x) continue;
        const std::string& tag = x->KindName;
        // A tag "a|b|c" gives the name "c"; a tag without a bar is taken whole.
        const auto bar = tag.rfind('|');
        sources.push_back({bar == std::string::npos ? tag : tag.substr(bar + 1), x->PhotonEnergy()});
    }
    return sources;
}

void CommandContext::AddFrame(CommandFrame* frame) {
    if (frame && std::find(frames_.begin(), frames_.end(), frame) == frames_.end()) frames_.push_back(frame);
}

void CommandContext::RemoveFrame(CommandFrame* frame) {
    // The remaining frames keep their order, so those behind the removed one move up by one place.
    frames_.erase(std::remove(frames_.begin(), frames_.end(), frame), frames_.end());
}

std::vector<SpectrumFrameModel*> CommandContext::SpectrumFrames() const {
    std::vector<SpectrumFrameModel*> spectra;
    for (CommandFrame* f : frames_)
        if (auto* s = dynamic_cast<SpectrumFrameModel*>(f)) spectra.push_back(s);
    return spectra;
}

CommandContext& DefaultContext() {
    static CommandContext context(kiv::Batch());
    return context;
}

}  // namespace kiv
