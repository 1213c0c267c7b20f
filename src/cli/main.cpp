// kiv-batch: runs a batch file without a display, through the same commands
// and menu tables as the GUI. The Log and Print pages go to standard output,
// messages and questions to standard error. Exit status 0 only when the
// batch ran to its end without an error box, a batch error or an abort.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/HeadlessUi.h"
#include "app/Session.h"
#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"
#include "Jobs.h"

namespace {

constexpr int kExitClean = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: kiv-batch [--help] [--summary FILE] BATCHFILE [SPECTRUM]\n"
                 "       kiv-batch [--jobs N] BATCHFILE SPECTRUM SPECTRUM...\n"
                 "       kiv-batch --merge-summaries OUTPUT SUMMARY...\n"
                 "\n"
                 "Runs the batch file BATCHFILE without a display. A SPECTRUM file is\n"
                 "opened first, as if chosen in the file dialog, and the batch runs on its\n"
                 "frame; with no spectrum the main frame is the target.\n"
                 "--summary FILE   also write the peaks of the evaluated model to FILE (CSV).\n"
                 "Several spectra, or --jobs N: each spectrum is evaluated by its own\n"
                 "kiv-batch process in kiv-jobs/<n>-<name>/ (N at a time, default 1), with\n"
                 "its pages in out.txt and err.txt there; progress goes to standard error\n"
                 "and the peaks of all spectra to summary.csv in the working directory.\n"
                 "--merge-summaries joins summary tables into OUTPUT (the header once);\n"
                 "a SUMMARY of '-' reads further table names from standard input.\n"
                 "The Log and Print pages are written to standard output, messages and\n"
                 "questions to standard error (a question is answered OK). Recorded lines\n"
                 "are appended to kiv.log in the working directory.\n"
                 "\n"
                 "Exit status: 0 when the batch ran to its end with no error message,\n"
                 "batch error or abort; 1 otherwise; 2 for a usage error.\n");
}

// This program's own file, for starting workers.
std::string SelfPath(const char* argv0) {
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<size_t>(n));
    return argv0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::vector<std::string> files;
    bool optionsDone = false;
    int jobs = 0;  // 0: not asked for
    std::string summary, merged;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsDone && (a == "--help" || a == "-h")) {
            Usage(stdout);
            return kExitClean;
        }
        if (!optionsDone && (a == "--jobs" || a == "--summary" || a == "--merge-summaries")) {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "kiv-batch: %s needs a value\n", a.c_str());
                return kExitUsage;
            }
            const std::string& v = args[++i];
            if (a == "--summary") summary = v;
            if (a == "--merge-summaries") merged = v;
            if (a == "--jobs") {
                char* end = nullptr;
                long n = std::strtol(v.c_str(), &end, 10);
                if (v.empty() || *end != '\0' || n < 1 || n > 1024) {
                    std::fprintf(stderr, "kiv-batch: --jobs needs a number from 1 to 1024\n");
                    return kExitUsage;
                }
                jobs = static_cast<int>(n);
            }
            continue;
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
    if (!merged.empty()) return kivcli::MergeSummaries(merged, files);
    if (files.empty()) {
        Usage(stderr);
        return kExitUsage;
    }
    if (jobs > 0 || files.size() > 2) {
        if (files.size() < 2 || !summary.empty()) {
            Usage(stderr);
            return kExitUsage;
        }
        kivcli::JobOptions options;
        options.Program = SelfPath(argv[0]);
        options.BatchFile = files[0];
        options.Spectra.assign(files.begin() + 1, files.end());
        options.Jobs = jobs > 0 ? jobs : 1;
        return kivcli::RunJobs(options);
    }

    // A table left from an earlier run must not pass for this one's.
    if (!summary.empty()) std::remove(summary.c_str());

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
    bool opened = true;
    for (size_t i = 1; i < files.size(); ++i) {
        const size_t errorsBefore = ui.Errors().size();
        if (session.OpenSpectrum(files[i]) && !session.Frames().empty()) {
            target = session.Frames().back();
        } else {
            // The load message already named the file and the reason.
            if (ui.Errors().size() == errorsBefore)
                batch.NoteProblem("Could not open spectrum file '" + files[i] + "'");
            opened = false;
        }
    }

    // A batch meant for a spectrum makes no sense on the main frame.
    bool started = session.ExecuteBatchFile(files[0]);
    if (started && opened) {
        batch.SetTarget(target);
        session.RunBatchToEnd();
    }

    std::vector<std::string> reasons = ui.Errors();
    reasons.insert(reasons.end(), batch.Problems().begin(), batch.Problems().end());
    // The peaks of a model only when it was built without a problem.
    if (started && !summary.empty() && reasons.empty() &&
        !kivcli::WriteSummary(summary, kivcli::SummaryRows(session)))
        reasons.push_back("Could not write " + summary);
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
