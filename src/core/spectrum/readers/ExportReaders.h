#pragma once
// Text exports of analysis programs that hold several regions, each a table
// of numbers after header lines of its own. Each region becomes a spectrum:
// the first is the reader itself, the others its further spectra; every
// spectrum's region is named after the file's region.
//
// SPECS xy (SpecsLab2 and SpecsLab Prodigy): "#" comment lines give the
// region ("# Region:"), the energy axis ("# values in binding energy" or
// "... kinetic energy", or the export setting "Kinetic Energy Axis"), the
// excitation energy and the column labels ("# ColumnLabels: energy
// counts/s transmission"). Columns: energy, counts (per second when the
// label or the "Counts Per Second" setting says so), then transmission or an
// error bar: a column labelled error is the uncertainty, others are not read
// (listed in the comments). Curves of one region ("# Cycle: n, Curve: k"
// or separate scans) over the same energies become datasets.
//
// Tab-separated text export of VAMAS files (CasaXPS): a region starts with
// its title line ("Cycle 3:Ni:Survey"), a line with "Characteristic
// Energy" and the excitation energy, optional rows of the fitted components
// (Name, Position, FWHM, Area, Lineshape) and a line of column labels
// ("K.E.  Counts  B.E.  CPS" and, in report tables, one column per
// component, background and envelope). The binding-energy column ("B.E.")
// is the energy when there is one, else the kinetic one ("K.E."); the count
// is "Counts", else "CPS"; the other columns are not read (listed).
#include <string>
#include <vector>

#include "spectrum/Spectrum1Dim.h"

namespace kiv {

// One region of an export, as read.
struct ExportTable {
    std::string Name;
    std::vector<std::string> Comments;
    bool Binding = false;
    bool ScaleKnown = false;
    double Excitation = -1.0;
    std::string CountUnit = "counts";
    std::vector<double> Energies;
    std::vector<std::vector<double>> Counts;         // per dataset
    std::vector<std::vector<double>> Uncertainties;  // per dataset, or empty
};

class TableExportReader : public Spectrum1Dim {
public:
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;

protected:
    // Reads the file into tables; false without ReadError when the file is
    // not of this format, with ReadError when it is but cannot be read.
    // With headOnly, text is the file's first bytes and only the format is
    // checked.
    virtual bool Parse(const std::string& text, std::vector<ExportTable>& tables, bool headOnly) = 0;

private:
    std::vector<ExportTable> tables_;
};

class SpecsXyReader : public TableExportReader {
protected:
    bool Parse(const std::string& text, std::vector<ExportTable>& tables, bool headOnly) override;
};

class VamasTextExportReader : public TableExportReader {
protected:
    bool Parse(const std::string& text, std::vector<ExportTable>& tables, bool headOnly) override;
};

}  // namespace kiv
