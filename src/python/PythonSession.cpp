/*
 * Runs lines and files through a batch processor of its own and turns what went wrong into a list
 * of texts. Run and RunFile note how many errors the ui and how many problems the batch already
 * hold, push their input and pass both counts to RunPushed, which runs to the end and answers only
 * what was added since. Load and Select merely build a menu line and go through Run, so they
 * report in the same way.
 */
#include "PythonSession.h"

#include <algorithm>

#include "Jobs.h"
#include "batch/Fields.h"
#include "commands/SpectrumFrameModel.h"
#include "menus/CommandIds.h"

namespace kivpy {

namespace {

// A stream that drops what it is given: the pages are kept by the ui.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

std::ostream& NullStream() {
    static NullBuffer buffer;
    // The buffer is declared before the stream that points to it, so it is built first and
    // destroyed last.
    static std::ostream stream(&buffer);
    return stream;
}

const char* const kEnded = "This session has ended (File|Exit); start a new one";

}  // namespace

// Members are built in the order the class declares them: ui_ takes messages_, context_ takes
// batch_ and session_ takes ui_ and context_, so moving a declaration could pass on an object not
// yet built.
PythonSession::PythonSession()
    : ui_(NullStream(), messages_), context_(batch_), session_(ui_, context_) {
    kivcli::SetUpHeadlessSession(ui_, batch_, session_);
    // A line run on its own needs no place; one of a file does.
    ui_.locator = [this] { return inFile_ ? batch_.Where() : std::string(); };
}

PythonSession::~PythonSession() { batch_.Shutdown(); }

std::vector<std::string> PythonSession::RunPushed(size_t errorsBefore, size_t problemsBefore) {
    session_.RunBatchToEnd();
    // The counts serve as offsets, so both must have been taken before the input was pushed and
    // neither list may shrink during the run.
    std::vector<std::string> all(ui_.Errors().begin() + static_cast<std::ptrdiff_t>(errorsBefore), ui_.Errors().end());
    all.insert(all.end(), batch_.Problems().begin() + static_cast<std::ptrdiff_t>(problemsBefore),
               batch_.Problems().end());
    // A refusal is counted as its box and noted as a batch problem: say it
    // once, without the box's button text. A single line that stopped has
    // stopped nothing else.
    std::vector<std::string> said;
    for (std::string text : all) {
        const std::string button = ": Press OK to continue";
        const size_t at = text.find(button);
        if (at != std::string::npos) text.erase(at, button.size());
        if (!inFile_ && text.rfind("Batch processing aborted", 0) == 0) continue;
        // Compared after the button text is gone: "Link error: Press OK to continue" becomes "Link
        // error" and then matches a batch problem "Link error".
        if (std::find(said.begin(), said.end(), text) == said.end()) said.push_back(text);
    }
    inFile_ = false;
    return said;
}

std::vector<std::string> PythonSession::Run(const std::string& line) {
    if (session_.MainFrame().ExitRequested()) return {kEnded};
    const size_t errors = ui_.Errors().size(), problems = batch_.Problems().size();
    batch_.PushInput("<python>", {line});
    return RunPushed(errors, problems);
}

std::vector<std::string> PythonSession::RunFile(const std::string& path) {
    if (session_.MainFrame().ExitRequested()) return {kEnded};
    const size_t errors = ui_.Errors().size(), problems = batch_.Problems().size();
    kiv::CommandFrame* target = batch_.Target() ? batch_.Target() : &session_.MainFrame();
    // Set before the file is opened, so that an error raised from here on carries its place;
    // RunPushed clears it again.
    inFile_ = true;
    batch_.ExecuteFile(*target, path);
    return RunPushed(errors, problems);
}

std::vector<std::string> PythonSession::Load(const std::string& path) {
    return Run(batch_.MenuPath(&session_.MainFrame(), kiv::kIdSpectrumLoad) + "|" + kiv::EscapeField(path));
}

std::vector<std::string> PythonSession::Select(const std::string& which) {
    return Run(batch_.MenuPath(&session_.MainFrame(), kiv::kIdSelectSpectrum) + "|" + kiv::EscapeField(which));
}

kiv::SpectrumFrameModel* PythonSession::SpectrumFrame() {
    if (auto* f = dynamic_cast<kiv::SpectrumFrameModel*>(batch_.Target())) return f;
    if (auto* f = dynamic_cast<kiv::SpectrumFrameModel*>(batch_.Chosen())) return f;
    const std::vector<kiv::SpectrumFrameModel*> frames = context_.SpectrumFrames();
    return frames.empty() ? nullptr : frames.back();
}

std::vector<std::string> PythonSession::Titles() {
    std::vector<std::string> titles;
    for (const kiv::SpectrumFrameModel* f : context_.SpectrumFrames()) titles.push_back(f->Title());
    return titles;
}

}  // namespace kivpy
