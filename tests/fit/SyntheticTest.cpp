/*
 * Checks the generator of synthetic spectra from its random draws up to the text it writes. Whole
 * random spectra are compared by seed, the Poisson draws and the Voigt profile against known
 * mathematics, and a hand-built Shirley spectrum against its levels. Every random draw starts from
 * a fixed seed, so a statistical check gives the same answer on each run.
 */
#include "fit/Synthetic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace kiv {
namespace {

TEST(Synthetic, SameSeedSameSpectrumOtherSeedOther) {
    auto a = RandomSpectrum(11, SyntheticShape::Voigt, SyntheticBackground::Shirley, 300, 2);
    auto b = RandomSpectrum(11, SyntheticShape::Voigt, SyntheticBackground::Shirley, 300, 2);
    auto c = RandomSpectrum(12, SyntheticShape::Voigt, SyntheticBackground::Shirley, 300, 2);
    EXPECT_EQ(a.Counts, b.Counts);
    EXPECT_EQ(TruthText(a), TruthText(b));
    EXPECT_NE(a.Counts, c.Counts);
}

TEST(Synthetic, PoissonDrawsHaveMeanAndVarianceOfTheirMean) {
    for (double mean : {0.5, 4.0, 37.0, 2500.0}) {
        SyntheticRandom random(99);
        const int n = 20000;
        double sum = 0, squares = 0;
        for (int i = 0; i < n; ++i) {
            double k = static_cast<double>(random.Poisson(mean));
            sum += k;
            squares += k * k;
        }
        double m = sum / n, variance = squares / n - m * m;
        // The mean of n Poisson draws scatters by sqrt(mean / n), so this allows five standard
        // deviations: for mean 4 and n = 20000 that is 5 * 0.0141, about 0.07.
        EXPECT_NEAR(m, mean, 5 * std::sqrt(mean / n)) << mean;
        EXPECT_NEAR(variance / mean, 1.0, 0.05) << mean;
    }
}

TEST(Synthetic, VoigtProfileMatchesClosedFormsAndLimits) {
    // V(0, y) = exp(y^2) erfc(y); V(x, 0) = exp(-x^2); Re w(1 + i).
    for (double y : {0.05, 0.3, 1.0, 4.0, 12.0})
        EXPECT_NEAR(VoigtProfile(0, y), std::exp(y * y) * std::erfc(y), 2e-6) << y;
    EXPECT_DOUBLE_EQ(VoigtProfile(1.3, 0), std::exp(-1.69));
    EXPECT_NEAR(VoigtProfile(1, 1), 0.30474420525691, 1e-7);
    // Far out: a Lorentzian of area sqrt(pi).
    EXPECT_NEAR(VoigtProfile(40, 0.5) * std::sqrt(3.141592653589793) * 1600 / 0.5, 1.0, 1e-3);
}

TEST(Synthetic, ShirleyStepRunsFromBasePlusDifferenceToBase) {
    SyntheticSpectrum s;
    s.Seed = 3;
    s.Channels = 400;
    s.FirstEnergy = 100;
    s.EnergyStep = 0.1;
    s.Background = SyntheticBackground::Shirley;
    s.BaseLevel = 200;
    s.Difference = 150;
    s.Peaks.push_back({SyntheticShape::Gauss, 120, 1000, 1.5, 0});
    Synthesise(s);
    // Channel 0 lies 20 energy units below the peak at 120, over 13 widths away, so only the
    // background is left: 200 + 150 = 350.
    EXPECT_NEAR(s.Expected.front(), 350, 1e-6);
    EXPECT_NEAR(s.Expected.back(), 200, 1e-6);
    // Half the step is left at the peak centre (channel 200).
    EXPECT_NEAR(s.Expected[200] - 1000, 200 + 75, 5);
}

TEST(Synthetic, ColumnTextHasHeaderAndOneLinePerChannel) {
    auto s = RandomSpectrum(5, SyntheticShape::Gauss, SyntheticBackground::Linear, 50, 1);
    std::istringstream in(ColumnFileText(s));
    std::string line;
    std::getline(in, line);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(line.rfind("# kiv-synth seed 5", 0), 0u);
    int lines = 0;
    double energy = 0, count = 0;
    while (in >> energy >> count) {
        EXPECT_NEAR(energy, s.Energies[lines], 1e-4);
        EXPECT_EQ(count, s.Counts[lines]);
        ++lines;
    }
    EXPECT_EQ(lines, 50);
    EXPECT_EQ(ColumnFileText(s).back(), '\n');
}

}  // namespace
}  // namespace kiv
