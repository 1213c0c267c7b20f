#pragma once
// One batch file over many spectra: every spectrum is evaluated by a worker
// process (kiv-batch itself) in a working directory of its own, so that
// result files never collide and one failing spectrum cannot take the others
// down. The peaks of every evaluated model are collected in one CSV table.
#include <string>
#include <vector>

namespace kiv {
class Session;
}

namespace kivcli {

// One row of the summary: a peak of the current dataset of one spectrum.
struct SummaryRow {
    std::string File;
    int Dataset = 1;  // counted from 1
    std::string Label;
    double Area = 0, AreaUncertainty = 0;
    double Position = 0, PositionUncertainty = 0;
    double Width = 0, WidthUncertainty = 0;
    double ChiSquare = 0;  // of the whole dataset, the same on each of its rows
    std::string Quant = ",,,";  // assignment and at.% columns (kiv::QuantSummaryFields)
};

// The header line and one row as CSV (quoted where needed, numbers in the
// C locale with full precision), without the line end.
std::string SummaryHeader();
std::string SummaryLine(const SummaryRow& row);
// Quotes a CSV field when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

// The peaks of every spectrum frame open in the session, read from the
// evaluated models. Uncertainties are the parameters' steps, which a fit
// replaces by the estimated uncertainties; fixed parameters have none, linked
// ones report their master's.
std::vector<SummaryRow> SummaryRows(kiv::Session& session);

// Writes header and rows to path (replacing it); false when it cannot.
bool WriteSummary(const std::string& path, const std::vector<SummaryRow>& rows);

struct JobOptions {
    std::string Program;     // this executable, started once per spectrum
    std::string BatchFile;
    std::vector<std::string> Spectra;
    int Jobs = 1;            // worker processes at a time
    std::string JobRoot = "kiv-jobs";
    std::string Summary = "summary.csv";
};

// Runs every spectrum, at most Jobs at a time, each in JobRoot/<n>-<name>/
// with its standard output and error in out.txt and err.txt there; progress
// goes to standard error. Writes Summary from the spectra that succeeded.
// Answers the exit status: 0 when every spectrum ran cleanly, else 1.
int RunJobs(const JobOptions& options);

// Concatenates summary tables (the header once); rows keep their order.
// An input "-" stands for the names read from standard input, one a line.
// A missing input or one with a foreign header is an error (status 1,
// nothing written).
int MergeSummaries(const std::string& output, const std::vector<std::string>& inputs);

// The working directory name of spectrum `index` (from 1) of `count`.
std::string JobDirectoryName(int index, int count, const std::string& spectrum);

}  // namespace kivcli
