/*
 * Turns the qualifying peaks of the current component list into rows of values with uncertainties,
 * summing their areas on the way so that a second pass can express each as a percentage. The
 * doubts of the last fit, held by list entry 0, are then shared out: a flag goes to the rows with
 * its window number, or else to all rows. Rows keep raw Peak pointers into the list, so they are
 * usable only while those components live.
 */
#include "fit/PeakReport.h"

#include <cmath>

#include "components/ComponentBase.h"
#include "components/kinds/Peak.h"
#include "fit/FitDoubts.h"
#include "fit/FitUncertainty.h"
#include "spectrum/SpectrumBase.h"

namespace kiv {

namespace {

ReportedValue ParameterReported(Peak& p, int k) { return {p.ParameterValue(k), ParameterUncertainty(p, k)}; }

template <class F>
ReportedValue QuantityReported(Peak& p, F f) {
    return {f(), QuantityUncertainty(p, f)};
}

}  // namespace

PeakReport MakePeakReport(SpectrumBase& s) {
    PeakReport report;
    if (s.ComponentLists.empty()) return report;
    auto& list = s.CurrentComponents();
    for (std::size_t j = 1; j < list.size(); ++j) {
        auto* peak = dynamic_cast<Peak*>(list[j].get());
        // Parameter 0 is read for each row, and a shorter component is skipped before any of its
        // values are asked for.
        if (!peak || peak->ComponentClass != ClassPeak || !peak->AllComponents || peak->Count() < 3) continue;
        PeakReportRow r;
        r.Component = static_cast<int>(j);
        r.Source = peak;
        r.Label = peak->Label;
        r.Assignment = peak->Assignment;
        r.Kind = peak->KindName;
        r.Position = ParameterReported(*peak, 0);
        r.Height = QuantityReported(*peak, [peak] { return peak->ProfileHeight(); });
        r.Fwhm = QuantityReported(*peak, [peak] { return peak->ProfileFwhm(); });
        r.Area = QuantityReported(*peak, [peak] { return peak->PeakArea(); });
        // Index 3 is read below, which takes at least four parameters.
        if (peak->HasVoigtWidths() && peak->Count() > 3) {
            r.VoigtWidths = true;
            r.LorentzFwhm = ParameterReported(*peak, 2);
            r.GaussFwhm = ParameterReported(*peak, 3);
        }
        report.TotalArea += r.Area.Value;
        report.Rows.push_back(std::move(r));
    }
    // Shares of the total: with no positive total there is nothing to share.
    for (PeakReportRow& r : report.Rows)
        r.AreaShare = report.TotalArea > 0.0 ? 100.0 * r.Area.Value / report.TotalArea : 0.0;

    const FitOutcome* fit = list.empty() || !list[0] ? nullptr : list[0]->LastFit.get();
    if (!fit) return report;
    std::vector<std::string> whole;
    for (const FitDoubt& d : FitDoubts(*fit)) {
        report.Doubts.push_back(d.Text);
        if (d.WindowNumber < 0) {
            whole.push_back(d.Flag);
            continue;
        }
        bool listed = false;
        // No break here: each row with this window number gets the flag.
        for (PeakReportRow& r : report.Rows)
            if (r.Source->WindowNumber == d.WindowNumber) {
                r.Flags.push_back(d.Flag);
                listed = true;
            }
        // A background or another component on a limit concerns every peak
        // standing on it.
        if (!listed) {
            std::string owner;
            for (const auto& c : list)
                if (c && c->WindowNumber == d.WindowNumber) owner = c->Label;
            // The owner's label goes in after the ninth character: "abcdefghiXY" with owner "Bg"
            // becomes "abcdefghiBg/XY". The flag needs at least nine characters, as substr throws
            // beyond the end.
            whole.push_back(d.Flag.substr(0, 9) + owner + "/" + d.Flag.substr(9));
        }
    }
    for (PeakReportRow& r : report.Rows) r.Flags.insert(r.Flags.end(), whole.begin(), whole.end());
    return report;
}

std::string FlagField(const PeakReportRow& row) {
    std::string field;
    for (const std::string& f : row.Flags) field += (field.empty() ? "" : ";") + f;
    return field;
}

}  // namespace kiv
