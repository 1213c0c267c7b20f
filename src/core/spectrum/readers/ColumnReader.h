#pragma once
// Plain columns: header lines, then lines of the same number of numbers.
// One column is the count alone (energies are the channel numbers); with
// two or more the first is the energy and the second the count.
//
// Header lines are the lines before the first data line: the first line of
// numbers followed by another with as many. After it every line must hold
// that many numbers (blank lines and "#" lines are skipped); anything else
// refuses the file with the line and the token, so no data turns into
// header and no value is guessed.
//
// Third column: the counts' uncertainty when the column labels (the last
// header line, one label per column) name it error, sigma, uncertainty, sd
// or std; without labels, when every value is plausible as one (above 0, at
// most three times the square root of the count, and not running steadily
// up or down like an energy or an index). Other columns are ignored and
// listed in the comments.
//
// Energies that jump back start a new sweep: sweeps over the same energies
// become datasets, sweeps of different lengths further spectra.
// A header line containing "binding" marks binding energies, one containing
// "kinetic" kinetic energies; otherwise descending energies are taken for
// binding energies when the spectrum is set up.
#include <vector>

#include "spectrum/Spectrum1Dim.h"

namespace kiv {

class ColumnReader : public Spectrum1Dim {
public:
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;

    int32_t HeaderLines = 0;
    int32_t Columns = 1;

private:
    struct Sweep {
        int64_t FirstRow = 0, Rows = 0;
    };
    void ChooseUncertaintyColumn();
    void FindSweeps();
    void Fill(Spectrum1Dim& target, const Sweep& sweep, int dataset) const;

    std::vector<std::string> header_;
    std::vector<double> values_;  // row after row, Columns per row
    std::vector<Sweep> sweeps_;
    bool sweepsAreDatasets_ = true;
    bool thirdIsUncertainty_ = false;
};

}  // namespace kiv
