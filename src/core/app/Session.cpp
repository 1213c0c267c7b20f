/*
 * Runs the program's frames without windows: it ties a main frame model to the context's shared
 * batch processor, registers spectrum frames as they open, and steps a batch to its end. A closed
 * frame leaves the context and the processor at once, but an owned one waits in closed_ until the
 * step that closed it has returned.
 */
#include "app/Session.h"

#include <algorithm>

#include "menus/CommandIds.h"
#include "ui/Refuse.h"

namespace kiv {

Session::Session(Ui& ui, CommandContext& context)
    : ui_(ui), context_(context), batch_(context.Batch()), main_(ui, context) {
    batch_.SetUi(&ui_);
    batch_.SetMainFrame(&main_);
    batch_.SetTarget(&main_);
    main_.openSpectrum = [this](const std::string& path) { return OpenSpectrum(path); };
}

Session::~Session() {
    // Frames() hands back a copy, so RemoveFrame can shrink the context's list while this loop
    // runs.
    for (CommandFrame* f : Frames()) {
        batch_.FrameClosed(f);
        context_.RemoveFrame(f);
    }
    batch_.FrameClosed(&main_);
    // The processor may have been given another Ui since; that one stays.
    if (batch_.GetUi() == &ui_) batch_.SetUi(nullptr);
}

bool Session::OpenSpectrum(const std::string& path) {
    if (!spectrumOpener) {
        Refuse(ui_, "Spectrum files cannot be opened here");
        return false;
    }
    return spectrumOpener(path, *this);
}

CommandFrame* Session::AddFrame(std::unique_ptr<CommandFrame> frame) {
    if (!frame) return nullptr;
    CommandFrame* f = frame.get();
    owned_.push_back(std::move(frame));
    RegisterFrame(f);
    return f;
}

void Session::RegisterFrame(CommandFrame* frame) {
    if (!frame) return;
    context_.AddFrame(frame);
    batch_.InitBatchMenu(*frame);
    batch_.FrameOpened(frame);
}

void Session::CloseFrame(CommandFrame* frame) {
    // Recorded while the frame still has its menus: the lines after it
    // reach another window, on replay too.
    if (frame) batch_.Record(frame, kIdClose);
    context_.RemoveFrame(frame);
    batch_.FrameClosed(frame);
    // FrameClosed has cleared the target if this frame was it; the main frame takes the lines that
    // follow.
    if (batch_.Target() == nullptr) batch_.SetTarget(&main_);
    for (auto it = owned_.begin(); it != owned_.end(); ++it)
        if (it->get() == frame) {
            closed_.push_back(std::move(*it));
            owned_.erase(it);
            break;
        }
}

std::vector<CommandFrame*> Session::Frames() const {
    std::vector<CommandFrame*> mine;
    for (CommandFrame* f : context_.Frames())
        if (f->Parent() == &main_) mine.push_back(f);
    return mine;
}

void Session::CollectClosed() { closed_.clear(); }

bool Session::ExecuteBatchFile(const std::string& path) {
    return batch_.ExecuteFile(main_, path);
}

void Session::RunBatchToEnd() {
    while (batch_.Executing() && !main_.ExitRequested()) {
        batch_.Step();
        CollectClosed();
    }
    CollectClosed();
}

}  // namespace kiv
