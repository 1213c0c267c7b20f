/*
 * Estimates the parameters of an iterated Shirley step and evaluates it through a kernel that
 * works in kinetic-energy order. The estimate takes the step height from the mean levels on the
 * two flanks; evaluation reads the parameters back in the same order, maps the channel ranges to
 * kinetic indices and maps the results back to channels. The work vectors are members reused
 * between runs, so one object cannot evaluate on two threads at once.
 */
#include "components/kinds/backgrounds/ShirleyBackground.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "components/kinds/backgrounds/BackgroundMath.h"
#include "components/kinds/backgrounds/BackgroundSupport.h"
#include "components/kinds/backgrounds/TermsDialogs.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

using namespace bgsupport;

std::unique_ptr<TermsDialogSpec> ShirleyBackground::CreateTermsDialog() {
    auto d = BackgroundKind::CreateTermsDialog();
    // Bits 0 and 1: step height and constant term. Iterated starts clear, so the default is the
    // converged background.
    termsdlg::SetBoxes(d.get(), 3);
    return d;
}

bool ShirleyBackground::EstimateFromMarkers() {
    if (!Background::EstimateFromMarkers()) return false;
    AllocateParameters(CountTerms());
    const Spectrum1Dim* s = Data();
    if (!s || ChannelCount(*this) == 0) return true;
    const int fs = ClampChannel(*this, FirstShown), ls = ClampChannel(*this, LastShown);
    const int m1 = ClampChannel(*this, FirstMarker), m2 = ClampChannel(*this, LastMarker);
    double L = MeanResidual(*this, fs, m1), sL = UncertaintyAt(*this, m1);
    double R = MeanResidual(*this, m2, ls), sR = UncertaintyAt(*this, m2);
    // The step's high side is the low-kinetic-energy side.
    if (LossTowardsHigherChannels()) {
        std::swap(L, R);
        std::swap(sL, sR);
    }
    double sigma = std::sqrt(sL * sL + sR * sR);
    double d0 = L - R;
    // With sL = 3, sR = 4 and d0 = -12, sigma grows from 5 to 13 and the step starts at 0 with an
    // upper limit of 130.
    if (d0 < 0) {
        // Never start with a negative step; the difference goes into the uncertainty.
        sigma = std::sqrt(sigma * sigma + d0 * d0);
        d0 = 0;
    }
    const int cw = s->CountAxis.Width, cp = s->CountAxis.Precision;
    int index = 0;
    // Defined without a test of bit 0, just as Compute reads it; the optional records follow
    // without gaps.
    DefineParameter(index++, {.Name = "Difference", .Value = d0, .Low = 0, .High = 10 * sigma + d0,
                              .Step = sigma, .DiffBase = 0.1 * sigma, .Width = cw, .Precision = cp,
                              .Flags = FixedLow, .Unit = Quantity::Counts});
    if (Terms & 2u) DefineParameter(index++, {.Name = "BaseLevel", .Value = R, .Low = R - 10 * sR,
                                              .High = R + 10 * sR, .Step = sR, .DiffBase = 0.1 * sR,
                                              .Width = cw, .Precision = cp, .Unit = Quantity::Counts});
    if (Terms & 4u) DefineParameter(index++, {.Name = "Iterations", .Value = 4, .Low = 1.0, .High = 10.0,
                                              .Step = 1.0, .DiffBase = 1.0, .Width = 5, .Precision = 0,
                                              .Flags = IsInteger});
    if (Terms & 8u)
        DefineParameter(index++, {.Name = "Energy Gap", .Value = 5, .Low = 0, .High = 10.0, .Step = 0.1,
                                  .DiffBase = 0.1, .Width = s->EnergyAxis.Width,
                                  .Precision = s->EnergyAxis.Precision, .Flags = FixedLow, .Unit = Quantity::Energy});
    return true;
}

void ShirleyBackground::Compute() {
    Background::Compute();
    if (Values.empty() || ChannelCount(*this) == 0) return;
    bgmath::ShirleySetup set;
    int index = 0;
    set.difference = ParameterValue(index++);
    set.base = (Terms & 2u) ? ParameterValue(index++) : 0.0;
    if (Terms & 4u) {
        const double n = ParameterValue(index++);
        // The clamp comes before the cast because converting an out-of-range double to int is
        // undefined. Fractions are cut, so 3.7 runs 3 passes, and a non-finite value runs one.
        set.iterations = std::isfinite(n) ? int(std::clamp(n, 1.0, 1000.0)) : 1;
    } else {
        // Without the Iterated term the Shirley background is the converged
        // one: a single pass can be several per cent of the step away.
        set.iterations = ConvergedPasses;
        set.tolerance = 1e-6;
    }
    set.gap = (Terms & 8u) ? ParameterValue(index++) : 0.0;
    // The step's high side is the low-kinetic-energy side: the kernel runs on
    // the channels in kinetic order, so either file order gives the same sums.
    const int lo = std::max({FirstChannel, ValueFirst, 0});
    const int hi = std::min({LastChannel, ValueFirst + ValueCount() - 1, ChannelCount(*this) - 1});
    // Nothing to fill; LastPasses keeps the count of an earlier run.
    if (hi < lo) return;
    auto kinetic = [&](int c) { return KineticIndex(*this, c); };
    // Kinetic order may run against channel order, so the ends are sorted after mapping. The shown
    // range is passed separately because it can be wider than the part to be filled.
    set.lo = std::min(kinetic(lo), kinetic(hi));
    set.hi = std::max(kinetic(lo), kinetic(hi));
    const int shownFirst = ClampChannel(*this, FirstShown), shownLast = ClampChannel(*this, LastShown);
    set.first = std::min(kinetic(shownFirst), kinetic(shownLast));
    set.last = std::max(kinetic(shownFirst), kinetic(shownLast));
    FillKineticOrder(*this, energy_, counts_);
    values_.resize(size_t(set.hi - set.lo + 1));
    LastPasses = bgmath::ShirleyCompute(energy_, counts_, set, values_, work_);
    // values_ starts at kinetic index set.lo. If channels 10 to 12 map to 89 to 87, set.lo is 87
    // and channel 10 takes entry 2.
    for (int c = lo; c <= hi; ++c) Values[size_t(c - ValueFirst)] = StoreValue(values_[size_t(kinetic(c) - set.lo)]);
}

}  // namespace kiv
