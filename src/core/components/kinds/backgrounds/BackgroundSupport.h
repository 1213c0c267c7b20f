#pragma once
// Helpers the background kinds and the tail share: energies on the
// component's scale, side means of the residual, and the guard that keeps
// computed values finite and inside float range.
#include <vector>

namespace kiv {

class Component1Dim;

namespace bgsupport {

// E(c) on the component's scale for every channel of the spectrum.
void FillEnergies(const Component1Dim& c, std::vector<double>& energy);
// Counts of every channel of the current dataset.
void FillCounts(const Component1Dim& c, std::vector<double>& counts);
// The loss kernels are written for energies that grow with kinetic energy
// channel by channel. Index j is channel j, or channel n - 1 - j when the
// losses lie towards higher channels (a binding-energy table); the energies
// are the component's times KineticSign, so only their differences matter.
void FillKineticOrder(const Component1Dim& c, std::vector<double>& energy, std::vector<double>& counts);
// Channel c in that order and back (the mapping is its own inverse).
int KineticIndex(const Component1Dim& c, int channel);
// Mean of the residual over channels a..b (clamped into the spectrum),
// each divided by its auxiliary value when there is one that is not 0.
double MeanResidual(const Component1Dim& c, int a, int b, bool divideByAux = true);
// Residual, uncertainty and count at a channel, divided by the auxiliary
// value when there is one that is not 0.
double ResidualAt(const Component1Dim& c, int channel, bool divideByAux = true);
double UncertaintyAt(const Component1Dim& c, int channel, bool divideByAux = false);
double CountAt(const Component1Dim& c, int channel, bool divideByAux = false);
// Channel clamped into the spectrum.
int ClampChannel(const Component1Dim& c, int channel);
int ChannelCount(const Component1Dim& c);
// A model value the envelope can hold: NaN becomes 0, magnitudes are kept
// below 1e30 so sums of several components stay finite in float.
float StoreValue(double v);
// Channel nearest to energy e given on the component's scale.
int NearestChannelOf(const Component1Dim& c, double e);

}  // namespace bgsupport
}  // namespace kiv
