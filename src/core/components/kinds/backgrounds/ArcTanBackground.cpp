/*
 * Turns two markers around an arctangent step into start values for its parameters, and evaluates
 * the step channel by channel. EstimateFromMarkers compares the mean residual on either side of
 * the markers and defines energy, height, width and, if selected, a base level as parameters 0 to
 * 3. Compute reads the same indices back and writes the curve into Values, so the two methods must
 * agree on that order. The base class runs first in both, and the formula itself lives in
 * bgmath::ArcTanValue.
 */
#include "components/kinds/backgrounds/ArcTanBackground.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "components/kinds/backgrounds/BackgroundMath.h"
#include "components/kinds/backgrounds/BackgroundSupport.h"
#include "components/kinds/backgrounds/TermsDialogs.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

using namespace bgsupport;

bool ArcTanBackground::EstimateFromMarkers() {
    if (!Background::EstimateFromMarkers()) return false;
    AllocateParameters(CountTerms());
    const Spectrum1Dim* s = Data();
    // With no spectrum or no channels the estimate still counts as done: the parameters are
    // allocated but not defined here.
    if (!s || ChannelCount(*this) == 0) return true;
    const int ew = s->EnergyAxis.Width, ep = s->EnergyAxis.Precision;
    const int fs = ClampChannel(*this, FirstShown), ls = ClampChannel(*this, LastShown);
    const int m1 = ClampChannel(*this, FirstMarker), m2 = ClampChannel(*this, LastMarker);
    const double e1 = GetEnergy(m1), e2 = GetEnergy(m2);
    // The channel above m1, or the one below at the last channel.
    const int m1n = ClampChannel(*this, m1 + 1) != m1 ? m1 + 1 : ClampChannel(*this, m1 - 1);
    const double delta = std::abs(GetEnergy(m1n) - e1);
    // The step centre starts halfway between the markers (100 and 110 give 105) and is held fixed.
    // Its limits are the energies at the ends of the shown range.
    DefineParameter(0, {.Name = "Energy", .Value = std::abs(e1 + e2) / 2, .Low = float(GetEnergy(fs)),
                        .High = float(GetEnergy(ls)), .Step = delta, .DiffBase = 0.1 * delta, .Width = ew,
                        .Precision = ep, .Flags = FixedValue, .Unit = Quantity::Energy});

    // L averages from the shown start up to the first marker, R from the last marker to the shown
    // end, so the rise between the markers enters neither level.
    const double L = MeanResidual(*this, fs, m1, false);
    const double R = MeanResidual(*this, m2, ls, false);
    const double u1 = UncertaintyAt(*this, m1), u2 = UncertaintyAt(*this, m2);
    const double sigma = std::sqrt(u1 * u1 + u2 * u2);
    int p = s->CountAxis.Precision;
    if (sigma > 0) {
        // Adds decimals until a tenth of sigma is visible: sigma 0.05 gives -log10(0.005) = 2.3,
        // so at least 2 decimals. The axis precision is never lowered, and sigma 0 is kept away
        // from the logarithm.
        const double q = -std::log10(0.1 * sigma);
        if (std::isfinite(q) && int(q) > p) p = int(q);
    }
    const double h = std::abs(R - L);
    DefineParameter(1, {.Name = "Height", .Value = h, .Low = -h - 10 * sigma, .High = h + 10 * sigma,
                        .Step = sigma, .DiffBase = 0.1 * sigma, .Width = s->CountAxis.Width, .Precision = p,
                        .Flags = FixedLow, .Unit = Quantity::Counts});
    // A step that falls towards higher energy has a negative width; the
    // energies may fall with the channels (a kinetic table shown on the
    // binding scale).
    double w = std::abs(e1 - e2) * 0.25;
    // With L = 100, R = 40 and energies 200 to 210 the width becomes -2.5. If the energies run 210
    // to 200 instead, both tests hold and it stays +2.5.
    if ((R < L) != (e2 < e1)) w = -w;
    DefineParameter(2, {.Name = "Width", .Value = w, .Low = 0.2 * w, .High = 5 * w, .Step = delta,
                        .DiffBase = 0.1 * delta, .Width = ew, .Precision = ep, .Unit = Quantity::Energy});
    // Compute tests this same bit before it reads parameter 3, so the two conditions must change
    // together.
    if (Terms & 8u) {
        const double base = std::min(L, R);
        DefineParameter(3, {.Name = "BaseLevel", .Value = base, .Low = base - 10 * delta,
                            .High = R + 10 * delta, .Step = delta, .DiffBase = 0.1 * delta,
                            .Width = s->CountAxis.Width, .Precision = p, .Unit = Quantity::Counts});
    }
    return true;
}

void ArcTanBackground::Compute() {
    Background::Compute();
    if (Values.empty()) return;
    const double e0 = ParameterValue(0), h = ParameterValue(1), w = ParameterValue(2);
    const double base = (Terms & 8u) ? ParameterValue(3) : 0.0;
    // Values[0] belongs to channel ValueFirst, so the loop is cut to the overlap of the
    // component's range and the buffer. ValueFirst 20 with 50 values ends at channel 69; without
    // overlap nothing is written.
    const int first = std::max(FirstChannel, ValueFirst);
    const int last = std::min(LastChannel, ValueFirst + ValueCount() - 1);
    for (int i = first; i <= last; ++i)
        Values[size_t(i - ValueFirst)] = StoreValue(bgmath::ArcTanValue(GetEnergy(i), e0, h, w, base));
}

}  // namespace kiv
