// kiv.evaluate: the runner of kiv-batch --jobs, with its folders in a
// temporary one that goes afterwards unless the caller keeps them, and the
// summary table answered as rows instead of (or besides) a file.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <pybind11/stl.h>

#include "Bindings.h"
#include "Jobs.h"
#include "commands/spectrum/ResultFiles.h"

namespace fs = std::filesystem;

namespace kivpy {

namespace {

// A folder of our own that is removed however the call ends.
struct ScratchFolder {
    fs::path Path;
    ScratchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kiv-evaluate-XXXXXX";
        if (char* made = mkdtemp(pattern.data())) Path = made;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!Path.empty()) fs::remove_all(Path, ec);
    }
};

std::string ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records of a CSV text: fields split at commas, quotes ("" inside) undone,
// a quoted field may hold commas and line ends.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text) {
    std::vector<std::vector<std::string>> records;
    std::vector<std::string> record;
    std::string field;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                field += ch;
            }
            continue;
        }
        if (ch == '"') {
            quoted = any = true;
        } else if (ch == ',') {
            record.push_back(field);
            field.clear();
            any = true;
        } else if (ch == '\n' || ch == '\r') {
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !field.empty()) {
                record.push_back(field);
                records.push_back(record);
            }
            record.clear();
            field.clear();
            any = false;
        } else {
            field += ch;
            any = true;
        }
    }
    if (any || !field.empty()) {
        record.push_back(field);
        records.push_back(record);
    }
    return records;
}

// A summary column's value: text for the names, a whole number for the
// dataset, a real for the rest (None where the table leaves it empty).
py::object Value(const std::string& column, const std::string& field) {
    if (column == "file" || column == "region" || column == "label" || column == "assignment") return py::str(field);
    if (field.empty()) return py::none();
    char* end = nullptr;
    if (column == "dataset") {
        const long n = std::strtol(field.c_str(), &end, 10);
        if (*end == '\0') return py::int_(n);
    }
    const double v = std::strtod(field.c_str(), &end);
    if (*end == '\0') return py::float_(v);
    return py::str(field);
}

py::list Rows(const std::string& text) {
    const auto records = CsvRecords(text);
    py::list rows;
    if (records.empty()) return rows;
    const std::vector<std::string>& header = records[0];
    for (size_t r = 1; r < records.size(); ++r) {
        py::dict row;
        for (size_t k = 0; k < header.size(); ++k)
            row[py::str(header[k])] = Value(header[k], k < records[r].size() ? records[r][k] : std::string());
        rows.append(row);
    }
    return rows;
}

// Each failed spectrum as a warning, with the reasons its worker gave.
void WarnFailures(const fs::path& jobRoot) {
    const std::string text = ReadWhole(jobRoot / "failed.txt");
    const auto records = CsvRecords(text);
    py::object warn = py::module_::import("warnings").attr("warn");
    for (size_t r = 1; r < records.size(); ++r) {
        const auto& f = records[r];
        if (f.size() < 3) continue;
        std::string message = "kiv.evaluate: " + f[0] + " failed: " + f[1];
        std::istringstream errors(ReadWhole(f[2]));
        std::string line;
        while (std::getline(errors, line))
            if (line.rfind("kiv-batch: ", 0) == 0) message += "; " + line.substr(11);
        warn(message, py::module_::import("builtins").attr("RuntimeWarning"), 2);
    }
}

}  // namespace

py::list Evaluate(const py::object& model, const std::vector<std::string>& files, int jobs,
                  const std::vector<std::string>& regions, double timeout, const py::object& summary,
                  const py::object& keep) {
    if (jobs < 1 || jobs > 1024) throw py::value_error("jobs must be from 1 to 1024");
    if (!(timeout >= 0 && timeout <= 1e7)) throw py::value_error("timeout must be from 0 (no limit) to 10000000 seconds");
    ScratchFolder scratch;
    if (scratch.Path.empty()) throw std::runtime_error("cannot create a temporary folder");
    kivcli::JobOptions options;
    // A model given as its lines is written to a batch file first.
    if (py::isinstance<py::list>(model) || py::isinstance<py::tuple>(model)) {
        std::string lines;
        for (const py::handle line : model) lines += py::cast<std::string>(line) + "\n";
        options.BatchFile = (scratch.Path / "model.lrn").string();
        if (!kiv::WriteTextWhole(options.BatchFile, lines))
            throw py::value_error("cannot write the model to " + options.BatchFile);
    } else {
        options.BatchFile = py::cast<std::string>(py::module_::import("os").attr("fspath")(model));
        if (!fs::is_regular_file(options.BatchFile))
            throw py::value_error("no batch file '" + options.BatchFile + "'");
    }
    py::list rows;
    if (files.empty()) return rows;
    options.Spectra = files;
    options.Regions = regions;
    options.Jobs = jobs;
    options.TimeoutSeconds = timeout;
    options.JobRoot = keep.is_none() ? (scratch.Path / "kiv-jobs").string()
                                     : py::cast<std::string>(py::module_::import("os").attr("fspath")(keep));
    options.Summary = summary.is_none() ? (scratch.Path / "summary.csv").string()
                                        : py::cast<std::string>(py::module_::import("os").attr("fspath")(summary));
    int status = 0;
    {
        py::gil_scoped_release unlocked;
        status = kivcli::RunJobs(options);
    }
    // Stopped by Ctrl-C (the runner ended its workers): Python's handler
    // has seen the signal too.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    if (status >= 128) throw BatchFailure{"kiv.evaluate was stopped by a signal; no rows"};
    if (status == 2) throw BatchFailure{"kiv.evaluate could not start; see the messages above"};
    rows = Rows(ReadWhole(options.Summary));
    if (status != 0) WarnFailures(options.JobRoot);
    return rows;
}

}  // namespace kivpy
