/*
 * Estimates and evaluates a power law that rises from a threshold energy towards lower kinetic
 * energy. The estimate puts the threshold at one marker and scales the law to meet the counts at
 * the other. Unlike a packed layout, the parameter indices are fixed: threshold 0, multiplier 1,
 * exponent 2 and the optional base level 3, and evaluation relies on the same numbers.
 */
#include "components/kinds/backgrounds/WanierBackground.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "components/kinds/backgrounds/BackgroundMath.h"
#include "components/kinds/backgrounds/BackgroundSupport.h"
#include "components/kinds/backgrounds/TermsDialogs.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

using namespace bgsupport;

bool WanierBackground::EstimateFromMarkers() {
    if (!Background::EstimateFromMarkers()) return false;
    AllocateParameters(CountTerms());
    const Spectrum1Dim* s = Data();
    if (!s || ChannelCount(*this) == 0) return true;
    const int fs = ClampChannel(*this, FirstShown), ls = ClampChannel(*this, LastShown);
    int m1 = ClampChannel(*this, FirstMarker), m2 = ClampChannel(*this, LastMarker);
    // The threshold stands at the marker on the high-kinetic-energy side; the
    // law rises from it towards lower kinetic energy.
    if (!LossTowardsHigherChannels()) std::swap(m1, m2);
    const double e1 = GetEnergy(m1), e2 = GetEnergy(m2);
    // The step is the distance to the next channel, or to the previous one if the marker is on the
    // last: 499 of 500 channels uses 498.
    const int m1n = ClampChannel(*this, m1 + 1) != m1 ? m1 + 1 : ClampChannel(*this, m1 - 1);
    const double step = std::abs(GetEnergy(m1n) - e1);
    DefineParameter(0, {.Name = "Treshold E0", .Value = e1, .Low = GetEnergy(fs), .High = GetEnergy(ls),
                        .Step = step, .DiffBase = step / 10, .Width = s->EnergyAxis.Width,
                        .Precision = s->EnergyAxis.Precision, .Flags = FixedValue, .Unit = Quantity::Energy});
    DefineParameter(2, {.Name = "Exponent B", .Value = 0.45, .Low = 0, .High = 1.0, .Step = 0.01,
                        .DiffBase = 0.001, .Width = 6, .Precision = 5, .Flags = FixedLow | FixedHigh});
    const double y1 = CountAt(*this, m1), s1 = UncertaintyAt(*this, m1), s2 = UncertaintyAt(*this, m2);
    const int cw = s->CountAxis.Width, cp = s->CountAxis.Precision;
    if (Terms & 8u) DefineParameter(3, {.Name = "BaseLevel", .Value = y1, .Low = y1 - 10 * s1,
                                        .High = y1 + 10 * s1, .Step = s1, .DiffBase = 0.1 * s1, .Width = cw,
                                        .Precision = cp, .Unit = Quantity::Counts});
    // Solves y2 - y1 = A * |e2 - e1|^0.45 for A, with the starting exponent set above. A rise of
    // 200 counts over 10 energy units gives about 71.
    double a0 = (CountAt(*this, m2) - y1) / std::exp(0.45 * std::log(std::abs(e2 - e1)));
    // At zero distance the logarithm is minus infinity and the power 0, so the quotient is
    // infinite or NaN.
    if (!std::isfinite(a0)) a0 = CountAt(*this, m2) - y1;  // markers on one channel
    DefineParameter(1, {.Name = "Multiplier A", .Value = a0, .Low = a0 - 10 * s2, .High = a0 + 10 * s1,
                        .Step = s2, .DiffBase = 0.1 * s2, .Width = cw, .Precision = cp});
    return true;
}

void WanierBackground::Compute() {
    Background::Compute();
    if (Values.empty() || ChannelCount(*this) == 0) return;
    const double e0 = ParameterValue(0), a = ParameterValue(1), b = ParameterValue(2);
    const double base = (Terms & 8u) ? ParameterValue(3) : 0.0;
    const int c0 = NearestChannelOf(*this, e0);
    // The law fills the shown range within the value window; entries outside it stay as the base
    // class left them.
    const int first = std::max({FirstShown, ValueFirst, 0});
    const int last = std::min({LastShown, ValueFirst + ValueCount() - 1, ChannelCount(*this) - 1});
    const bool lossUp = LossTowardsHigherChannels();
    // The last argument tells whether the channel lies strictly on the loss side of the threshold
    // channel c0; c0 itself does not count.
    for (int c = first; c <= last; ++c)
        Values[size_t(c - ValueFirst)] =
            StoreValue(bgmath::WanierValue(GetEnergy(c), e0, a, b, base, lossUp ? c > c0 : c < c0));
}

}  // namespace kiv
