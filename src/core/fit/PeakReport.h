#pragma once
// The one table of a dataset's peaks that every view formats: peaks.dat,
// the Print page, the window's Peaks page, summary.csv and the
// quantification read their numbers here. It decides which components are
// peaks (peak class, listed in the component table) and asks each kind for
// its height, FWHM and area; uncertainties come through the last fit's
// covariance, following links.
#include <string>
#include <vector>

namespace kiv {

class Peak;
class SpectrumBase;

struct ReportedValue {
    double Value = 0.0;
    double Uncertainty = 0.0;  // standard uncertainty; 0 without a fit
};

struct PeakReportRow {
    int Component = 0;  // entry of the dataset's component list
    Peak* Source = nullptr;
    std::string Label, Assignment, Kind;
    ReportedValue Position;  // parameter 0 as the kind defines it
    ReportedValue Height;    // the profile's maximum
    ReportedValue Fwhm;      // the profile's full width at half maximum
    ReportedValue Area;      // the integral over energy
    bool VoigtWidths = false;          // a Voigt kind: the two widths below are its parameters 2 and 3
    ReportedValue LorentzFwhm, GaussFwhm;
    double AreaShare = 0.0;            // percent of the summed area of the listed peaks
    std::vector<std::string> Flags;    // the fit's doubts about this peak, then about the whole fit
};

struct PeakReport {
    std::vector<PeakReportRow> Rows;
    double TotalArea = 0.0;
    // Sentences for the doubts of the last fit (empty when it was clean or
    // there was none), each naming the component and parameter it is about.
    std::vector<std::string> Doubts;
};

// The peaks of the spectrum's current dataset, in list order.
PeakReport MakePeakReport(SpectrumBase& spectrum);

// A row's flags as one field: the words joined by ';', empty when clean.
std::string FlagField(const PeakReportRow& row);

}  // namespace kiv
