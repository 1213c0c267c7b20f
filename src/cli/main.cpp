// kiv-batch: runs a batch file without a display, through the same commands
// and menu tables as the GUI. The Log and Print pages go to standard output,
// messages and questions to standard error. Exit status 0 only when the
// batch ran to its end without an error box, a batch error or an abort.
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/HeadlessUi.h"
#include "app/Session.h"
#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"

namespace {

constexpr int kExitClean = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: kiv-batch [--help] BATCHFILE [SPECTRUM...]\n"
                 "\n"
                 "Runs the batch file BATCHFILE without a display. Each SPECTRUM file is\n"
                 "opened first, as if chosen in the file dialog; the batch then runs on the\n"
                 "last one opened, or with the main frame as target when none is given.\n"
                 "The Log and Print pages are written to standard output, messages and\n"
                 "questions to standard error (a question is answered OK). Recorded lines\n"
                 "are appended to kiv.log in the working directory.\n"
                 "\n"
                 "Exit status: 0 when the batch ran to its end with no error message,\n"
                 "batch error or abort; 1 otherwise; 2 for a usage error.\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> files;
    bool optionsDone = false;
    for (const std::string& a : args) {
        if (!optionsDone && (a == "--help" || a == "-h")) {
            Usage(stdout);
            return kExitClean;
        }
        if (!optionsDone && a == "--") {
            optionsDone = true;
            continue;
        }
        if (!optionsDone && a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "kiv-batch: unknown option '%s'\n", a.c_str());
            Usage(stderr);
            return kExitUsage;
        }
        files.push_back(a);
    }
    if (files.empty()) {
        Usage(stderr);
        return kExitUsage;
    }

    kiv::HeadlessUi ui(std::cout, std::cerr);
    kiv::BatchProcessor& batch = kiv::Batch();
    kiv::Session session(ui, batch);
    batch.SetDefaultExtension("LRN");

    // Spectrum files: one frame per spectrum the file holds.
    session.spectrumOpener = [](const std::string& path, kiv::Session& s) {
        auto frames = kiv::OpenSpectrumFrames(path, s.GetUi(), &s.MainFrame());
        for (auto& f : frames) {
            kiv::SpectrumFrameModel* frame = f.get();
            frame->onClose = [&s, frame] { s.CloseFrame(frame); };
            s.AddFrame(std::move(f));
        }
        return !frames.empty();
    };

    kiv::CommandFrame* target = &session.MainFrame();
    for (size_t i = 1; i < files.size(); ++i) {
        if (session.OpenSpectrum(files[i]) && !session.Frames().empty())
            target = session.Frames().back();
        else
            batch.NoteProblem("Could not open spectrum file '" + files[i] + "'");
    }

    bool started = session.ExecuteBatchFile(files[0]);
    if (started) {
        batch.SetTarget(target);
        session.RunBatchToEnd();
    }

    std::vector<std::string> reasons = ui.Errors();
    reasons.insert(reasons.end(), batch.Problems().begin(), batch.Problems().end());
    batch.Shutdown();
    std::cout.flush();
    if (!started) {
        for (const std::string& r : reasons) std::fprintf(stderr, "kiv-batch: %s\n", r.c_str());
        return kExitUsage;
    }
    if (reasons.empty()) return kExitClean;
    std::fprintf(stderr, "kiv-batch: the batch did not run cleanly:\n");
    for (const std::string& r : reasons) std::fprintf(stderr, "kiv-batch:   %s\n", r.c_str());
    return kExitProblems;
}
