/*
 * Generates test spectra with known parameters. RandomSpectrum draws a description from the seed
 * and hands it to Synthesise, which sums PeakValue over the peaks in each channel, adds the
 * background and then draws the counts from the finished expectation. ColumnFileText reads the
 * filled arrays, so Synthesise must have run first; TruthText prints only the description. Random
 * numbers are consumed in a fixed order, so adding, dropping or moving a draw changes what
 * existing seeds produce.
 */
#include "fit/Synthetic.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

namespace kiv {

namespace {

// Makes a Gauss peak fall to half at d = Width / 2: z is then sqrt(ln 2) and exp(-z * z) is 0.5.
constexpr double kGaussFactor = 1.6651092223153954;  // 2 sqrt(ln 2)
constexpr double kSqrtLn2 = 0.8325546111576977;
constexpr double kPi = 3.141592653589793;

std::string Number(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

}  // namespace

std::uint64_t SyntheticRandom::Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53 and
// never 1.
double SyntheticRandom::Uniform() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

double SyntheticRandom::Uniform(double low, double high) { return low + (high - low) * Uniform(); }

long SyntheticRandom::Poisson(double mean) {
    // Written as a negation so that NaN, like zero and negative means, gives 0.
    if (!(mean > 0)) return 0;
    if (mean < 10) {
        // Multiplication of uniforms (Knuth).
        double limit = std::exp(-mean), product = Uniform();
        long k = 0;
        // Counts the factors until the product reaches exp(-mean). With mean 1 the limit is 0.368:
        // draws 0.8, 0.6, 0.5 give products 0.8, 0.48, 0.24, so k is 2.
        while (product > limit) {
            ++k;
            product *= Uniform();
        }
        return k;
    }
    // Transformed rejection with squeeze (Hoermann, PTRS).
    double smu = std::sqrt(mean);
    double b = 0.931 + 2.53 * smu;
    double a = -0.059 + 0.02483 * b;
    double invalpha = 1.1239 + 1.1328 / (b - 3.4);
    double vr = 0.9277 - 3.6224 / (b - 2);
    double logmean = std::log(mean);
    for (;;) {
        double u = Uniform() - 0.5;
        double v = Uniform();
        double us = 0.5 - std::fabs(u);
        long k = static_cast<long>(std::floor((2 * a / us + b) * u + mean + 0.43));
        // Quick acceptance that avoids the logarithms. The full test below uses lgamma(k + 1) for
        // ln k!, which does not overflow at large counts.
        if (us >= 0.07 && v <= vr) return k;
        if (k < 0 || (us < 0.013 && v > us)) continue;
        if (std::log(v) + std::log(invalpha) - std::log(a / (us * us) + b) <=
            -mean + k * logmean - std::lgamma(k + 1.0))
            return k;
    }
}

double VoigtProfile(double x, double y) {
    // Pure Gaussian; the integration below divides by y and needs it above zero.
    if (y <= 0) return std::exp(-x * x);
    if (x * x + y * y > 100.0) {
        // Far from the centre the asymptotic series of w(z) is exact to
        // about 1e-10: w(z) = i / (sqrt(pi) z) sum (2n-1)!! / (2 z^2)^n.
        std::complex<double> z(x, y), z2 = 1.0 / (2.0 * z * z), term = 1.0, sum = 1.0;
        for (int n = 1; n <= 5; ++n) {
            term *= (2.0 * n - 1) * z2;
            sum += term;
        }
        std::complex<double> w = std::complex<double>(0, 1) / (std::sqrt(kPi) * z) * sum;
        return w.real();
    }
    // (y / pi) * integral of exp(-t^2) / ((x - t)^2 + y^2): the Gaussian is
    // taken at the midpoint of each small interval and the Lorentzian part
    // integrated exactly, which stays accurate for any y.
    constexpr double h = 0.004;
    constexpr double range = 6.5;
    double sum = 0.0;
    double previous = std::atan((-range - x) / y);
    // The half step in the bound keeps rounding in the accumulated t from adding an extra
    // interval.
    for (double t = -range; t < range - h / 2; t += h) {
        double next = std::atan((t + h - x) / y);
        double mid = t + h / 2;
        sum += std::exp(-mid * mid) * (next - previous);
        previous = next;
    }
    return sum / kPi;
}

double PeakValue(const SyntheticPeak& peak, double e) {
    double d = e - peak.Energy;
    if (peak.Shape == SyntheticShape::Gauss) {
        double z = kGaussFactor * d / peak.Width;
        return peak.Intensity * std::exp(-z * z);
    }
    double x = 2 * kSqrtLn2 * d / peak.Width;
    double y = kSqrtLn2 * peak.LorentzWidth / peak.Width;
    return peak.Intensity * VoigtProfile(x, y);
}

void Synthesise(SyntheticSpectrum& s) {
    const int n = s.Channels;
    s.Energies.assign(n, 0.0);
    s.Expected.assign(n, 0.0);
    std::vector<double> peaks(n, 0.0);
    for (int c = 0; c < n; ++c) {
        s.Energies[c] = s.EnergyAt(c);
        for (const SyntheticPeak& p : s.Peaks) peaks[c] += PeakValue(p, s.Energies[c]);
    }
    if (s.Background == SyntheticBackground::Linear) {
        for (int c = 0; c < n; ++c)
            s.Expected[c] = peaks[c] + s.BaseLevel + s.Slope * (s.Energies[c] - s.SlopeOrigin);
    } else {
        double total = 0.0;
        for (double v : peaks) total += v;
        double above = 0.0;
        // Runs from the highest energy down so that `above` already includes channel c. Peak
        // values 1, 2, 1 with Difference 8 give shares 1, 0.75, 0.25 and steps of 8, 6 and 2.
        for (int c = n - 1; c >= 0; --c) {
            above += peaks[c];
            double share = total > 0 ? above / total : 0.0;
            s.Expected[c] = peaks[c] + s.BaseLevel + s.Difference * share;
        }
    }
    // The altered seed keeps the noise from replaying the numbers RandomSpectrum drew from the
    // plain seed for the parameters.
    SyntheticRandom random(s.Seed ^ 0x5DEECE66Dull);
    s.Counts.assign(n, 0.0);
    // One generator serves the channels in turn and Poisson uses a varying number of draws, so
    // changing one expected value can alter later counts too.
    for (int c = 0; c < n; ++c) s.Counts[c] = static_cast<double>(random.Poisson(s.Expected[c]));
}

SyntheticSpectrum RandomSpectrum(std::uint64_t seed, SyntheticShape shape,
                                 SyntheticBackground background, int channels, int peaks) {
    SyntheticRandom random(seed);
    SyntheticSpectrum s;
    s.Seed = seed;
    s.Channels = channels;
    s.FirstEnergy = 500.0;
    s.EnergyStep = channels <= 2000 ? 0.05 : 0.01;
    s.Background = background;
    const double range = channels * s.EnergyStep;
    s.BaseLevel = random.Uniform(100, 2000);
    s.SlopeOrigin = s.FirstEnergy;
    // The line rises or falls by at most half of BaseLevel over the range, so the linear
    // background stays positive.
    if (background == SyntheticBackground::Linear)
        s.Slope = s.BaseLevel * random.Uniform(-0.5, 0.5) / range;
    else
        s.Difference = s.BaseLevel * random.Uniform(0.1, 0.8);

    // Peaks in equal slots over the middle 70 % of the range, so that each has
    // room for its markers and backgrounds keep data on both sides.
    const double slot = 0.7 * range / peaks;
    const double start = s.FirstEnergy + 0.15 * range;
    for (int i = 0; i < peaks; ++i) {
        SyntheticPeak p;
        p.Shape = shape;
        // The shift is at most 0.15 slot either way, so neighbouring peaks stay at least 0.7 slot
        // apart and in ascending order.
        p.Energy = start + slot * (i + 0.5 + random.Uniform(-0.15, 0.15));
        double width = std::min(slot * 0.3, random.Uniform(0.8, 2.0));
        double height = random.Uniform(500, 20000);
        if (shape == SyntheticShape::Gauss) {
            p.Width = width;
            p.Intensity = height;
        } else {
            p.Width = width * random.Uniform(0.5, 0.8);
            p.LorentzWidth = width * random.Uniform(0.2, 0.6);
            // Intensity only scales the profile, so dividing by its value at the centre makes the
            // peak `height` tall. A central value of 0.5 doubles Intensity.
            p.Intensity = height / VoigtProfile(0.0, kSqrtLn2 * p.LorentzWidth / p.Width);
        }
        s.Peaks.push_back(p);
    }
    Synthesise(s);
    return s;
}

std::string ColumnFileText(const SyntheticSpectrum& s) {
    std::string text = "# kiv-synth seed " + std::to_string(s.Seed) + ", " +
                       std::to_string(s.Peaks.size()) + " peaks, kinetic energy and counts\n";
    for (int c = 0; c < s.Channels; ++c)
        text += Number(s.Energies[c], 4) + " " + Number(s.Counts[c], 0) + "\n";
    return text;
}

// Writes the slope and the difference for either background; the one RandomSpectrum did not draw
// stays 0.
std::string TruthText(const SyntheticSpectrum& s) {
    std::string text;
    auto line = [&text](const std::string& key, double v) { text += key + " " + Number(v, 8) + "\n"; };
    text += "seed " + std::to_string(s.Seed) + "\n";
    text += std::string("background ") +
            (s.Background == SyntheticBackground::Linear ? "linear" : "shirley") + "\n";
    line("channels", s.Channels);
    line("first_energy", s.FirstEnergy);
    line("energy_step", s.EnergyStep);
    line("base_level", s.BaseLevel);
    line("slope", s.Slope);
    line("slope_origin", s.SlopeOrigin);
    line("difference", s.Difference);
    for (std::size_t i = 0; i < s.Peaks.size(); ++i) {
        const SyntheticPeak& p = s.Peaks[i];
        std::string prefix = "peak" + std::to_string(i + 1) + ".";
        text += prefix + "shape " + (p.Shape == SyntheticShape::Gauss ? "gauss" : "voigt") + "\n";
        line(prefix + "energy", p.Energy);
        line(prefix + "intensity", p.Intensity);
        line(prefix + "width", p.Width);
        line(prefix + "lorentz_width", p.LorentzWidth);
    }
    return text;
}

}  // namespace kiv
