#pragma once
// The rows of summary.csv: one per peak of the peak report of a spectrum
// frame's current dataset, with the quantification's columns and the fit's
// doubts. kiv-batch only collects and writes them.
#include <string>
#include <vector>

#include "fit/PeakReport.h"

namespace kiv {

class SpectrumFrameModel;

// One row of the summary: a peak of the current dataset of one region of
// one spectrum file.
struct SummaryRow {
    std::string File;
    std::string Region;  // the region's name, empty when the file names none
    int Dataset = 1;     // counted from 1
    std::string Label;
    ReportedValue Area, Position, Fwhm, Height;
    bool VoigtWidths = false;  // a Voigt kind: the Lorentz and Gauss FWHMs are filled
    ReportedValue LorentzFwhm, GaussFwhm;
    double ChiSquare = 0;  // of the whole dataset, the same on each of its rows
    std::string Quant = ",,,";  // assignment and at.% columns (QuantSummaryFields)
    std::string Flags;          // the fit's doubts, ';'-joined; empty when clean
};

// The header line and one row as CSV (quoted where needed, numbers in the
// C locale with full precision), without the line end.
std::string SummaryHeader();
std::string SummaryLine(const SummaryRow& row);
// Quotes a CSV field when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& text);

// The name of the region a spectrum frame shows ("C 1s": the species and
// transition of a VAMAS block), empty when the file gives none.
std::string RegionName(const SpectrumFrameModel& frame);

// The peaks of one frame's evaluated model (the peak report's rows).
std::vector<SummaryRow> SummaryRows(SpectrumFrameModel& frame);

// Sentences for the doubts of the frame's last fit, each naming the
// component and parameter it concerns; empty when the fit was clean.
std::vector<std::string> FitDoubtLines(SpectrumFrameModel& frame);

}  // namespace kiv
