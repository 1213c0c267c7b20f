#pragma once
// What the commands of one run share instead of globals: the batch
// processor that records and replays them, and the one list of open frames
// (spectrum frames add themselves, a session adds the frames it owns).
#include <vector>

namespace kiv {

class BatchProcessor;
class CommandFrame;
class SpectrumFrameModel;

class CommandContext {
public:
    explicit CommandContext(BatchProcessor& batch) : batch_(batch) {}
    CommandContext(const CommandContext&) = delete;
    CommandContext& operator=(const CommandContext&) = delete;

    BatchProcessor& Batch() const { return batch_; }

    // Every open frame, in opening order; a frame is listed once.
    const std::vector<CommandFrame*>& Frames() const { return frames_; }
    void AddFrame(CommandFrame* frame);
    void RemoveFrame(CommandFrame* frame);
    // The spectrum frames among them (Select... counts these from 1).
    std::vector<SpectrumFrameModel*> SpectrumFrames() const;

private:
    BatchProcessor& batch_;
    std::vector<CommandFrame*> frames_;
};

// The context of the program's one run, over the process's batch processor.
CommandContext& DefaultContext();

}  // namespace kiv
