#include "Jobs.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "app/Session.h"
#include "commands/ResultFiles.h"
#include "commands/SpectrumFrameModel.h"
#include "components/Component1Dim.h"
#include "components/kinds/Peak.h"
#include "components/ComponentTree.h"
#include "spectrum/Spectrum1Dim.h"

namespace fs = std::filesystem;

namespace kivcli {

namespace {

std::string Number(double v) {
    if (!std::isfinite(v)) return std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) return "nan";
    return std::string(buffer, end);
}

// The uncertainty a parameter carries after a fit: its step, or its master's
// for a linked one (scaled by the factor of a multiplying link).
double Uncertainty(const kiv::Parameter& p) {
    const kiv::Parameter* q = &p;
    double scale = 1.0;
    if (p.IsLinked()) {
        q = p.MasterParameter();
        if (!q) return 0.0;
        if (p.LinkMode == kiv::LinkMultiply) scale = std::fabs(p.Value);
    }
    if (q->IsFixed()) return 0.0;
    return scale * std::fabs(static_cast<double>(q->Step));
}

std::string ChopLineEnd(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
}

// Reads a summary table: false when missing or not one of ours.
bool ReadSummary(const std::string& path, std::vector<std::string>& rows) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    if (!std::getline(in, line) || ChopLineEnd(line) != SummaryHeader()) return false;
    while (std::getline(in, line)) {
        line = ChopLineEnd(line);
        if (!line.empty()) rows.push_back(line);
    }
    return true;
}

std::string SafeName(const std::string& spectrum) {
    std::string name = fs::path(spectrum).filename().string();
    for (char& ch : name)
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == '_')) ch = '_';
    if (name.empty() || name == "." || name == "..") name = "spectrum";
    return name;
}

std::string Describe(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("killed by signal ") + std::to_string(WTERMSIG(status));
    return "ended abnormally";
}

// The reasons a worker gave on its standard error ("kiv-batch: ..." lines).
void EchoReasons(const fs::path& errors) {
    std::ifstream in(errors);
    std::string line;
    int shown = 0;
    while (std::getline(in, line) && shown < 6) {
        if (line.rfind("kiv-batch:", 0) != 0 || line.find("did not run cleanly") != std::string::npos) continue;
        std::fprintf(stderr, "    %s\n", line.c_str());
        ++shown;
    }
}

struct Job {
    std::string Spectrum;  // as given
    fs::path Directory;
    int Status = -1;
    bool Ok = false;
    std::vector<std::string> Rows;  // its summary rows, read when it ended well
};

pid_t StartWorker(const JobOptions& options, const Job& job, const std::string& batch,
                  const std::string& spectrum) {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t pid = fork();
    if (pid != 0) return pid;  // parent, or -1
    // Worker: its own directory, its pages in files there.
    if (chdir(job.Directory.c_str()) != 0) _exit(126);
    int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int none = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || none < 0) _exit(126);
    dup2(none, 0);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<std::string> args{options.Program, "--summary", "summary.csv", "--", batch, spectrum};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(options.Program.c_str(), argv.data());
    std::fprintf(stderr, "kiv-batch: cannot start %s: %s\n", options.Program.c_str(), std::strerror(errno));
    _exit(127);
}

}  // namespace

std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char ch : text) {
        if (ch == '"') quoted += '"';
        quoted += ch;
    }
    return quoted + "\"";
}

std::string SummaryHeader() {
    return "file,dataset,label,area,area_uncertainty,position,position_uncertainty,width,width_uncertainty,"
           "chi_square";
}

std::string SummaryLine(const SummaryRow& r) {
    return CsvField(r.File) + "," + std::to_string(r.Dataset) + "," + CsvField(r.Label) + "," + Number(r.Area) +
           "," + Number(r.AreaUncertainty) + "," + Number(r.Position) + "," + Number(r.PositionUncertainty) + "," +
           Number(r.Width) + "," + Number(r.WidthUncertainty) + "," + Number(r.ChiSquare);
}

std::vector<SummaryRow> SummaryRows(kiv::Session& session) {
    std::vector<SummaryRow> rows;
    for (kiv::CommandFrame* f : session.Frames()) {
        auto* frame = dynamic_cast<kiv::SpectrumFrameModel*>(f);
        if (!frame || !frame->Data()) continue;
        kiv::Spectrum1Dim& s = *frame->Data();
        auto& list = s.CurrentComponents();
        if (list.empty()) continue;
        kiv::UpdateComponentFits(s);
        const double chiSquare = list[0]->GetChiSquare();
        // The peaks the peak table lists.
        for (const kiv::TabledPeak& peak : kiv::TabledPeaks(s)) {
            kiv::Peak* c = peak.Component;
            if (c->Count() < 3) continue;
            SummaryRow r;
            r.File = frame->Name();
            r.Dataset = s.CurrentDataset + 1;
            r.Label = c->Label;
            r.Area = peak.Area;
            const kiv::Parameter& intensity = (*c)[1];
            if ((c->Terms & 0x2) == 0) {
                r.AreaUncertainty = Uncertainty(intensity);
            } else {
                // Area by integral of a height: the height's relative uncertainty.
                const double height = intensity.EffectiveValue(false);
                r.AreaUncertainty = height != 0 ? std::fabs(r.Area * Uncertainty(intensity) / height) : 0.0;
            }
            r.Position = (*c)[0].EffectiveValue(false);
            r.PositionUncertainty = Uncertainty((*c)[0]);
            r.Width = (*c)[2].EffectiveValue(false);
            r.WidthUncertainty = Uncertainty((*c)[2]);
            r.ChiSquare = chiSquare;
            rows.push_back(r);
        }
    }
    return rows;
}

bool WriteSummary(const std::string& path, const std::vector<SummaryRow>& rows) {
    std::string text = SummaryHeader() + "\n";
    for (const SummaryRow& r : rows) text += SummaryLine(r) + "\n";
    return kiv::WriteTextWhole(path, text);
}

std::string JobDirectoryName(int index, int count, const std::string& spectrum) {
    const int digits = static_cast<int>(std::to_string(count).size());
    std::string number = std::to_string(index);
    if (static_cast<int>(number.size()) < digits) number.insert(0, digits - number.size(), '0');
    return number + "-" + SafeName(spectrum);
}

int RunJobs(const JobOptions& options) {
    std::error_code ec;
    const std::string batch = fs::absolute(options.BatchFile, ec).string();
    const int count = static_cast<int>(options.Spectra.size());
    std::vector<Job> jobs(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Job& job = jobs[static_cast<std::size_t>(i)];
        job.Spectrum = options.Spectra[static_cast<std::size_t>(i)];
        job.Directory = fs::path(options.JobRoot) / JobDirectoryName(i + 1, count, job.Spectrum);
    }

    std::map<pid_t, int> running;
    int next = 0, done = 0, failed = 0;
    const int width = std::max(1, options.Jobs);
    auto finish = [&](int i, int status, const std::string& why) {
        Job& job = jobs[static_cast<std::size_t>(i)];
        job.Status = status;
        job.Ok = why.empty() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        ++done;
        if (job.Ok) {
            ReadSummary((job.Directory / "summary.csv").string(), job.Rows);
            std::fprintf(stderr, "kiv-batch: [%d/%d] ok      %s (%zu peaks)\n", done, count, job.Spectrum.c_str(),
                         job.Rows.size());
        } else {
            ++failed;
            std::fprintf(stderr, "kiv-batch: [%d/%d] FAILED  %s: %s; see %s\n", done, count, job.Spectrum.c_str(),
                         why.empty() ? Describe(status).c_str() : why.c_str(),
                         (job.Directory / "err.txt").string().c_str());
            EchoReasons(job.Directory / "err.txt");
        }
    };

    while (done < count) {
        while (next < count && static_cast<int>(running.size()) < width) {
            const int i = next++;
            Job& job = jobs[static_cast<std::size_t>(i)];
            fs::create_directories(job.Directory, ec);
            fs::remove(job.Directory / "summary.csv", ec);
            if (!fs::is_directory(job.Directory)) {
                finish(i, 0, "cannot create " + job.Directory.string());
                continue;
            }
            // The name the summary shows: absolute, without "." and "..".
            std::string spectrum = fs::weakly_canonical(fs::absolute(job.Spectrum, ec), ec).string();
            if (spectrum.empty()) spectrum = fs::absolute(job.Spectrum, ec).string();
            pid_t pid = StartWorker(options, job, batch, spectrum);
            if (pid < 0) {
                finish(i, 0, std::string("cannot start a worker: ") + std::strerror(errno));
                continue;
            }
            running[pid] = i;
        }
        if (running.empty()) continue;
        int status = 0;
        pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            if (errno == EINTR) continue;
            break;  // no children left that we know of
        }
        auto it = running.find(pid);
        if (it == running.end()) continue;
        const int i = it->second;
        running.erase(it);
        finish(i, status, "");
    }

    // One table, in the order the spectra were given.
    std::string text = SummaryHeader() + "\n";
    for (const Job& job : jobs)
        for (const std::string& r : job.Rows) text += r + "\n";
    std::string problem;
    const bool written = kiv::WriteTextWhole(options.Summary, text, &problem);
    if (!written) std::fprintf(stderr, "kiv-batch: %s\n", problem.c_str());
    std::fprintf(stderr, "kiv-batch: %d of %d spectra evaluated, %d failed; results in %s/, %s %s\n",
                 count - failed, count, failed, options.JobRoot.c_str(),
                 written ? "summary in" : "NO summary written to", options.Summary.c_str());
    return failed == 0 && written ? 0 : 1;
}

int MergeSummaries(const std::string& output, const std::vector<std::string>& given) {
    // "-": the names of further tables from standard input, one a line (for
    // more tables than a command line holds).
    std::vector<std::string> inputs;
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
    for (const std::string& path : inputs) {
        std::vector<std::string> rows;
        if (!ReadSummary(path, rows)) {
            std::fprintf(stderr, "kiv-batch: %s is missing or not a summary table\n", path.c_str());
            return 1;
        }
        for (const std::string& r : rows) text += r + "\n";
    }
    std::string problem;
    if (!kiv::WriteTextWhole(output, text, &problem)) {
        std::fprintf(stderr, "kiv-batch: %s\n", problem.c_str());
        return 1;
    }
    return 0;
}

}  // namespace kivcli
