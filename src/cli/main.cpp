// kiv-batch: runs a batch file without a display, through the same commands
// and menu tables as the GUI. The Log and Print pages go to standard output,
// messages and questions to standard error. Exit status 0 only when the
// batch ran to its end without an error box, a batch error or an abort.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/HeadlessUi.h"
#include "app/Session.h"
#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"
#include "commands/spectrum/ResultFiles.h"
#include "Jobs.h"

namespace {

// Within main, 2 is returned only when no line of a batch was run, and 1 when a batch file was
// there but something went wrong. The results of RunJobs and MergeSummaries are passed on as they
// come.
constexpr int kExitClean = 0;
constexpr int kExitProblems = 1;
constexpr int kExitUsage = 2;

// The caller picks the stream: standard output when help was asked for, standard error after a
// wrong call, so that a usage error never mixes with pages a caller may be collecting from
// standard output.
void Usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: kiv-batch [--help] [--summary FILE] BATCHFILE [SPECTRUM]\n"
                 "       kiv-batch [--jobs N] [JOB OPTIONS] BATCHFILE SPECTRUM SPECTRUM...\n"
                 "       kiv-batch --merge-summaries OUTPUT SUMMARY...\n"
                 "\n"
                 "Runs the batch file BATCHFILE without a display. A SPECTRUM file is\n"
                 "opened first, as if chosen in the file dialog, and the batch runs on its\n"
                 "frame; with no spectrum the main frame is the target.\n"
                 "--summary FILE   also write the peaks of the evaluated model to FILE (CSV).\n"
                 "Several spectra, or --jobs N: each spectrum file is evaluated by its own\n"
                 "worker process in kiv-jobs/<n>-<name>/ (N at a time, default 1), with\n"
                 "its pages in out.txt and err.txt there (a file of several regions: one\n"
                 "subfolder per region); progress goes to standard error and the peaks of\n"
                 "all spectra to summary.csv in the working directory. Job options:\n"
                 "--region NAME    evaluate only the regions of that name (e.g. \"C 1s\");\n"
                 "                 may be given more than once; default: every region.\n"
                 "--timeout SECONDS  stop a spectrum that takes longer (default 600;\n"
                 "                 0: no limit); it is reported failed and the run goes on.\n"
                 "--resume         skip the spectra that kiv-jobs/journal lists as done\n"
                 "                 by an earlier run with the same arguments.\n"
                 "--summary-only   keep only summary.csv: the folders of spectra that\n"
                 "                 ran cleanly are removed (failed ones stay).\n"
                 "--timings FILE   write each spectrum's seconds of start (by the clock),\n"
                 "                 load, model, fit and output (CPU) to FILE (tab-separated).\n"
                 "--merge-summaries joins summary tables into OUTPUT (the header once);\n"
                 "a SUMMARY of '-' reads further table names from standard input.\n"
                 "The Log and Print pages are written to standard output, messages and\n"
                 "questions to standard error (a question is answered OK). Recorded lines\n"
                 "are appended to kiv.log in the working directory.\n"
                 "\n"
                 "Exit status: 0 when the batch ran to its end with no error message,\n"
                 "batch error or abort (with several spectra: when every one did);\n"
                 "1 otherwise; 2 for a usage error.\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Arguments that are not options, in the order given. The first is the batch file and the rest
    // are spectra, except with --merge-summaries, where all of them are passed on as tables to
    // join.
    std::vector<std::string> files;
    bool optionsDone = false;
    int jobs = 0;  // 0: not asked for
    std::string summary, merged;
    kivcli::JobOptions options;
    bool jobOptions = false;  // given any option that only a --jobs run takes
    // Options and file names may be mixed. Nothing is opened or run inside this loop, so a wrong
    // option anywhere on the line stops the call before it has touched a file.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsDone && (a == "--help" || a == "-h")) {
            Usage(stdout);
            return kExitClean;
        }
        if (!optionsDone && (a == "--resume" || a == "--summary-only")) {
            (a == "--resume" ? options.Resume : options.SummaryOnly) = true;
            jobOptions = true;
            continue;
        }
        if (!optionsDone && (a == "--jobs" || a == "--summary" || a == "--merge-summaries" || a == "--region" ||
                             a == "--timeout" || a == "--timings")) {
            // An option of this group as the last argument has no value to take. Without this test
            // the ++i below would read past the end of args.
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "kiv-batch: %s needs a value\n", a.c_str());
                return kExitUsage;
            }
            // The next argument is the value even if it begins with '-'. The reference a still
            // names the option after ++i, because it is bound to the earlier element and args does
            // not change during the loop.
            const std::string& v = args[++i];
            if (a == "--summary") summary = v;
            if (a == "--merge-summaries") merged = v;
            if (a == "--region") options.Regions.push_back(v);
            if (a == "--timings") options.Timings = v;
            if (a == "--timeout") {
                char* end = nullptr;
                const double t = std::strtod(v.c_str(), &end);
                // The whole text must be a number: for "30s" strtod stops at the 's', so *end is
                // not the terminator. The range is tested in the negated form because comparisons
                // with NaN are false, so "nan" is refused too; "inf" fails the upper limit.
                if (v.empty() || *end != '\0' || !(t >= 0 && t <= 1e7)) {
                    std::fprintf(stderr, "kiv-batch: --timeout needs seconds from 0 (no limit) to 10000000\n");
                    return kExitUsage;
                }
                options.TimeoutSeconds = t;
            }
            // --jobs is left out because jobs > 0 already shows that it was given, and --summary
            // because it belongs to the run without workers.
            jobOptions = jobOptions || a == "--region" || a == "--timeout" || a == "--timings";
            if (a == "--jobs") {
                char* end = nullptr;
                long n = std::strtol(v.c_str(), &end, 10);
                // An empty value needs its own test, as strtol leaves end at the terminator there
                // and would look successful. A number too large for long comes back as the largest
                // long and fails the upper limit.
                if (v.empty() || *end != '\0' || n < 1 || n > 1024) {
                    std::fprintf(stderr, "kiv-batch: --jobs needs a number from 1 to 1024\n");
                    return kExitUsage;
                }
                jobs = static_cast<int>(n);
            }
            continue;
        }
        // After "--" every argument is a file name, so files whose names start with '-' can be
        // given.
        if (!optionsDone && a == "--") {
            optionsDone = true;
            continue;
        }
        // A lone "-" is not an option but goes to files, where --merge-summaries takes it as the
        // sign to read table names from standard input.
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
    // One batch file with at most one spectrum runs in this process. A third file, --jobs or any
    // job option sends the run to the workers: "b s" stays here, while "b s1 s2" and "--timeout 5
    // b s" go to RunJobs.
    if (jobs > 0 || files.size() > 2 || jobOptions) {
        // Workers need at least one spectrum, and a run with workers writes its own summary.csv,
        // so --summary is refused here rather than ignored.
        if (files.size() < 2 || !summary.empty()) {
            Usage(stderr);
            return kExitUsage;
        }
        options.BatchFile = files[0];
        options.Spectra.assign(files.begin() + 1, files.end());
        options.Jobs = jobs > 0 ? jobs : 1;
        return kivcli::RunJobs(options);
    }

    // A table left from an earlier run must not pass for this one's; one
    // named as the batch file or kiv.log is refused before anything runs.
    if (!summary.empty()) {
        std::error_code ec;
        // equivalent compares the files themselves and not the spelling, so "./b" or a link to the
        // batch file is caught as well. With the error code it returns false instead of throwing
        // when the table does not exist yet.
        if (std::filesystem::equivalent(summary, files[0], ec)) {
            std::fprintf(stderr, "kiv-batch: --summary %s would replace the batch file\n", summary.c_str());
            return kExitUsage;
        }
        if (std::filesystem::equivalent(summary, "kiv.log", ec)) {
            std::fprintf(stderr, "kiv-batch: --summary %s would replace the log file\n", summary.c_str());
            return kExitUsage;
        }
        // The result is not looked at, since having no earlier table is the normal case.
        std::remove(summary.c_str());
    }

    // Declared before the session that is built on it, so it is destroyed after the session.
    kiv::HeadlessUi ui(std::cout, std::cerr);
    kiv::Session session(ui, kiv::DefaultContext());
    kiv::BatchProcessor& batch = session.GetBatch();
    // Installs the spectrum opener and the locator that adds the batch position to errors, and
    // therefore comes before the first OpenSpectrum.
    kivcli::SetUpHeadlessSession(ui, batch, session);

    kiv::CommandFrame* target = &session.MainFrame();
    bool opened = true;
    // At most one spectrum gets here, as more were handed to RunJobs above. One file can still
    // open several frames; the batch then runs on the last of them only, whereas a worker runs it
    // once for each selected region.
    for (size_t i = 1; i < files.size(); ++i) {
        // The count before the load tells whether the load raised an error of its own; only a
        // silent failure gets a message here, so one failure is not listed twice.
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
    // ExecuteBatchFile only gets the batch ready; its lines run in RunBatchToEnd. After a failed
    // load no line runs, and the error noted above makes the exit status 1.
    if (started && opened) {
        batch.SetTarget(target);
        session.RunBatchToEnd();
    }

    // Errors shown as boxes and problems noted by the batch are kept in two places, and a clean
    // run needs both to be empty. This is a copy: later failures count only if they are added to
    // reasons.
    std::vector<std::string> reasons = ui.Errors();
    reasons.insert(reasons.end(), batch.Problems().begin(), batch.Problems().end());
    if (started) kivcli::WarnOfDoubts(session);
    // The peaks of a model only when it was built without a problem.
    if (started && !summary.empty() && reasons.empty()) {
        if (kiv::Status may = kiv::MayWriteOver(batch, summary); !may)
            reasons.push_back(may.error());
        else if (!kivcli::WriteSummary(summary, kivcli::SummaryRows(session)))
            reasons.push_back("Could not write " + summary);
    }
    batch.Shutdown();
    // The pages are flushed before the closing list of reasons goes to standard error, which keeps
    // the order right when both streams end up in one place.
    std::cout.flush();
    if (!started) {
        for (const std::string& r : reasons) std::fprintf(stderr, "kiv-batch: %s\n", r.c_str());
        // A batch file that is there but was refused (a NUL byte, an endless
        // line) did not run cleanly; a missing one is a wrong call.
        std::error_code ec;
        // A directory or a missing path is not a regular file, so both give the usage status.
        return std::filesystem::is_regular_file(files[0], ec) ? kExitProblems : kExitUsage;
    }
    if (reasons.empty()) return kExitClean;
    std::fprintf(stderr, "kiv-batch: the batch did not run cleanly:\n");
    for (const std::string& r : reasons) std::fprintf(stderr, "kiv-batch:   %s\n", r.c_str());
    return kExitProblems;
}
