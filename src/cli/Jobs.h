#pragma once
// One batch file over many spectra. The runner forks one worker process per
// spectrum file from itself (no new program image, so a worker costs a fork,
// not a program start); the worker evaluates the file in a working directory
// of its own, so that result files never collide and a crash, a hang or a
// runaway allocation costs only that spectrum. The peaks of every evaluated
// model are collected in one CSV table.
#include <string>
#include <vector>

#include "commands/spectrum/SummaryTable.h"

namespace kiv {
class BatchProcessor;
class HeadlessUi;
class Session;
class SpectrumFrameModel;
}

namespace kivcli {

using kiv::CsvField;
using kiv::RegionName;
using kiv::SummaryHeader;
using kiv::SummaryLine;
using kiv::SummaryRow;
using kiv::SummaryRows;

// Whether a region name matches a name asked for with --region (case and
// runs of blanks do not matter).
bool RegionMatches(const std::string& region, const std::string& asked);

// The peaks of every spectrum frame open in the session.
std::vector<SummaryRow> SummaryRows(kiv::Session& session);

// A warning line on standard error for every doubt of the last fit of each
// spectrum frame open in the session, naming the spectrum and the
// parameter. A doubtful fit is a result: the exit status does not change.
void WarnOfDoubts(kiv::Session& session);
void WarnOfDoubts(kiv::SpectrumFrameModel& frame, const std::string& spectrum);

// Writes header and rows to path (replacing it whole); false when it cannot.
bool WriteSummary(const std::string& path, const std::vector<SummaryRow>& rows);

struct JobOptions {
    std::string BatchFile;
    std::vector<std::string> Spectra;
    std::vector<std::string> Regions;  // --region names; empty: every region
    int Jobs = 1;                      // worker processes at a time
    double TimeoutSeconds = 600;       // per spectrum file; 0: none
    bool Resume = false;               // skip spectra a journal says are done
    bool SummaryOnly = false;          // remove the folders of clean spectra
    std::string Timings;               // per-spectrum time split, when set
    std::string JobRoot = "kiv-jobs";
    std::string Summary = "summary.csv";
};

// Runs every spectrum, at most Jobs at a time, each in JobRoot/<n>-<name>/
// (a file of several regions: one subfolder per region) with its standard
// output and error in out.txt and err.txt there; progress goes to standard
// error. Every finished spectrum is added to JobRoot/journal at once, so
// that a stopped run can be resumed. Writes Summary whole from the spectra
// that succeeded, and lists the failed ones in JobRoot/failed.txt.
// Answers the exit status: 0 when every spectrum ran cleanly, else 1 (also
// when the runner cannot write its own files); 2 for a wrong call. Stopped by
// SIGINT, SIGTERM or SIGHUP it ends its workers, writes no summary and ends
// by that signal.
int RunJobs(const JobOptions& options);

// Concatenates summary tables (the header once); rows keep their order.
// An input "-" stands for the names read from standard input, one a line.
// A missing input or one with a foreign header is an error (status 1,
// nothing written).
int MergeSummaries(const std::string& output, const std::vector<std::string>& inputs);

// The working directory name of spectrum `index` (from 1) of `count`.
std::string JobDirectoryName(int index, int count, const std::string& spectrum);

// --- The worker side (Worker.cpp) ---------------------------------------------

struct WorkerTask {
    std::string BatchFile;             // absolute
    std::string Spectrum;              // absolute, as the summary shows it
    std::vector<std::string> Regions;  // as in JobOptions
    int Index = 0;                     // from 1, for the timings line
    int TimingsFd = -1;                // where to append the timings line
    double ForkedAt = 0;               // monotonic seconds when it was forked
};

// Evaluates one spectrum file in the current directory (already the job's
// folder, with standard output and error redirected there): loads it, runs
// the batch file on each selected region and writes summary.csv with their
// rows. Answers the exit status (0 clean, 1 failed, the reasons on standard
// error).
int EvaluateSpectrum(const WorkerTask& task);

// Seconds of a monotonic clock.
double MonotonicSeconds();

// What a single run and a --jobs worker share: messages that say where in
// the batch file they arose, the batch files' extension, and one frame per
// spectrum a loaded file holds.
void SetUpHeadlessSession(kiv::HeadlessUi& ui, kiv::BatchProcessor& batch, kiv::Session& session);

}  // namespace kivcli
