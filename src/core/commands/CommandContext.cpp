#include "commands/CommandContext.h"

#include <algorithm>

#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"

namespace kiv {

void CommandContext::AddFrame(CommandFrame* frame) {
    if (frame && std::find(frames_.begin(), frames_.end(), frame) == frames_.end()) frames_.push_back(frame);
}

void CommandContext::RemoveFrame(CommandFrame* frame) {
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
