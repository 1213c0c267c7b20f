/*
 * Forks up to a set number of workers at a time, gathers the summary rows each leaves behind, and
 * joins them into one table in the order the spectra were given. Runner::Run drives this: Prepare
 * lays out the jobs and takes finished ones from the journal, then a loop starts workers, waits
 * for a signal, ends overdue ones and reaps those that exited, and Finish books each outcome. The
 * watched signals have to be blocked before the first fork, since an exit or a stop request is
 * picked up by the timed wait and not by a handler. A run ends either in WriteResults or, after a
 * stop signal, in Stop. The functions below the runner build, write, merge and match summary data
 * without it.
 */
#include "Jobs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "app/Session.h"
#include "commands/quant/QuantCommands.h"
#include "commands/spectrum/ResultFiles.h"
#include "commands/SpectrumFrameModel.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "components/kinds/Peak.h"
#include "fit/FitUncertainty.h"
#include "spectrum/Spectrum1Dim.h"

namespace fs = std::filesystem;

namespace kivcli {

namespace {

// getline takes the line feed but leaves the carriage return of a CRLF file, which would make an
// otherwise equal header line differ.
std::string ChopLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

// Reads a summary table: false when missing or not one of ours.
bool ReadSummary(const std::string& path, std::vector<std::string>& rows) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    // Only an exact match with the current header passes, so a table with other columns is refused
    // before any row is taken; rows is untouched then.
    if (!std::getline(in, line) || ChopLineEnd(line) != SummaryHeader()) return false;
    while (std::getline(in, line)) {
        line = ChopLineEnd(line);
        if (!line.empty()) rows.push_back(line);
    }
    return true;
}

// Reduces a path to one plain file name: "data/C 1s.vms" becomes "C_1s.vms". Different names can
// become equal here; JobDirectoryName keeps them apart by the index it puts in front.
std::string SafeName(const std::string& spectrum) {
    std::string name = fs::path(spectrum).filename().string();
    for (char& ch : name)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_')) ch = '_';
    // Dots pass the filter above, and a path ending in a slash has an empty file name, so these
    // cases need a name of their own.
    if (name.empty() || name == "." || name == "..") name = "spectrum";
    return name;
}

// Takes the raw status from waitpid, not an exit code. Exit code 3 arrives encoded and has to go
// through the W macros to read as "exit status 3".
std::string Describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                                    strsignal(WTERMSIG(status)) + ")";
    return "ended abnormally";
}

// The reasons a worker gave on its standard error ("kiv-batch: ..." lines).
std::vector<std::string> Reasons(const fs::path& errors) {
    // A worker that never got as far as opening err.txt leaves no file, which gives an empty list.
    // Six reasons at most are kept, so one talkative worker cannot flood the progress output.
    std::ifstream in(errors);
    std::string line;
    std::vector<std::string> reasons;
    while (std::getline(in, line) && reasons.size() < 6)
        if (line.rfind("kiv-batch: ", 0) == 0) reasons.push_back(line.substr(11));
    return reasons;
}

std::string Plural(long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// --- The journal: which spectra of a run are done, with their rows ----------
//
// A header line naming the run (a hash of the batch file, the spectra and the
// regions), then one record per finished spectrum: "ok INDEX BYTES\n" and
// BYTES bytes of summary rows. A record cut short by a killed run is
// ignored when resuming, and the journal is written anew without it.

constexpr const char* kJournalMagic = "kiv-batch journal 1";

// 64-bit FNV-1a. The running hash goes in and comes out, so calls can be chained over several
// strings; the multiplication wraps around by design.
std::uint64_t Fnv1a(std::uint64_t h, const std::string& text) {
    for (unsigned char ch : text) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

std::string RunIdentity(const JobOptions& options, const std::vector<std::string>& spectra) {
    // The content of the batch file is hashed, not its name, so an edited file makes the old
    // journal foreign while a renamed one does not.
    std::ifstream in(options.BatchFile, std::ios::binary);
    std::ostringstream batch;
    batch << in.rdbuf();
    std::uint64_t h = Fnv1a(14695981039346656037ull, batch.str());
    // The zero byte closes each name, so that "ab", "c" and "a", "bc" hash differently. The order
    // of the names counts too, because journal records refer to spectra by position.
    for (const std::string& s : spectra) h = Fnv1a(Fnv1a(h, s), std::string(1, '\0'));
    // The prefix keeps a region name from hashing like one more spectrum of the same name.
    for (const std::string& r : options.Regions) h = Fnv1a(Fnv1a(h, "region:" + r), std::string(1, '\0'));
    char text[96];
    std::snprintf(text, sizeof text, "%s %zu %016llx", kJournalMagic, spectra.size(),
                  static_cast<unsigned long long>(h));
    return text;
}

// Index 3 with the rows "a,1\n" gives "ok 3 4\na,1\n". The byte count lets the reader take rows as
// they are, without looking for an end mark, and shows when some are missing.
std::string JournalRecord(int index, const std::string& rows) {
    return "ok " + std::to_string(index) + " " + std::to_string(rows.size()) + "\n" + rows;
}

// The finished spectra of a journal: index -> rows text. False when the
// journal is there but belongs to another run.
bool ReadJournal(const fs::path& path, const std::string& identity, int count, std::map<int, std::string>& done) {
    std::ifstream in(path, std::ios::binary);
    // No journal is no error: a resumed run without one starts from the beginning.
    if (!in) return true;
    std::string line;
    if (!std::getline(in, line)) return true;  // empty: nothing done yet
    if (line != identity) return false;
    while (std::getline(in, line)) {
        int index = 0;
        long long bytes = -1;
        char tail = 0;
        // The third conversion must fail: "ok 3 4" yields two values and passes, "ok 3 4x" yields
        // three and is refused. The range checks protect the index into jobs_ and the allocation
        // below. A bad record ends the reading, as the start of the next one can no longer be
        // found; the records before it stay valid.
        if (std::sscanf(line.c_str(), "ok %d %lld%c", &index, &bytes, &tail) != 2 || index < 1 || index > count ||
            bytes < 0 || bytes > (1ll << 30))
            break;
        std::string rows(static_cast<size_t>(bytes), '\0');
        if (!in.read(rows.data(), bytes)) break;
        // If an index occurs twice, the later record wins.
        done[index] = std::move(rows);
    }
    return true;
}

// --- Signals -------------------------------------------------------------------

void NoteChild(int) {}

// Holds the signals blocked for as long as the run loop lives, so that one arriving between two
// waits stays pending for the next wait and is not lost.
struct SignalGuard {
    sigset_t Watched{}, Previous{};
    struct sigaction OldChild{};
    SignalGuard() {
        struct sigaction sa{};
        // The empty handler has a purpose: a blocked signal whose action is to ignore it, the
        // default for SIGCHLD, may be discarded, and then a worker's exit would not end the wait.
        sa.sa_handler = NoteChild;
        sigemptyset(&sa.sa_mask);
        // Only exits are of interest, not workers that are stopped or continued.
        sa.sa_flags = SA_NOCLDSTOP;
        sigaction(SIGCHLD, &sa, &OldChild);
        sigemptyset(&Watched);
        for (int s : {SIGCHLD, SIGINT, SIGTERM, SIGHUP}) sigaddset(&Watched, s);
        sigprocmask(SIG_BLOCK, &Watched, &Previous);
    }
    ~SignalGuard() {
        // The mask goes first, so that a SIGCHLD still pending meets the empty handler and not the
        // caller's.
        sigprocmask(SIG_SETMASK, &Previous, nullptr);
        sigaction(SIGCHLD, &OldChild, nullptr);
    }
};

// --- Jobs ------------------------------------------------------------------------

struct Job {
    std::string Spectrum;  // as given
    std::string Absolute;  // as the summary shows it
    fs::path Directory;
    bool Ok = false;
    // Set for failed jobs as well; it means no worker needs to be started any more. Ok tells
    // whether the result counts.
    bool Done = false;
    bool FromJournal = false;
    // A failed job can have rows too, and WriteResults takes them whatever Ok says.
    std::string Rows;  // its summary rows, each with its line end
};

// Kept in running_ under the worker's process id, which is also its process group id, so the
// negated key addresses the whole group. A filled Killed also marks that the kill has been sent.
struct Running {
    int Index = 0;
    double Deadline = 0;  // 0: none
    std::string Killed;   // why the runner killed it
};

class Runner {
public:
    Runner(const JobOptions& options) : options_(options) {}
    int Run();

private:
    int Prepare();
    int CannotWrite(const std::string& problem) const;
    void Start(int i);
    [[noreturn]] void Work(int i, double forkedAt);
    void Reap();
    void Finish(int i, int status, const std::string& killed);
    void KillOverdue();
    double NextWait() const;
    void Stop(int signal);
    bool WriteResults();

    // Only a reference: the options must outlive the runner, as they do in RunJobs.
    const JobOptions& options_;
    std::string batch_;
    std::vector<Job> jobs_;
    std::map<pid_t, Running> running_;
    sigset_t mask_{};  // the signal mask workers start with
    int journal_ = -1;
    int timings_ = -1;
    // next_ is the first job not yet looked at. done_ counts every settled job, including the
    // failed_ and resumed_ ones, and ends the run when it reaches the number of jobs.
    int next_ = 0, done_ = 0, failed_ = 0, resumed_ = 0;
    double lastSync_ = 0;
    std::string failures_;  // failed.txt
};

// A run that cannot write its own files (a full disk, a read-only folder)
// has failed; it is no usage error.
int Runner::CannotWrite(const std::string& problem) const {
    std::fprintf(stderr, "kiv-batch: %s; NO summary written to %s\n", problem.c_str(), options_.Summary.c_str());
    return 1;
}

// Answers 0 when the run can start, else its exit status: 2 for a wrong
// call, 1 when the runner's own files cannot be written.
int Runner::Prepare() {
    std::error_code ec;
    // A summary of an earlier run must not pass for this one's, whatever
    // stops this one.
    fs::remove(options_.Summary, ec);
    batch_ = fs::absolute(options_.BatchFile, ec).string();
    if (!fs::is_regular_file(batch_)) {
        std::fprintf(stderr, "kiv-batch: cannot read the batch file '%s'\n", options_.BatchFile.c_str());
        return 2;
    }
    const int count = static_cast<int>(options_.Spectra.size());
    jobs_.resize(static_cast<size_t>(count));
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        Job& job = jobs_[static_cast<size_t>(i)];
        job.Spectrum = options_.Spectra[static_cast<size_t>(i)];
        // The name the summary shows: absolute, without "." and "..".
        job.Absolute = fs::weakly_canonical(fs::absolute(job.Spectrum, ec), ec).string();
        // weakly_canonical answers an empty path on an error; the plain absolute path then stands
        // in, so that the job and the run's identity still have a name.
        if (job.Absolute.empty()) job.Absolute = fs::absolute(job.Spectrum, ec).string();
        job.Directory = fs::path(options_.JobRoot) / JobDirectoryName(i + 1, count, job.Spectrum);
        names.push_back(job.Absolute);
    }
    fs::create_directories(options_.JobRoot, ec);
    if (!fs::is_directory(options_.JobRoot))
        return CannotWrite("Cannot create " + options_.JobRoot + ": " + (ec ? ec.message() : "not a folder"));

    // Built from the absolute names, so the same relative arguments given in another folder count
    // as another run.
    const std::string identity = RunIdentity(options_, names);
    const fs::path journal = fs::path(options_.JobRoot) / "journal";
    std::string kept = identity + "\n";
    if (options_.Resume) {
        std::map<int, std::string> finished;
        if (!ReadJournal(journal, identity, count, finished)) {
            std::fprintf(stderr,
                         "kiv-batch: %s belongs to a run with another batch file, other spectra or other "
                         "regions; run without --resume to start again\n",
                         journal.c_str());
            return 2;
        }
        for (auto& [index, rows] : finished) {
            // Journal indices start at 1, jobs_ at 0. ReadJournal has already limited them to 1 up
            // to count.
            Job& job = jobs_[static_cast<size_t>(index - 1)];
            job.Done = job.Ok = job.FromJournal = true;
            job.Rows = rows;
            kept += JournalRecord(index, rows);
            ++resumed_;
        }
    }
    // Written whole first: a record cut short by the stop goes.
    if (const kiv::Status written = kiv::WriteTextWhole(journal.string(), kept); !written)
        return CannotWrite(written.error());
    // Opened after the rewrite above, so that new records follow the kept ones. Only the parent
    // appends; workers close their copy.
    if ((journal_ = open(journal.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)) < 0)
        return CannotWrite("Cannot write " + journal.string() + ": " + std::strerror(errno));
    if (!options_.Timings.empty()) {
        // Workers inherit this descriptor through the fork and add to one common file. It is
        // emptied at each run, so a resumed run lists only the spectra it evaluates itself.
        timings_ = open(options_.Timings.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
        if (timings_ < 0) return CannotWrite("Cannot write " + options_.Timings + ": " + std::strerror(errno));
        const char* header = "index\tregion\tstart\tload\tmodel\tfit\toutput\n";
        if (write(timings_, header, std::strlen(header)) < 0)
            return CannotWrite("Cannot write " + options_.Timings + ": " + std::strerror(errno));
    }
    // When the journal covers every spectrum, the loop in Run has nothing to do and the summary is
    // written straight away.
    done_ = resumed_;
    return 0;
}

void Runner::Start(int i) {
    // Text still in the buffers would be copied by the fork and written twice, once by each
    // process.
    std::fflush(stdout);
    std::fflush(stderr);
    const double now = MonotonicSeconds();
    const pid_t pid = fork();
    // Work does not return, so everything below runs in the parent only.
    if (pid == 0) Work(i, now);
    if (pid < 0) {
        // A failed fork settles the job like any other failure, and the run goes on with the next.
        // The -1 tells Finish that there is no wait status to decode.
        Finish(i, -1, std::string("cannot start a worker: ") + std::strerror(errno));
        return;
    }
    setpgid(pid, pid);  // also here, so that a kill right away reaches the group
    Running r;
    r.Index = i;
    if (options_.TimeoutSeconds > 0) r.Deadline = now + options_.TimeoutSeconds;
    running_[pid] = r;
}

// The forked worker: its own process group (so that a time limit ends its
// region workers too), its own folder and pages, then the evaluation.
void Runner::Work(int i, double forkedAt) {
    const Job& job = jobs_[static_cast<size_t>(i)];
    setpgid(0, 0);
    // The fork copies the parent's handler and blocked mask. The default actions come back before
    // the mask is opened, so that a signal sent to the worker ends it.
    signal(SIGCHLD, SIG_DFL);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
    sigprocmask(SIG_SETMASK, &mask_, nullptr);
    close(journal_);
    std::error_code ec;
    fs::create_directories(job.Directory, ec);
    if (chdir(job.Directory.c_str()) != 0) {
        std::fprintf(stderr, "kiv-batch: cannot create %s\n", job.Directory.c_str());
        // _exit, because a normal exit would run the exit handlers and flush the buffers copied
        // from the parent.
        _exit(126);
    }
    // The folder may be left from an earlier run. Its old table would otherwise be read by Finish
    // as the work of this worker, even if this one crashed.
    unlink("summary.csv");
    int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int none = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || none < 0) _exit(126);
    // Standard input becomes empty, so that workers do not compete for the parent's terminal or
    // pipe.
    dup2(none, 0);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    close(none);
    WorkerTask task;
    task.BatchFile = batch_;
    task.Spectrum = job.Absolute;
    task.Regions = options_.Regions;
    task.Index = i + 1;
    task.TimingsFd = timings_;
    task.ForkedAt = forkedAt;
    const int status = EvaluateSpectrum(task);
    // _exit flushes nothing, so both the C++ and the C streams have to be emptied by hand first.
    std::cout.flush();
    std::fflush(nullptr);
    _exit(status);
}

// Settles one job, once, whether it ended, was killed or never started. The status is the raw one
// from waitpid, or -1 without a worker; killed holds the runner's own reason and overrides the
// status.
void Runner::Finish(int i, int status, const std::string& killed) {
    Job& job = jobs_[static_cast<size_t>(i)];
    job.Done = true;
    ++done_;
    const int count = static_cast<int>(jobs_.size());
    job.Ok = killed.empty() && status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Rows of a file of several regions come also from the regions that ran
    // cleanly when another failed.
    std::vector<std::string> rows;
    if (killed.empty() && status >= 0) ReadSummary((job.Directory / "summary.csv").string(), rows);
    for (const std::string& r : rows) job.Rows += r + "\n";
    if (job.Ok && rows.empty()) {
        job.Ok = false;  // a worker that says nothing of its peaks did not finish its work
    }
    if (job.Ok) {
        // Only clean jobs enter the journal, so a resumed run tries the failed ones again. A
        // failed write costs just that ability: the rows are already in memory for the summary.
        const std::string record = JournalRecord(i + 1, job.Rows);
        if (write(journal_, record.data(), record.size()) != static_cast<ssize_t>(record.size()))
            std::fprintf(stderr, "kiv-batch: cannot add to %s/journal: %s\n", options_.JobRoot.c_str(),
                         std::strerror(errno));
        const double now = MonotonicSeconds();
        // Syncing after every short job would slow the run, so it happens at most about once a
        // second. Records in between survive the death of the process but may be lost with the
        // machine.
        if (now - lastSync_ > 1.0) {
            fdatasync(journal_);
            lastSync_ = now;
        }
        std::fprintf(stderr, "kiv-batch: [%d/%d] ok      %s (%s)\n", done_, count, job.Spectrum.c_str(),
                     Plural(static_cast<long>(rows.size()), "peak", "peaks").c_str());
        if (options_.SummaryOnly) {
            std::error_code ec;
            // The folder can go only now, with its rows read and the journal record attempted; a
            // failed job returns further down and keeps its messages.
            fs::remove_all(job.Directory, ec);
        }
        return;
    }
    ++failed_;
    const fs::path errors = job.Directory / "err.txt";
    std::string why = !killed.empty() ? killed : status < 0 ? "could not start" : Describe(status);
    std::vector<std::string> reasons = Reasons(errors);
    // An exit status of 0 gets here only when the table was missing or empty, and "exit status 0"
    // would explain nothing.
    if (killed.empty() && status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        why = "no peak rows";
    std::fprintf(stderr, "kiv-batch: [%d/%d] FAILED  %s: %s; see %s\n", done_, count, job.Spectrum.c_str(),
                 why.c_str(), errors.c_str());
    for (const std::string& r : reasons) std::fprintf(stderr, "    %s\n", r.c_str());
    failures_ += CsvField(job.Absolute) + "," + CsvField(why) + "," + CsvField(errors.string()) + "\n";
    if (!killed.empty()) {
        // The worker had no chance to say it.
        std::ofstream(errors, std::ios::app) << "kiv-batch: " << killed << "\n";
    }
}

// Loops until no ended worker is left, because several exits can merge into one pending SIGCHLD.
// waitpid gives 0 while the others still run and -1 when there are no children.
void Runner::Reap() {
    for (;;) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid <= 0) return;
        auto it = running_.find(pid);
        if (it == running_.end()) continue;
        // Copied, because the erase below destroys the entry while Finish still needs its index
        // and reason.
        const Running r = it->second;
        running_.erase(it);
        kill(-pid, SIGKILL);  // region workers left behind by a crash
        Finish(r.Index, status, r.Killed);
    }
}

// Only sends the kill and notes why. The entry stays in running_ until Reap collects the process
// and hands the reason to Finish.
void Runner::KillOverdue() {
    const double now = MonotonicSeconds();
    for (auto& [pid, r] : running_)
        if (r.Deadline > 0 && now >= r.Deadline && r.Killed.empty()) {
            char text[96];
            std::snprintf(text, sizeof text, "took longer than the time limit of %g s and was stopped",
                          options_.TimeoutSeconds);
            r.Killed = text;
            kill(-pid, SIGKILL);
        }
}

// Seconds until the nearest deadline, between 0 and 1: with 0.3 s left it answers 0.3, with none
// near it answers 1. Workers already killed are left out, since their past deadline would give 0
// and make the loop spin until they are reaped.
double Runner::NextWait() const {
    double wait = 1.0;
    const double now = MonotonicSeconds();
    for (const auto& [pid, r] : running_)
        if (r.Deadline > 0 && r.Killed.empty()) wait = std::min(wait, std::max(0.0, r.Deadline - now));
    return wait;
}

// Kills every group, then waits for each worker so that none outlives the runner. These exits do
// not pass through Finish, so they are not in the journal and a resumed run evaluates those
// spectra again.
void Runner::Stop(int signal) {
    for (const auto& [pid, r] : running_) kill(-pid, SIGKILL);
    while (!running_.empty()) {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        // Without children left, waitpid would fail forever; an interrupted wait is simply
        // repeated.
        if (pid < 0 && errno != EINTR) break;
        running_.erase(pid);
    }
    const int count = static_cast<int>(jobs_.size());
    std::fprintf(stderr,
                 "kiv-batch: stopped by %s after %d of %d spectra (%d failed); no summary written; "
                 "kiv-batch --resume with the same arguments goes on from there\n",
                 signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP", done_, count, failed_);
}

bool Runner::WriteResults() {
    // One table, in the order the spectra were given.
    std::string text = SummaryHeader() + "\n";
    for (const Job& job : jobs_) text += job.Rows;
    const kiv::Status summary = kiv::WriteTextWhole(options_.Summary, text);
    bool written = summary.ok();
    if (!written) std::fprintf(stderr, "kiv-batch: %s\n", summary.error().c_str());
    const std::string failed = (fs::path(options_.JobRoot) / "failed.txt").string();
    std::error_code ec;
    // A list left by an earlier run in the same folder would contradict a run without failures.
    if (failed_ == 0)
        fs::remove(failed, ec);
    else if (const kiv::Status list = kiv::WriteTextWhole(failed, "file,reason,messages\n" + failures_); !list) {
        std::fprintf(stderr, "kiv-batch: %s\n", list.error().c_str());
        written = false;
    }
    return written;
}

int Runner::Run() {
    // Comes before the guard, so a run that cannot start leaves the signal state untouched.
    if (const int status = Prepare()) return status;
    SignalGuard guard;
    mask_ = guard.Previous;
    const int count = static_cast<int>(jobs_.size());
    // With a width of 0 no worker would start and the loop would never end.
    const int width = std::max(1, options_.Jobs);
    int stoppedBy = 0;
    while (done_ < count) {
        while (next_ < count && static_cast<int>(running_.size()) < width) {
            const int i = next_++;
            if (!jobs_[static_cast<size_t>(i)].Done) Start(i);
        }
        // Happens when the last jobs came from the journal or could not be started. Nothing would
        // wake the wait, and the loop condition decides whether to go on.
        if (running_.empty()) continue;
        const double wait = NextWait();
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(wait);
        // The fraction goes into nanoseconds: a wait of 0.25 gives 0 s and 250000000 ns.
        ts.tv_nsec = static_cast<long>((wait - static_cast<double>(ts.tv_sec)) * 1e9);
        siginfo_t info{};
        // Also returns when the time is up, with -1, or on SIGCHLD. Both lead to the same two
        // calls below, which look at the actual state and need not know what woke them.
        const int got = sigtimedwait(&guard.Watched, &info, &ts);
        if (got == SIGINT || got == SIGTERM || got == SIGHUP) {
            stoppedBy = got;
            break;
        }
        KillOverdue();
        Reap();
    }
    if (journal_ >= 0) {
        fdatasync(journal_);
        close(journal_);
    }
    if (timings_ >= 0) close(timings_);
    if (stoppedBy) {
        Stop(stoppedBy);
        std::fflush(nullptr);
        // End by the same signal, so that a calling script sees it.
        signal(stoppedBy, SIG_DFL);
        sigprocmask(SIG_SETMASK, &guard.Previous, nullptr);
        raise(stoppedBy);
        // Reached only if the signal did not end the process, for instance because the caller had
        // it blocked. SIGINT, number 2, then gives 130, the shell's convention.
        return 128 + stoppedBy;
    }
    const bool written = WriteResults();
    std::string resumed = resumed_ > 0 ? " (" + std::to_string(resumed_) + " by an earlier run)" : "";
    std::string where = failed_ > 0 ? "; their messages: " + options_.JobRoot + "/failed.txt"
                                    : "; results in " + options_.JobRoot + "/";
    std::fprintf(stderr, "kiv-batch: %d of %d spectra evaluated%s, %d failed%s, %s %s\n", count - failed_, count,
                 resumed.c_str(), failed_, where.c_str(), written ? "summary in" : "NO summary written to",
                 options_.Summary.c_str());
    return failed_ == 0 && written ? 0 : 1;
}

}  // namespace

bool RegionMatches(const std::string& region, const std::string& asked) {
    auto normal = [](const std::string& text) {
        std::string out;
        for (char ch : text) {
            if (std::isspace(static_cast<unsigned char>(ch))) {
                // Blanks at the start are dropped because out is still empty, a run becomes one
                // space, and a last one is popped below: " C \t1S " becomes "c 1s".
                if (!out.empty() && out.back() != ' ') out += ' ';
            } else {
                out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            }
        }
        if (!out.empty() && out.back() == ' ') out.pop_back();
        return out;
    };
    return normal(region) == normal(asked);
}

std::vector<SummaryRow> SummaryRows(kiv::Session& session) {
    std::vector<SummaryRow> rows;
    for (kiv::CommandFrame* f : session.Frames())
        if (auto* frame = dynamic_cast<kiv::SpectrumFrameModel*>(f)) {
            std::vector<SummaryRow> more = SummaryRows(*frame);
            rows.insert(rows.end(), more.begin(), more.end());
        }
    return rows;
}

void WarnOfDoubts(kiv::SpectrumFrameModel& frame, const std::string& spectrum) {
    for (const std::string& d : kiv::FitDoubtLines(frame))
        std::fprintf(stderr, "kiv-batch: warning: %s: %s\n", spectrum.c_str(), d.c_str());
}

void WarnOfDoubts(kiv::Session& session) {
    for (kiv::CommandFrame* f : session.Frames())
        if (auto* frame = dynamic_cast<kiv::SpectrumFrameModel*>(f)) WarnOfDoubts(*frame, frame->Name());
}

bool WriteSummary(const std::string& path, const std::vector<SummaryRow>& rows) {
    std::string text = SummaryHeader() + "\n";
    for (const SummaryRow& r : rows) text += SummaryLine(r) + "\n";
    return kiv::WriteTextWhole(path, text).ok();
}

// Pads the index to the width of count, so that folders list in the order given: spectrum 7 of 120
// called "C 1s.vms" gets "007-C_1s.vms". The number also keeps apart files of the same name from
// different folders.
std::string JobDirectoryName(int index, int count, const std::string& spectrum) {
    const int digits = static_cast<int>(std::to_string(count).size());
    std::string number = std::to_string(index);
    if (static_cast<int>(number.size()) < digits) number.insert(0, digits - number.size(), '0');
    return number + "-" + SafeName(spectrum);
}

int RunJobs(const JobOptions& options) {
    Runner runner(options);
    return runner.Run();
}

int MergeSummaries(const std::string& output, const std::vector<std::string>& given) {
    // "-": the names of further tables from standard input, one a line (for
    // more tables than a command line holds).
    std::vector<std::string> inputs;
    // Names from standard input take the place of the "-" among the arguments, so the row order
    // follows. A second "-" finds the input used up and adds nothing.
    for (const std::string& path : given) {
        if (path != "-") {
            inputs.push_back(path);
            continue;
        }
        std::string line;
        while (std::getline(std::cin, line)) {
            line = ChopLineEnd(line);
            if (!line.empty()) inputs.push_back(line);
        }
    }
    std::string text = SummaryHeader() + "\n";
    // Every table is read before the output is written, so the output may itself be one of the
    // inputs.
    for (const std::string& path : inputs) {
        std::vector<std::string> rows;
        if (!ReadSummary(path, rows)) {
            std::fprintf(stderr, "kiv-batch: %s is missing or not a summary table\n", path.c_str());
            return 1;
        }
        for (const std::string& r : rows) text += r + "\n";
    }
    if (const kiv::Status written = kiv::WriteTextWhole(output, text); !written) {
        std::fprintf(stderr, "kiv-batch: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}

}  // namespace kivcli
