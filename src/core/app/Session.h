#pragma once
// One run of the program without its windows: the main frame model, the
// open spectrum frames and the batch processor that drives them. The
// headless runner uses it directly; the GUI keeps its own windows but can
// share the frame bookkeeping.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainFrameModel.h"
#include "batch/BatchProcessor.h"
#include "commands/CommandContext.h"
#include "menus/CommandFrame.h"
#include "ui/Ui.h"

namespace kiv {

class Session {
public:
    // Wires the context's batch processor to ui and to the main frame model,
    // which becomes the target.
    Session(Ui& ui, CommandContext& context);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    MainFrameModel& MainFrame() { return main_; }
    Ui& GetUi() { return ui_; }
    BatchProcessor& GetBatch() { return batch_; }

    // Opens the spectrum file at path: reads it and adds a frame (or one
    // per spectrum of the file) with AddFrame, recording the load line.
    // False when it could not (after saying why). Set by whoever provides
    // spectrum frames; the main frame's Load command calls it.
    std::function<bool(const std::string& path, Session& session)> spectrumOpener;

    bool OpenSpectrum(const std::string& path);

    // A new spectrum frame, owned by the session, child of the main frame;
    // it becomes the batch target.
    CommandFrame* AddFrame(std::unique_ptr<CommandFrame> frame);
    // A frame owned elsewhere (the GUI's windows); also becomes the target.
    void RegisterFrame(CommandFrame* frame);
    // Records its Spectrum|Close line and forgets a frame; an owned one is
    // deleted after the current batch step, so a frame may close itself
    // from its own command.
    void CloseFrame(CommandFrame* frame);
    // The open frames that are children of this session's main frame, in
    // opening order: a view of the context's one list of open frames.
    std::vector<CommandFrame*> Frames() const;
    CommandContext& Context() { return context_; }

    // Executes a batch file with the main frame as target (start-up).
    bool ExecuteBatchFile(const std::string& path);
    // Steps until the batch ends or File|Exit was chosen (headless runs).
    void RunBatchToEnd();

private:
    void CollectClosed();

    Ui& ui_;
    CommandContext& context_;
    BatchProcessor& batch_;
    MainFrameModel main_;
    std::vector<std::unique_ptr<CommandFrame>> owned_;
    std::vector<std::unique_ptr<CommandFrame>> closed_;
};

}  // namespace kiv
