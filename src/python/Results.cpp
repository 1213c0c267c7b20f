// The evaluated model of a window as Python values: the peak report, every
// parameter, the composition and the last fit.
#include <cmath>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "Bindings.h"
#include "commands/SpectrumFrameModel.h"
#include "commands/quant/QuantCommands.h"
#include "commands/spectrum/ResultFiles.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "components/kinds/Peak.h"
#include "fit/FitDoubts.h"
#include "fit/FitUncertainty.h"
#include "fit/PeakReport.h"
#include "quant/SpectrumQuant.h"
#include "spectrum/Spectrum1Dim.h"

namespace kivpy {

namespace {

// Throws BatchFailure when the window has no one-dimensional data, so the callers can use the
// reference without a check of their own.
kiv::Spectrum1Dim& OneDim(kiv::SpectrumFrameModel& frame) {
    kiv::Spectrum1Dim* s = frame.Data();
    if (!s) throw BatchFailure{"The window '" + frame.Title() + "' shows a two-dimensional spectrum: it has no model"};
    return *s;
}

const char* LinkModeName(int mode) {
    switch (mode) {
        case kiv::LinkReplace: return "replace";
        case kiv::LinkAdd: return "add";
        case kiv::LinkMultiply: return "multiply";
        default: return "none";
    }
}

// None for an unlinked parameter. The operand is the parameter's own stored Value, while
// ParametersOf gives the effective value separately under "value".
py::object Link(const kiv::Parameter& p) {
    if (!p.IsLinked()) return py::none();
    py::dict link;
    link["component"] = p.Master->Label;
    const kiv::Parameter* m = p.MasterParameter();
    // The master component can lack the parameter, in which case the name is empty; the label
    // above is read without a check, so a linked parameter must have its Master set.
    link["parameter"] = m ? m->Name : std::string();
    link["index"] = p.MasterIndex;
    link["mode"] = LinkModeName(p.LinkMode);
    link["operand"] = p.Value;
    return link;
}

// Both branches are wrapped in py::object because the conditional operator needs one common type
// for a float and None.
py::object NumberOrNone(double v, bool known) { return known ? py::object(py::float_(v)) : py::object(py::none()); }

// Element rows carry only their name and the atomic percent fields; peak rows add the areas and
// factors. Callers must therefore not expect the same keys in both lists.
py::dict QuantRowDict(const kiv::QuantRow& r) {
    py::dict d;
    if (r.IsElement) {
        d["element"] = r.Assignment;
    } else {
        d["assignment"] = r.Assignment;
        d["label"] = r.Label;
        d["region"] = r.Region;
        d["energy"] = r.Energy;
        d["area"] = r.Area;
        d["area_uncertainty"] = r.AreaUncertainty;
        // A skipped peak still shows its areas, but its sensitivity factor and percentages become
        // None instead of a number that could be taken for a result.
        d["rsf"] = NumberOrNone(r.Rsf, r.Skip == kiv::QuantSkip::None);
        d["correction"] = r.Correction;
        d["corrected_area"] = r.CorrectedArea;
    }
    const bool in = r.Skip == kiv::QuantSkip::None;
    d["at_percent"] = NumberOrNone(r.AtomicPercent, in);
    d["at_percent_uncertainty"] = NumberOrNone(r.AtomicPercentUncertainty, in);
    d["skipped"] = in ? py::object(py::none()) : py::object(py::str(kiv::SkipText(r.Skip)));
    return d;
}

}  // namespace

py::list PeaksOf(kiv::SpectrumFrameModel& frame) {
    kiv::Spectrum1Dim& s = OneDim(frame);
    py::list peaks;
    // A window without any components answers an empty list before the update and the report are
    // asked for a model.
    if (s.CurrentComponents().empty()) return peaks;
    // Must come before the report, so that the rows and the width read directly from the component
    // both follow the update.
    kiv::UpdateComponentFits(s);
    // The peak report every table of the program formats.
    for (const kiv::PeakReportRow& r : kiv::MakePeakReport(s).Rows) {
        // The pointer is followed unchecked: each row of the report must have its source peak, and
        // that peak must outlive the loop.
        kiv::Peak& c = *r.Source;
        py::dict d;
        d["label"] = c.Label;
        d["assignment"] = kiv::AssignmentOf(c);
        d["kind"] = c.KindName;
        d["window"] = c.WindowNumber;
        d["position"] = r.Position.Value;
        d["position_uncertainty"] = r.Position.Uncertainty;
        // The width is parameter 2 of the peak, and its uncertainty must be asked for with the
        // same index. It is kept apart from the full width at half maximum, which the report works
        // out.
        d["width"] = c[2].EffectiveValue(false);
        d["width_uncertainty"] = kiv::ParameterUncertainty(c, 2);
        d["fwhm"] = r.Fwhm.Value;
        d["fwhm_uncertainty"] = r.Fwhm.Uncertainty;
        d["height"] = r.Height.Value;
        d["height_uncertainty"] = r.Height.Uncertainty;
        d["area"] = r.Area.Value;
        d["area_uncertainty"] = r.Area.Uncertainty;
        d["area_percent"] = r.AreaShare;
        d["flags"] = r.Flags;
        peaks.append(d);
    }
    return peaks;
}

py::list ParametersOf(kiv::SpectrumFrameModel& frame) {
    kiv::Spectrum1Dim& s = OneDim(frame);
    py::list parameters;
    for (auto& entry : s.CurrentComponents()) {
        // Empty entries and the root are passed over, so the root's own parameters do not appear
        // in the list.
        if (!entry || entry->IsRoot()) continue;
        const kiv::ComponentBase& c = *entry;
        for (int k = 0; k < c.Count(); ++k) {
            const kiv::Parameter& p = c[k];
            py::dict d;
            d["component"] = c.Label;
            d["window"] = c.WindowNumber;
            d["index"] = k;
            d["name"] = p.Name;
            d["value"] = p.EffectiveValue(false);
            d["uncertainty"] = kiv::ParameterUncertainty(c, k);
            d["low"] = static_cast<double>(p.LowLimit);
            d["high"] = static_cast<double>(p.HighLimit);
            d["fixed"] = p.IsFixed();
            d["link"] = Link(p);
            parameters.append(d);
        }
    }
    return parameters;
}

py::dict QuantificationOf(kiv::SpectrumFrameModel& frame) {
    // Called only for its exception: a two-dimensional window is refused here, before any
    // quantification starts.
    OneDim(frame);
    const kiv::QuantResult result = kiv::QuantifyFrame(frame);
    py::list peaks, elements;
    for (const kiv::QuantRow& r : result.Peaks) peaks.append(QuantRowDict(r));
    for (const kiv::QuantRow& r : result.Elements) elements.append(QuantRowDict(r));
    py::dict d;
    d["peaks"] = peaks;
    d["elements"] = elements;
    d["notes"] = result.Notes;
    // The rows and notes are returned even when there is a problem, so a caller has to test this
    // key for None.
    d["problem"] = result.ok() ? py::object(py::none()) : py::object(py::str(result.Problem));
    return d;
}

py::dict FitOf(kiv::SpectrumFrameModel& frame) {
    kiv::Spectrum1Dim& s = OneDim(frame);
    py::dict d;
    auto& list = s.CurrentComponents();
    // The first component is the root, which holds the chi-square and the last fit for the whole
    // dataset. Without a root or a fit, the numbers below are 0 and the lists empty.
    kiv::ComponentBase* root = list.empty() ? nullptr : list[0].get();
    d["chi_square"] = root ? root->GetChiSquare() : 0.0;
    const kiv::FitOutcome* fit = root ? root->LastFit.get() : nullptr;
    // The variables the data determine (a value that moves nothing has no variance).
    std::vector<int> used;
    // Keeps the indices with a positive variance. With variances 0.5, 0 and 2, used becomes {0, 2}
    // and n is 2.
    if (fit && fit->HasCovariance())
        for (int i = 0; i < fit->Size(); ++i)
            if (fit->At(i, i) > 0.0) used.push_back(i);
    const int n = static_cast<int>(used.size());
    // Without a covariance n is 0 and the caller gets a 0 by 0 array, not None.
    py::array_t<double> matrix({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(n)});
    auto m = matrix.mutable_unchecked<2>();
    std::vector<std::string> variables;
    for (int i = 0; i < n; ++i) {
        // Labels, rows and columns all go through used, so variables[i] names row i and column i.
        // With used {0, 2}, m(0, 1) is fit->At(0, 2).
        variables.push_back(fit->Variables[static_cast<size_t>(used[static_cast<size_t>(i)])].Label);
        for (int k = 0; k < n; ++k) m(i, k) = fit->At(used[static_cast<size_t>(i)], used[static_cast<size_t>(k)]);
    }
    std::vector<std::string> doubts;
    if (fit)
        for (const kiv::FitDoubt& doubt : kiv::FitDoubts(*fit)) doubts.push_back(doubt.Flag);
    d["status"] = fit ? fit->Status : 0;
    d["iterations"] = fit ? fit->Iterations : 0;
    d["flags"] = doubts;
    d["covariance"] = matrix;
    d["variables"] = variables;
    return d;
}

}  // namespace kivpy
