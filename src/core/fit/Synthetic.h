#pragma once
// Deterministic synthetic spectra with known truth, for checking the fit:
// Gauss and Voigt peaks on a linear or Shirley background with Poisson noise.
// Everything follows from the seed (own random generator and Poisson
// sampler, so the same seed gives the same counts on every platform).
//
// Parameters mean what the program's own kinds mean by them:
// Gauss: value = I exp(-(1.6651 d / W)^2), W the full width at half maximum;
// Voigt: value = I V(2 s d / Wg, s Wl / Wg), s = sqrt(ln 2), V the real part
// of the Faddeeva function (V(x, 0) = exp(-x^2)), Wl and Wg the Lorentz and
// Gauss widths; linear: B + Slope (E - E0); Shirley: B plus D times the share
// of the peak area that lies above E in energy (B + D at the low end, B at
// the high end, the converged Shirley step of the noise-free peaks).
#include <cstdint>
#include <string>
#include <vector>

namespace kiv {

enum class SyntheticShape { Gauss, Voigt };
enum class SyntheticBackground { Linear, Shirley };

struct SyntheticPeak {
    SyntheticShape Shape = SyntheticShape::Gauss;
    double Energy = 0.0;
    double Intensity = 0.0;
    double Width = 1.0;         // Gauss: FWHM; Voigt: Gauss width
    double LorentzWidth = 0.0;  // Voigt only
};

struct SyntheticSpectrum {
    std::uint64_t Seed = 0;
    int Channels = 0;
    double FirstEnergy = 0.0;  // kinetic energy of channel 0, ascending
    double EnergyStep = 1.0;
    SyntheticBackground Background = SyntheticBackground::Linear;
    double BaseLevel = 0.0;     // B
    double Slope = 0.0;         // linear: counts per unit energy
    double SlopeOrigin = 0.0;   // linear: E0
    double Difference = 0.0;    // Shirley: D
    std::vector<SyntheticPeak> Peaks;

    std::vector<double> Energies;
    std::vector<double> Expected;  // noise-free model
    std::vector<double> Counts;    // Poisson draws of Expected

    double EnergyAt(int channel) const { return FirstEnergy + channel * EnergyStep; }
};

// Small, portable random source (SplitMix64).
class SyntheticRandom {
public:
    explicit SyntheticRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    double Uniform();                     // [0, 1)
    double Uniform(double low, double high);
    long Poisson(double mean);

private:
    std::uint64_t state_;
};

// Real part of the Faddeeva function w(x + iy), y >= 0, to about 1e-6
// relative (quadrature of the Gauss-Lorentz convolution).
double VoigtProfile(double x, double y);

// Value of one peak at energy e.
double PeakValue(const SyntheticPeak& peak, double e);

// Fills Energies and Expected from the description, then Counts from the
// seed.
void Synthesise(SyntheticSpectrum& spectrum);

// A random case: `peaks` peaks of one shape on the given background over
// `channels` channels, drawn from the seed, then synthesised.
SyntheticSpectrum RandomSpectrum(std::uint64_t seed, SyntheticShape shape,
                                 SyntheticBackground background, int channels, int peaks);

// The plain column format the program reads: one text header line starting
// with '#', then "energy count" per line, every line ended by a line feed.
std::string ColumnFileText(const SyntheticSpectrum& spectrum);
// The truth as "key value" lines (peaks as peakN.key).
std::string TruthText(const SyntheticSpectrum& spectrum);

}  // namespace kiv
