// The worker side of kiv-batch --jobs: one spectrum file evaluated in a
// freshly forked process, so every spectrum starts from the same state a
// single kiv-batch run starts from.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Jobs.h"
#include "app/HeadlessUi.h"
#include "app/Session.h"
#include "batch/BatchProcessor.h"
#include "commands/spectrum/ResultFiles.h"
#include "commands/SpectrumFrameModel.h"

namespace kivcli {

namespace {

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

// Seconds spent per kind of work, for --timings: start by the clock (fork
// to ready), the others in CPU time of the worker, which a busy machine
// does not inflate.
struct Split {
    double Start = 0, Load = 0, Model = 0, Fit = 0, Output = 0;
};

double* Phase(Split& split, const std::string& line) {
    if (line.rfind("Spectrum|Evaluate|Fit", 0) == 0) return &split.Fit;
    if (line.rfind("Spectrum|Save", 0) == 0 || line.rfind("Spectrum|Export", 0) == 0) return &split.Output;
    return &split.Model;
}

void WriteTimings(const WorkerTask& task, const std::string& region, const Split& s) {
    if (task.TimingsFd < 0) return;
    char line[512];
    int n = std::snprintf(line, sizeof line, "%d\t%s\t%.6f\t%.6f\t%.6f\t%.6f\t%.6f\n", task.Index,
                          region.empty() ? "-" : region.c_str(), s.Start, s.Load, s.Model, s.Fit, s.Output);
    // One write to a file opened for appending: lines of workers never mix.
    if (n > 0 && write(task.TimingsFd, line, static_cast<size_t>(std::min(n, 511))) < 0) return;
}

// Test hooks: a worker whose spectrum path holds the text of one of these
// variables hangs or crashes on purpose, so that the runner's time limit and
// crash isolation can be tested without a real fault.
bool Hook(const char* variable, const std::string& spectrum) {
    const char* text = std::getenv(variable);
    return text && *text && spectrum.find(text) != std::string::npos;
}

std::vector<std::string> Reasons(kiv::HeadlessUi& ui, kiv::BatchProcessor& batch) {
    std::vector<std::string> reasons = ui.Errors();
    reasons.insert(reasons.end(), batch.Problems().begin(), batch.Problems().end());
    return reasons;
}

bool IsOpen(kiv::Session& session, kiv::SpectrumFrameModel* frame) {
    const auto& frames = session.Frames();
    return std::find(frames.begin(), frames.end(), frame) != frames.end();
}

void Report(const std::vector<std::string>& reasons) {
    for (const std::string& r : reasons) std::fprintf(stderr, "kiv-batch: %s\n", r.c_str());
    std::fflush(stderr);
}

// Runs the batch file on one frame in the current directory and writes
// summary.csv there when the model ran cleanly and has peaks.
int RunRegion(kiv::Session& session, kiv::HeadlessUi& ui, kiv::SpectrumFrameModel* frame, const WorkerTask& task,
              Split& split) {
    kiv::BatchProcessor& batch = session.GetBatch();
    std::vector<std::string> reasons;
    if (session.ExecuteBatchFile(task.BatchFile)) {
        batch.SetTarget(frame);
        while (batch.Executing() && !session.MainFrame().ExitRequested()) {
            const double t0 = CpuSeconds();
            batch.Step();
            *Phase(split, batch.CurrentLine()) += CpuSeconds() - t0;
        }
        reasons = Reasons(ui, batch);
    } else {
        reasons = Reasons(ui, batch);
        reasons.push_back("Cannot read the batch file '" + task.BatchFile + "'");
    }
    const double t0 = CpuSeconds();
    const bool open = IsOpen(session, frame);
    std::vector<SummaryRow> rows;
    if (!open)
        reasons.push_back("The batch closed the spectrum window; no peaks to report");
    else if (reasons.empty())
        rows = SummaryRows(*frame);
    // The file as given, not the window's name of a further region ("x.vms_2").
    for (SummaryRow& r : rows) r.File = task.Spectrum;
    if (open) WarnOfDoubts(*frame, task.Spectrum);
    if (open && reasons.empty() && rows.empty()) reasons.push_back("The evaluated model has no peaks to report");
    if (reasons.empty() && !WriteSummary("summary.csv", rows)) reasons.push_back("Could not write summary.csv");
    batch.Shutdown();
    std::cout.flush();
    split.Output += CpuSeconds() - t0;
    Report(reasons);
    return reasons.empty() ? 0 : 1;
}

std::string SafeRegionFolder(int number, const std::string& region) {
    std::string name = std::to_string(number);
    if (!region.empty()) name += "-";
    for (char ch : region) name += std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '.' ? ch : '_';
    return name;
}

bool Redirect(const char* out, const char* err) {
    std::fflush(stdout);
    std::fflush(stderr);
    int o = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (o < 0 || e < 0) return false;
    dup2(o, 1);
    dup2(e, 2);
    close(o);
    close(e);
    return true;
}

void AppendFile(const std::string& path, std::string& text, bool skipHeader) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
        if (!(first && skipHeader)) text += line + "\n";
        first = false;
    }
}

// A file of several regions: each selected region in its own subfolder and
// its own forked process (a region's batch cannot change what the next
// region starts from); the rows of those that ran cleanly are joined.
int RunRegions(kiv::Session& session, kiv::HeadlessUi& ui, const std::vector<kiv::SpectrumFrameModel*>& frames,
               const std::vector<int>& selected, const WorkerTask& task, Split& split) {
    std::string rows = SummaryHeader() + "\n";
    std::vector<std::string> reasons;
    for (int k : selected) {
        kiv::SpectrumFrameModel* frame = frames[static_cast<size_t>(k)];
        const std::string region = RegionName(*frame);
        const std::string folder = SafeRegionFolder(k + 1, region);
        mkdir(folder.c_str(), 0755);
        unlink((folder + "/summary.csv").c_str());
        std::cout.flush();
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            int status = 1;
            if (chdir(folder.c_str()) == 0 && Redirect("out.txt", "err.txt")) {
                status = RunRegion(session, ui, frame, task, split);
                WriteTimings(task, region, split);
            }
            std::fflush(nullptr);
            _exit(status);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            reasons.push_back("Region '" + region + "' failed; see " + folder + "/err.txt");
        AppendFile(folder + "/summary.csv", rows, true);
        split = Split{};  // the load counts once, with the first region
    }
    if (!kiv::WriteTextWhole("summary.csv", rows)) reasons.push_back("Could not write summary.csv");
    Report(reasons);
    return reasons.empty() ? 0 : 1;
}

}  // namespace

double MonotonicSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

void SetUpHeadlessSession(kiv::HeadlessUi& ui, kiv::BatchProcessor& batch, kiv::Session& session) {
    ui.locator = [&batch] { return batch.Where(); };
    batch.SetDefaultExtension("LRN");
    session.spectrumOpener = [](const std::string& path, kiv::Session& s) {
        auto frames = kiv::OpenSpectrumFrames(s.Context(), path, s.GetUi(), &s.MainFrame());
        for (auto& f : frames) {
            kiv::SpectrumFrameModel* frame = f.get();
            frame->onClose = [&s, frame] { s.CloseFrame(frame); };
            s.AddFrame(std::move(f));
        }
        return !frames.empty();
    };
}

int EvaluateSpectrum(const WorkerTask& task) {
    Split split;
    split.Start = task.ForkedAt > 0 ? MonotonicSeconds() - task.ForkedAt : 0;
    const double t0 = CpuSeconds();
    if (Hook("KIV_TEST_WORKER_CRASH", task.Spectrum)) std::abort();
    if (Hook("KIV_TEST_WORKER_HANG", task.Spectrum))
        for (;;) pause();

    kiv::HeadlessUi ui(std::cout, std::cerr);
    kiv::Session session(ui, kiv::DefaultContext());
    kiv::BatchProcessor& batch = session.GetBatch();
    SetUpHeadlessSession(ui, batch, session);
    const bool opened = session.OpenSpectrum(task.Spectrum);
    std::vector<kiv::SpectrumFrameModel*> frames;
    for (kiv::CommandFrame* f : session.Frames())
        if (auto* frame = dynamic_cast<kiv::SpectrumFrameModel*>(f)) frames.push_back(frame);
    split.Load = CpuSeconds() - t0;
    if (!opened || frames.empty()) {
        std::vector<std::string> reasons = Reasons(ui, batch);
        reasons.push_back("Could not open spectrum file '" + task.Spectrum + "'");
        Report(reasons);
        return 1;
    }

    std::vector<int> selected;
    std::string names;
    for (size_t k = 0; k < frames.size(); ++k) {
        const std::string region = RegionName(*frames[k]);
        names += (names.empty() ? "'" : ", '") + region + "'";
        bool wanted = task.Regions.empty();
        for (const std::string& asked : task.Regions) wanted = wanted || RegionMatches(region, asked);
        if (wanted) selected.push_back(static_cast<int>(k));
    }
    if (selected.empty()) {
        Report({"No region asked for in '" + task.Spectrum + "' (its regions: " + names + ")"});
        return 1;
    }
    if (frames.size() > 1) return RunRegions(session, ui, frames, selected, task, split);
    const int status = RunRegion(session, ui, frames[0], task, split);
    WriteTimings(task, RegionName(*frames[0]), split);
    return status;
}

}  // namespace kivcli
