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
#include "fit/FitUncertainty.h"
#include "quant/SpectrumQuant.h"
#include "spectrum/Spectrum1Dim.h"

namespace kivpy {

namespace {

kiv::Spectrum1Dim& OneDim(kiv::SpectrumFrameModel& frame) {
    kiv::Spectrum1Dim* s = frame.Data();
    if (!s) throw BatchFailure{"The window '" + frame.Title() + "' shows a two-dimensional spectrum: it has no model"};
    return *s;
}

// The uncertainty a parameter carries after a fit: its step, its master's
// for a linked one (scaled by the factor of a multiplying link); none when
// fixed.
double Uncertainty(const kiv::Parameter& p) {
    const kiv::Parameter* q = &p;
    double scale = 1.0;
    if (p.IsLinked()) {
        q = p.MasterParameter();
        if (!q) return 0.0;
        if (p.LinkMode == kiv::LinkMultiply) scale = std::fabs(p.Value);
    }
    if (q->IsFixed()) return 0.0;
    return scale * std::fabs(static_cast<double>(q->Step));
}

const char* LinkModeName(int mode) {
    switch (mode) {
        case kiv::LinkReplace: return "replace";
        case kiv::LinkAdd: return "add";
        case kiv::LinkMultiply: return "multiply";
        default: return "none";
    }
}

py::object Link(const kiv::Parameter& p) {
    if (!p.IsLinked()) return py::none();
    py::dict link;
    link["component"] = p.Master->Label;
    const kiv::Parameter* m = p.MasterParameter();
    link["parameter"] = m ? m->Name : std::string();
    link["index"] = p.MasterIndex;
    link["mode"] = LinkModeName(p.LinkMode);
    link["operand"] = p.Value;
    return link;
}

py::object NumberOrNone(double v, bool known) { return known ? py::object(py::float_(v)) : py::object(py::none()); }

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
    if (s.CurrentComponents().empty()) return peaks;
    kiv::UpdateComponentFits(s);
    for (const kiv::TabledPeak& tabled : kiv::TabledPeaks(s)) {
        kiv::Peak& c = *tabled.Component;
        if (c.Count() < 3) continue;
        py::dict d;
        d["label"] = c.Label;
        d["assignment"] = kiv::AssignmentOf(c);
        d["kind"] = c.KindName;
        d["window"] = c.WindowNumber;
        d["position"] = c[0].EffectiveValue(false);
        d["position_uncertainty"] = Uncertainty(c[0]);
        d["width"] = c[2].EffectiveValue(false);
        d["width_uncertainty"] = Uncertainty(c[2]);
        d["area"] = tabled.Area;
        d["area_uncertainty"] = kiv::AreaUncertainty(c);
        peaks.append(d);
    }
    return peaks;
}

py::list ParametersOf(kiv::SpectrumFrameModel& frame) {
    kiv::Spectrum1Dim& s = OneDim(frame);
    py::list parameters;
    for (auto& entry : s.CurrentComponents()) {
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
            d["uncertainty"] = Uncertainty(p);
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
    OneDim(frame);
    const kiv::QuantResult result = kiv::QuantifyFrame(frame);
    py::list peaks, elements;
    for (const kiv::QuantRow& r : result.Peaks) peaks.append(QuantRowDict(r));
    for (const kiv::QuantRow& r : result.Elements) elements.append(QuantRowDict(r));
    py::dict d;
    d["peaks"] = peaks;
    d["elements"] = elements;
    d["notes"] = result.Notes;
    d["problem"] = result.ok() ? py::object(py::none()) : py::object(py::str(result.Problem));
    return d;
}

py::dict FitOf(kiv::SpectrumFrameModel& frame) {
    kiv::Spectrum1Dim& s = OneDim(frame);
    py::dict d;
    auto& list = s.CurrentComponents();
    kiv::ComponentBase* root = list.empty() ? nullptr : list[0].get();
    d["chi_square"] = root ? root->GetChiSquare() : 0.0;
    const kiv::FitCovariance* cov = root ? root->LastFitCovariance.get() : nullptr;
    const int n = cov ? cov->Size() : 0;
    py::array_t<double> matrix({static_cast<py::ssize_t>(n), static_cast<py::ssize_t>(n)});
    auto m = matrix.mutable_unchecked<2>();
    std::vector<std::string> variables;
    for (int i = 0; i < n; ++i) {
        variables.push_back(cov->Variables[static_cast<size_t>(i)].Label);
        for (int k = 0; k < n; ++k) m(i, k) = cov->At(i, k);
    }
    d["covariance"] = matrix;
    d["variables"] = variables;
    return d;
}

}  // namespace kivpy
