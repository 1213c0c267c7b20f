/*
 * Gives the background kinds clamped access to the spectrum behind a component, with energies
 * converted to the component's own scale. Most helpers fetch the spectrum through Data() and get
 * its size from ChannelCount, so a missing spectrum acts like an empty one and yields 0 or an
 * empty vector. The Fill functions copy whole tables for the numeric kernels, while the
 * single-channel readers clamp their index and can divide by the auxiliary value.
 */
#include "components/kinds/backgrounds/BackgroundSupport.h"

#include <algorithm>
#include <cmath>

#include "components/Component1Dim.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv::bgsupport {

int ChannelCount(const Component1Dim& c) {
    const Spectrum1Dim* s = c.Data();
    return s ? std::max(0, int(s->PointCount)) : 0;
}

// Returns 0 for an empty spectrum too, where channel 0 does not exist. Check ChannelCount before
// using the result as an index.
int ClampChannel(const Component1Dim& c, int channel) {
    const int n = ChannelCount(c);
    return n > 0 ? std::clamp(channel, 0, n - 1) : 0;
}

void FillEnergies(const Component1Dim& c, std::vector<double>& energy) {
    const Spectrum1Dim* s = c.Data();
    const int n = ChannelCount(c);
    energy.resize(size_t(n));
    if (!s) return;
    double offset = 0, sign = 1;
    c.EnergyMapping(offset, sign);
    for (int i = 0; i < n; ++i) energy[size_t(i)] = offset + sign * double(s->EnergyTable[size_t(i)]);
}

void FillCounts(const Component1Dim& c, std::vector<double>& counts) {
    const Spectrum1Dim* s = c.Data();
    const int n = ChannelCount(c);
    counts.resize(size_t(n));
    if (!s) return;
    for (int i = 0; i < n; ++i) counts[size_t(i)] = s->GetCount(i);
}

// With 5 channels and losses towards higher channels, channel 1 maps to 3 and 3 back to 1.
int KineticIndex(const Component1Dim& c, int channel) {
    return c.LossTowardsHigherChannels() ? ChannelCount(c) - 1 - channel : channel;
}

void FillKineticOrder(const Component1Dim& c, std::vector<double>& energy, std::vector<double>& counts) {
    const Spectrum1Dim* s = c.Data();
    const int n = ChannelCount(c);
    energy.resize(size_t(n));
    counts.resize(size_t(n));
    if (!s) return;
    double offset = 0, sign = 1;
    c.EnergyMapping(offset, sign);
    const double kinetic = c.KineticSign();
    for (int i = 0; i < n; ++i) {
        const int j = KineticIndex(c, i);
        // Energy and count of a channel must land at the same index j, or the kernels would pair
        // counts with the wrong energies.
        energy[size_t(j)] = kinetic * (offset + sign * double(s->EnergyTable[size_t(i)]));
        counts[size_t(j)] = s->GetCount(i);
    }
}

namespace {
double Aux(const Spectrum1Dim& s, int channel) {
    // 0 stands for "no auxiliary value", which the callers take as a sign not to divide.
    if (!s.HasAuxValues()) return 0;
    return s.GetAuxValue(channel);
}
}  // namespace

double ResidualAt(const Component1Dim& c, int channel, bool divideByAux) {
    const Spectrum1Dim* s = c.Data();
    if (!s || ChannelCount(c) == 0) return 0;
    channel = ClampChannel(c, channel);
    double r = s->GetResidual(channel);
    const double a = Aux(*s, channel);
    if (divideByAux && a != 0) r /= a;
    return r;
}

// When residuals are divided by the auxiliary value, pass the same flag here, or the uncertainty
// stays on the scale of the raw counts.
double UncertaintyAt(const Component1Dim& c, int channel, bool divideByAux) {
    const Spectrum1Dim* s = c.Data();
    if (!s || ChannelCount(c) == 0) return 0;
    channel = ClampChannel(c, channel);
    double u = s->GetUncertainty(channel);
    const double a = Aux(*s, channel);
    if (divideByAux && a != 0) u /= a;
    return u;
}

double CountAt(const Component1Dim& c, int channel, bool divideByAux) {
    const Spectrum1Dim* s = c.Data();
    if (!s || ChannelCount(c) == 0) return 0;
    channel = ClampChannel(c, channel);
    double q = s->GetCount(channel);
    const double a = Aux(*s, channel);
    if (divideByAux && a != 0) q /= a;
    return q;
}

double MeanResidual(const Component1Dim& c, int a, int b, bool divideByAux) {
    if (ChannelCount(c) == 0) return 0;
    a = ClampChannel(c, a);
    b = ClampChannel(c, b);
    // Markers may arrive in either order. After clamping and swapping the range holds at least one
    // channel, so the divisor below is not 0.
    if (a > b) std::swap(a, b);
    double sum = 0;
    for (int i = a; i <= b; ++i) sum += ResidualAt(c, i, divideByAux);
    return sum / (b - a + 1);
}

float StoreValue(double v) {
    // std::clamp hands a NaN back unchanged, so it needs its own test. Infinities end at +-1e30,
    // well inside float range, before the conversion.
    if (std::isnan(v)) return 0.0f;
    return float(std::clamp(v, -1e30, 1e30));
}

// Undoes the energy mapping before the table lookup; multiplying by sign is the same as dividing
// by it. With offset 1000 and sign -1, energy 300 is looked up as 700.
int NearestChannelOf(const Component1Dim& c, double e) {
    const Spectrum1Dim* s = c.Data();
    if (!s || ChannelCount(c) == 0) return 0;
    double offset = 0, sign = 1;
    c.EnergyMapping(offset, sign);
    // E = offset + sign * table, and sign is +-1.
    return ClampChannel(c, s->NearestChannel((e - offset) * sign));
}

}  // namespace kiv::bgsupport
