/*
 * Connects spectra to the composition calculation and formats its result. QuantifyRegions finds
 * the excitation energy, chooses the sensitivity table from it or from the settings, collects the
 * assigned peaks of the regions and hands them to Quantify. The remaining functions only read the
 * finished QuantResult: as tab-separated lines, as a text report, or as comma-separated fields for
 * one peak. The table has to be chosen before the peaks are collected, because an assumed source
 * also supplies their kinetic energies.
 */
#include "quant/SpectrumQuant.h"

#include <cmath>

#include "components/kinds/Peak.h"
#include "fit/PeakReport.h"
#include "format/FormatNumber.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

namespace {

// The excitation energy a peak is measured with, or <= 0 when unknown.
double ExcitationOf(const Peak& peak) {
    // The peak's own excitation comes first, then that of its root component; without a root the
    // answer is -1.
    if (peak.Excitation > 0) return peak.Excitation;
    const Component1Dim* root = peak.Root();
    return root ? root->Excitation : -1.0;
}

// Kinetic energy of the peak's centre, or 0 when it cannot be known (a
// binding-energy spectrum without an excitation energy or an assumed one).
double KineticEnergyOf(const Peak& peak, double shown, double assumedExcitation) {
    const SpectrumBase* s = peak.Spectrum;
    if (!s) return 0.0;
    // The assumed energy steps in only when neither the peak nor its root has one.
    const double hv = ExcitationOf(peak) > 0 ? ExcitationOf(peak) : assumedExcitation;
    const bool binding = (peak.ScaleFlags & ScaleFlagBinding) != 0;
    const double table = s->ConvertEnergy(shown, binding, hv);
    if (!s->EnergiesAreBinding) return table;
    // On a binding scale the kinetic energy is the difference: 1486.6 - 284.8 = 1201.8 eV. The 0
    // for an unknown excitation makes Quantify skip the peak whenever an energy-dependent
    // correction is switched on.
    return hv > 0 ? hv - table : 0.0;
}

// The peaks of the peak report that carry a level, with its areas.
void CollectPeaks(Spectrum1Dim& s, const std::string& region, double assumedExcitation,
                  std::vector<QuantPeak>& peaks) {
    for (const PeakReportRow& row : MakePeakReport(s).Rows) {
        Peak* peak = row.Source;
        const std::string level = AssignmentOf(*peak);
        if (level.empty()) continue;
        QuantPeak p;
        // QuantSummaryFields compares this pointer to find the peak's row again.
        p.Component = peak;
        p.Assignment = level;
        p.Label = peak->Label;
        p.Region = region;
        p.Energy = row.Position.Value;
        p.KineticEnergy = KineticEnergyOf(*peak, p.Energy, assumedExcitation);
        p.Area = row.Area.Value;
        p.AreaUncertainty = row.Area.Uncertainty;
        peaks.push_back(p);
    }
}

std::string Cell(double v, int precision, int width) { return FormatNumber(v, precision, width, false); }

}  // namespace

std::string AssignmentOf(const ComponentBase& component) {
    // An explicit assignment wins even if it is no valid level; the peak then appears as excluded
    // for an unknown level instead of falling back to its label.
    if (!component.Assignment.empty()) return component.Assignment;
    if (std::optional<CoreLevel> level = CoreLevelInLabel(component.Label)) return level->Text();
    return {};
}

QuantResult QuantifyRegions(const std::vector<QuantRegion>& regions, const QuantSettings& settings) {
    // The excitation of the first assigned peak chooses the source.
    double hv = -1.0;
    // The search ends at the first positive value: an assigned peak without an excitation is
    // passed over and the next assigned one is tried. One source therefore serves all regions.
    for (const QuantRegion& r : regions) {
        if (!r.Spectrum || hv > 0) continue;
        for (const PeakReportRow& row : MakePeakReport(*r.Spectrum).Rows)
            if (hv <= 0 && !AssignmentOf(*row.Source).empty()) hv = ExcitationOf(*row.Source);
    }
    double assumed = -1.0;

    QuantOptions options;
    options.TransmissionExponent = settings.TransmissionExponent;
    options.PathExponent = settings.PathExponent;
    options.AngleDegrees = settings.AngleDegrees;

    std::string note;
    // Declared out here because table may point to it until the end of the function.
    SensitivityTable own;
    const SensitivityTable* table = nullptr;
    if (UsesBuiltInTable(settings)) {
        std::optional<XRaySource> source = SourceOfExcitation(hv);
        // A known energy that fits neither line is refused; only an unknown one leads to the
        // assumption below.
        if (!source && hv > 0) {
            QuantResult refused;
            refused.Problem = "The Scofield table holds Mg and Al K-alpha only; the excitation energy is " +
                              FormatNumber(hv, 2, 8, false) + " eV: use a table of your own";
            return refused;
        }
        // Reached without a source only when no assigned peak has an excitation. The assumption is
        // passed on to the peaks and stated in the notes. With a user's table nothing is assumed,
        // so binding-energy peaks without an excitation keep a kinetic energy of 0.
        if (!source) {
            source = XRaySource::AlKAlpha;
            assumed = kAlKAlphaEnergy;
            note = "No excitation energy known: Al K-alpha assumed";
        }
        table = &ScofieldTable(*source);
    } else {
        std::vector<std::string> errors;
        own = LoadSensitivityFile(settings.Table, errors);
        if (!errors.empty()) {
            QuantResult refused;
            // Any error rejects the whole table; only the first message is shown.
            refused.Problem = "Sensitivity table " + settings.Table + ": " + errors.front();
            return refused;
        }
        table = &own;
    }
    std::vector<QuantPeak> peaks;
    for (const QuantRegion& r : regions)
        if (r.Spectrum) CollectPeaks(*r.Spectrum, r.Name, assumed, peaks);
    // No covariance matrix is passed, so the uncertainties treat the peak areas as independent.
    QuantResult result = Quantify(peaks, *table, options);
    // Both lines go to the front, one after the other, so the table's name ends up first, then the
    // assumed source, then the notes from Quantify.
    if (!note.empty()) result.Notes.insert(result.Notes.begin(), note);
    result.Notes.insert(result.Notes.begin(), "Sensitivity factors: " + table->Name);
    return result;
}

// Every line has the eight columns of the heading, that is seven tabs, with empty cells where a
// value does not apply. Peak rows are written even when there is no composition, so their reasons
// for exclusion remain visible.
std::vector<std::string> QuantTableLines(const QuantResult& result, int energyPrecision, int energyWidth) {
    std::vector<std::string> lines{
        "Assignment\tEnergy\tArea\tArea uncertainty\tRSF\tCorrected area\tAt%\tAt% uncertainty"};
    for (const QuantRow& r : result.Peaks) {
        std::string l = r.Assignment + "\t" + Cell(r.Energy, energyPrecision, energyWidth) + "\t" +
                        Cell(r.Area, 2, 12) + "\t" + Cell(r.AreaUncertainty, 2, 12) + "\t";
        // An excluded row leaves the corrected area empty and puts the reason in the At% column;
        // the RSF column shows the factor if one was found, otherwise the reason too.
        if (r.Skip == QuantSkip::None)
            l += Cell(r.Rsf, 4, 8) + "\t" + Cell(r.CorrectedArea, 2, 12) + "\t" + Cell(r.AtomicPercent, 2, 6) +
                 "\t" + Cell(r.AtomicPercentUncertainty, 2, 6);
        else
            l += (r.Rsf > 0 ? Cell(r.Rsf, 4, 8) : std::string(SkipText(r.Skip))) + "\t\texcluded: " +
                 SkipText(r.Skip) + "\t";
        lines.push_back(l);
    }
    for (const QuantRow& r : result.Elements)
        lines.push_back(r.Assignment + "\t\t" + Cell(r.Area, 2, 12) + "\t" + Cell(r.AreaUncertainty, 2, 12) +
                        "\t\t" + Cell(r.CorrectedArea, 2, 12) + "\t" + Cell(r.AtomicPercent, 2, 6) + "\t" +
                        Cell(r.AtomicPercentUncertainty, 2, 6));
    return lines;
}

std::vector<std::string> QuantReportLines(const QuantResult& result, int energyPrecision, int energyWidth) {
    std::vector<std::string> lines{"\nQuantification"};
    // Without a composition the report holds just the heading and the message, with neither peak
    // rows nor notes.
    if (!result.ok()) {
        lines.push_back(result.error());
        return lines;
    }
    // Right-aligns a cell and leaves longer text whole. The widths 10, 12, 12, 9, 8 and 6 used
    // below match the heading line, so change them together.
    auto pad = [](std::string s, std::size_t w) {
        if (s.size() < w) s.insert(0, w - s.size(), ' ');
        return s;
    };
    lines.push_back("Assignment      Energy        Area      RSF     At%   +/-   Label");
    for (const QuantRow& r : result.Peaks) {
        std::string l = r.Assignment;
        // The maximum keeps resize from cutting a longer text, as an invalid assignment may be.
        l.resize(std::max<std::size_t>(l.size(), 10), ' ');
        l += pad(Cell(r.Energy, energyPrecision, energyWidth), 12) + pad(Cell(r.Area, 1, 12), 12);
        if (r.Skip == QuantSkip::None)
            l += pad(Cell(r.Rsf, 3, 7), 9) + pad(Cell(r.AtomicPercent, 2, 6), 8) +
                 pad(Cell(r.AtomicPercentUncertainty, 2, 5), 6);
        else
            l += "   excluded: " + std::string(SkipText(r.Skip));
        lines.push_back(l + "   " + r.Label);
    }
    std::string composition = "Composition (at.%):";
    for (const QuantRow& r : result.Elements)
        composition += " " + r.Assignment + " " + Cell(r.AtomicPercent, 2, 6) + " +/- " +
                       Cell(r.AtomicPercentUncertainty, 2, 5) + ";";
    // Each element ends in ';', so only the last one is removed; without elements the text ends in
    // ':' and stays as it is.
    if (!composition.empty() && composition.back() == ';') composition.pop_back();
    lines.push_back(composition);
    for (const std::string& n : result.Notes) lines.push_back(n);
    return lines;
}

std::string QuantSummaryHeader() { return "assignment,at_percent,at_percent_uncertainty,element_at_percent"; }

// Returns four fields, three commas, in the order of QuantSummaryHeader. An excluded peak keeps
// its assignment with empty numbers, and a peak that has no row, such as one without an
// assignment, gives four empty fields.
std::string QuantSummaryFields(const QuantResult& result, const ComponentBase* peak) {
    for (const QuantRow& r : result.Peaks) {
        if (r.Component != peak) continue;
        if (r.Skip != QuantSkip::None || !result.ok()) return r.Assignment + ",,,";
        double element = 0.0;
        // The element's total is repeated for each of its peaks: two C 1s states at 30 and 10 at.%
        // both show 40 in the last field.
        for (const QuantRow& e : result.Elements)
            if (r.Level && e.Assignment == r.Level->Element) element = e.AtomicPercent;
        return r.Assignment + "," + Cell(r.AtomicPercent, 4, 8) + "," + Cell(r.AtomicPercentUncertainty, 4, 8) +
               "," + Cell(element, 4, 8);
    }
    return ",,,";
}

}  // namespace kiv
