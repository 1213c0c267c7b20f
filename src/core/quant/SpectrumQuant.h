#pragma once
// Quantification of fitted spectra: the assigned peaks of one or several
// spectra (the regions of one acquisition), the sensitivity table the
// settings and the excitation energy choose, and the composition as
// "quant.dat" rows, Print page lines and summary columns.
#include <string>
#include <vector>

#include "quant/Composition.h"
#include "quant/QuantSettings.h"

namespace kiv {

class ComponentBase;
class Peak;
class Spectrum1Dim;

// The level a component is assigned to: its own assignment, else the level
// its label names; empty when neither.
std::string AssignmentOf(const ComponentBase& component);

struct QuantRegion {
    std::string Name;  // shown in the Region column of the notes
    Spectrum1Dim* Spectrum = nullptr;
};

// The assigned peaks of the regions' current datasets with the table and
// options of `settings`; the excitation energy of the first assigned peak
// chooses the Scofield source (Al K-alpha, with a note, when none is known).
QuantResult QuantifyRegions(const std::vector<QuantRegion>& regions,
                            const QuantSettings& settings = Quantification());

// "quant.dat": a header line, then the peak rows and the element rows,
// tab-separated; a row left out of the composition says why in its RSF or
// At% columns.
std::vector<std::string> QuantTableLines(const QuantResult& result, int energyPrecision, int energyWidth);
// The table and notes for the Print page.
std::vector<std::string> QuantReportLines(const QuantResult& result, int energyPrecision, int energyWidth);

// Columns of the kiv-batch summary table: the assignment of a peak, its
// share and that share's uncertainty, and its element's share (at.%).
std::string QuantSummaryHeader();
// The columns for one peak of a result (empty fields when the peak is not
// in the composition).
std::string QuantSummaryFields(const QuantResult& result, const ComponentBase* peak);

}  // namespace kiv
