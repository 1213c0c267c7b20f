#pragma once
// The spectrum report: where the data came from, how it was measured, how it
// is fitted (excluded regions), how its parameters are linked, and its
// comments. Each operation appends lines; a line may begin with or contain
// "\n", which the caller prints as it is.
#include <string>
#include <vector>

#include "spectrum/SpectrumBase.h"

namespace kiv {

// The whole report (the sections ReportFlags selects); name is the
// document's file name.
void SpectrumReport(SpectrumBase& s, const std::string& name, std::vector<std::string>& lines);

void ReportMeasurement(const SpectrumBase& s, std::vector<std::string>& lines);
void ReportFitSection(const SpectrumBase& s, std::vector<std::string>& lines);
void ReportLinkMap(const SpectrumBase& s, std::vector<std::string>& lines);
// Aligned tables of the current dataset's peaks (label, position, FWHM,
// area, area %) and backgrounds (label, kind, range); nothing without any.
void ReportPeaks(SpectrumBase& s, std::vector<std::string>& lines);
void ReportBackgrounds(const SpectrumBase& s, std::vector<std::string>& lines);

// Makes the root component's information the spectrum report.
void InstallSpectrumReport();

}  // namespace kiv
