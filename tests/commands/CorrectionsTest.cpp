/*
 * Runs the spectrum corrections on small spectra built in memory and checks what they leave
 * behind. A correction changes the spectrum in place and returns a result whose status is Done,
 * Skipped or Refused. When it is Done, the spectrum also gains a line in its comments; when it is
 * Skipped or Refused, the data must be as before. The tests therefore copy counts or energies
 * before the call wherever they need to compare afterwards. The last test works on a bare list of
 * excluded channel ranges and needs no spectrum.
 */
#include "commands/spectrum/Corrections.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

namespace kiv {
namespace {

// PointCount is set before Allocate, which is given no size of its own. The loop runs over the
// counts, so energies needs at least as many entries. The default dwell time and cycles multiply
// to 0.2 s, the divisor in the dead time tests.
std::unique_ptr<Spectrum1Dim> MakeSpectrum(const std::vector<float>& energies, const std::vector<float>& counts,
                                           float dwell = 0.1f, int cycles = 2) {
    auto s = std::make_unique<Spectrum1Dim>();
    s->PointCount = static_cast<int>(counts.size());
    EXPECT_TRUE(s->Allocate(nullptr));
    for (int i = 0; i < s->PointCount; ++i) {
        s->SetCount(i, counts[i]);
        s->SetUncertainty(i, 1.0f);
        s->EnergyTable[i] = energies[i];
    }
    s->Regions[0].DwellTime = dwell;
    s->Regions[0].CycleCount = cycles;
    return s;
}

// Returns a copy, so a list taken before a correction keeps the old counts while the spectrum
// changes.
std::vector<float> CountsOf(Spectrum1Dim& s) { return std::vector<float>(s.Counts(), s.Counts() + s.PointCount); }

// Intercept 0 and slope 1 leave the energies alone, yet the result is Done and not Skipped, so the
// comment is still added. Its text is compared whole, number formats included.
TEST(Calibration, IdentityStillAddsItsComment) {
    auto s = MakeSpectrum({10, 11, 12}, {1, 2, 3});
    EXPECT_TRUE(CalibrateEnergyScale(*s, 0, 1).Done());
    EXPECT_EQ(s->EnergyTable, (std::vector<float>{10, 11, 12}));
    ASSERT_EQ(s->Comments.size(), 1u);
    EXPECT_EQ(s->Comments[0], "E-scale adjusted as E(i)'= EMin + 0.000000 + (E(i)-EMin)*1)");
}

// The slope acts on the distance from the first energy, not on the energy itself. With EMin 10,
// intercept 0.5 and slope 2, channel 1 becomes 10 + 0.5 + (11 - 10) * 2 = 12.5.
TEST(Calibration, StretchesFromTheFirstChannel) {
    auto s = MakeSpectrum({10, 11, 12}, {1, 2, 3});
    EXPECT_TRUE(CalibrateEnergyScale(*s, 0.5, 2).Done());
    EXPECT_EQ(s->EnergyTable, (std::vector<float>{10.5f, 12.5f, 14.5f}));
}

// Slope 0 would put every channel at one energy, and a negative slope would reverse the order of
// the scale.
TEST(Calibration, NonPositiveSlopeIsRefusedWithoutChange) {
    for (double slope : {0.0, -1.0}) {
        auto s = MakeSpectrum({10, 11, 12}, {1, 2, 3});
        CorrectionResult r = CalibrateEnergyScale(*s, 0, slope);
        EXPECT_EQ(r.status, CorrectionStatus::Refused);
        EXPECT_FALSE(r.problem.empty());
        EXPECT_EQ(s->EnergyTable, (std::vector<float>{10, 11, 12}));
        EXPECT_TRUE(s->Comments.empty());
    }
}

// Exponent -1 weights the channels by 1, 0.5 and 0.25, which sum to 1.75. Scaling back to the
// total of 30 gives about 17.14, 8.57 and 4.29, so neighbours differ by a factor of 2.
TEST(Transmission, KeepsTheTotalAndWeightsByPower) {
    auto s = MakeSpectrum({1, 2, 4}, {10, 10, 10});
    EXPECT_TRUE(CorrectTransmission(*s, -1).Done());
    const std::vector<float> c = CountsOf(*s);
    EXPECT_NEAR(std::accumulate(c.begin(), c.end(), 0.0), 30.0, 1e-4);
    EXPECT_NEAR(c[0] / c[1], 2.0, 1e-5);
    EXPECT_NEAR(c[1] / c[2], 2.0, 1e-5);
    ASSERT_EQ(s->Comments.size(), 1u);
    EXPECT_EQ(s->Comments[0].rfind("Transmission corrected with ", 0), 0u);
}

// Energy 0 to a negative power is infinite, and a negative energy has no real square root, so both
// are refused. The first case has usable energies and is skipped for its exponent alone.
TEST(Transmission, OpenCases) {
    struct Case {
        std::vector<float> energies;
        double exponent;
        CorrectionStatus status;
    };
    for (const Case& c : {Case{{1, 2, 3}, -10, CorrectionStatus::Skipped},
                          Case{{0, 1, 2}, -1, CorrectionStatus::Refused},
                          Case{{-1, 1, 2}, 0.5, CorrectionStatus::Refused}}) {
        auto s = MakeSpectrum(c.energies, {5, 6, 7});
        EXPECT_EQ(CorrectTransmission(*s, c.exponent).status, c.status);
        EXPECT_EQ(CountsOf(*s), (std::vector<float>{5, 6, 7}));
        EXPECT_TRUE(s->Comments.empty());
    }
}

TEST(DeadTime, Cases) {
    struct Case {
        const char* name;
        bool exponential;
        double tau;
        float dwell;
        int cycles;
        float count;
        CorrectionStatus status;
        float expected;
    };
    // k = tau 1e-6 / (dwell cycles); with tau 1e5 us, dwell 0.1 s, 2 cycles: k = 0.5.
    const Case cases[] = {
        {"linear", false, 1e5, 0.1f, 2, 1.0f, CorrectionStatus::Done, 2.0f},
        {"linear beyond the limit", false, 1e5, 0.1f, 2, 3.0f, CorrectionStatus::Refused, 3.0f},
        {"no dead time", false, 0, 0.1f, 2, 1.0f, CorrectionStatus::Skipped, 1.0f},
        {"no dwell time", false, 1, 0.0f, 2, 1.0f, CorrectionStatus::Refused, 1.0f},
        {"no cycles", true, 1, 0.1f, 0, 1.0f, CorrectionStatus::Refused, 1.0f},
        {"exponential tiny", true, 1e-6, 0.1f, 2, 100.0f, CorrectionStatus::Done, 100.0f},
    };
    for (const Case& c : cases) {
        auto s = MakeSpectrum({1, 2}, {c.count, c.count}, c.dwell, c.cycles);
        CorrectionResult r = CorrectDeadTime(*s, c.tau, c.exponential);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_NEAR(s->GetCount(0), c.expected, 1e-4) << c.name;
        EXPECT_EQ(s->Comments.size(), r.Done() ? 1u : 0u) << c.name;
    }
}

// Iterating from 10 gives 11.05, 11.17 and then 11.18. The check puts the result back into the
// equation, and its tolerance of 0.1 leaves room for where the iteration stops.
TEST(DeadTime, ExponentialSolvesTheFixedPoint) {
    // k = 0.01: y = c exp(k y) with c = 10 converges to about 11.18.
    auto s = MakeSpectrum({1}, {10}, 0.1f, 1);
    EXPECT_TRUE(CorrectDeadTime(*s, 1000, true).Done());
    const double y = s->GetCount(0);
    EXPECT_NEAR(y, 10 * std::exp(0.01 * y), 0.1);
    EXPECT_EQ(s->Comments[0], "Exponential deadtime correction with 1E3 usec");
}

// A window needs a centre channel, so 6 points become 5, and the size really used comes back
// through the pointer and in the comment. The weights -3, 12, 17, 12, -3 sum to 35, which is why a
// constant survives.
TEST(Smoothing, ConstantStaysConstantAndEvenSizeRoundsDown) {
    auto s = MakeSpectrum({1, 2, 3, 4, 5, 6, 7}, {4, 4, 4, 4, 4, 4, 4});
    int used = 0;
    EXPECT_TRUE(SmoothQuadraticClassic(*s, 6, &used).Done());
    EXPECT_EQ(used, 5);
    for (float c : CountsOf(*s)) EXPECT_NEAR(c, 4.0f, 1e-5);
    EXPECT_EQ(s->Comments[0], "Classic 5 point quadratic smoothing");
}

// The order of the loop is part of the result. Smoothing from a copy of the counts would give 12
// in channel 3, not about 10.97. Five points reach two channels to either side, so the two
// channels at each end keep their counts.
TEST(Smoothing, WorksInPlaceFromLowChannelsUp) {
    auto s = MakeSpectrum({1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 0, 0, 0, 35, 0, 0, 0, 0});
    EXPECT_TRUE(SmoothQuadraticClassic(*s, 5).Done());
    const std::vector<float> c = CountsOf(*s);
    EXPECT_FLOAT_EQ(c[0], 0);   // edges untouched
    EXPECT_FLOAT_EQ(c[2], -3);  // 35 * -3/35
    // channel 3 already sees the smoothed channel 2: -3 * 12/35 + 35 * 12/35
    EXPECT_NEAR(c[3], 12 - 36.0 / 35, 1e-5);
    EXPECT_FLOAT_EQ(c[8], 0);
}

// The size is judged as asked, before it is rounded: 8 would round down to a fitting 7 but is
// refused. INT_MIN and INT_MAX make sure that no arithmetic on the size goes wrong ahead of the
// range check.
TEST(Smoothing, WindowFromFivePointsToTheSpectrumWidth) {
    struct Case {
        int points;
        CorrectionStatus status;
    };
    const Case cases[] = {
        {4, CorrectionStatus::Skipped},
        {INT_MIN, CorrectionStatus::Skipped},
        {5, CorrectionStatus::Done},
        {7, CorrectionStatus::Done},
        {8, CorrectionStatus::Refused},  // wider than the 7 channels: nothing to smooth
        {INT_MAX, CorrectionStatus::Refused},
    };
    for (const Case& c : cases) {
        auto s = MakeSpectrum({1, 2, 3, 4, 5, 6, 7}, {1, 5, 1, 5, 1, 5, 1});
        const std::vector<float> before = CountsOf(*s);
        const CorrectionResult r = SmoothQuadraticClassic(*s, c.points);
        EXPECT_EQ(r.status, c.status) << c.points;
        if (r.status != CorrectionStatus::Done) {
            EXPECT_EQ(CountsOf(*s), before) << c.points;
            EXPECT_TRUE(s->Comments.empty()) << c.points;
        }
    }
}

// Testing the arguments alone is not enough: 1e300 is a finite double, but the energies are stored
// as float, which ends near 3.4e38. The results have to be tested before the first one is stored.
TEST(Corrections, NonFiniteAnswersAreRefusedAndChangeNothing) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        const char* name;
        std::function<CorrectionResult(Spectrum1Dim&)> apply;
    };
    const Case cases[] = {
        {"intercept inf", [&](Spectrum1Dim& s) { return CalibrateEnergyScale(s, inf, 1); }},
        {"slope nan", [&](Spectrum1Dim& s) { return CalibrateEnergyScale(s, 0, nan); }},
        {"energies overflow", [&](Spectrum1Dim& s) { return CalibrateEnergyScale(s, 1e300, 1); }},
        {"exponent nan", [&](Spectrum1Dim& s) { return CorrectTransmission(s, nan); }},
        {"exponent inf", [&](Spectrum1Dim& s) { return CorrectTransmission(s, inf); }},
        {"dead time inf", [&](Spectrum1Dim& s) { return CorrectDeadTime(s, inf, false); }},
    };
    for (const Case& c : cases) {
        auto s = MakeSpectrum({1, 2, 3}, {10, 20, 10}, 0.1f, 1);
        const std::vector<float> energies = s->EnergyTable, counts = CountsOf(*s);
        EXPECT_EQ(c.apply(*s).status, CorrectionStatus::Refused) << c.name;
        EXPECT_EQ(s->EnergyTable, energies) << c.name;
        EXPECT_EQ(CountsOf(*s), counts) << c.name;
    }
}

TEST(Exclusion, InsertionAndMerging) {
    using L = SpectrumBase::ExclusionList;
    struct Step {
        int first, last;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        L expected;
    };
    const Case cases[] = {
        {"touching ranges merge", {{10, 20}, {21, 30}}, L{{10, 30}}},
        {"kept in channel order", {{50, 60}, {10, 20}, {30, 40}}, L{{10, 20}, {30, 40}, {50, 60}}},
        {"a bridge joins neighbours", {{10, 20}, {30, 40}, {15, 35}}, L{{10, 40}}},
        {"reversed input is ordered", {{20, 10}}, L{{10, 20}}},
        {"whole shown range clears", {{10, 20}, {0, 99}}, L{}},
    };
    for (const Case& c : cases) {
        L ranges;
        // The last two arguments are the shown range, channels 0 to 99. The steps of a case build
        // on one list, so 15 to 35 meets both earlier ranges and leaves the single range 10 to 40,
        // and excluding 0 to 99 empties the list.
        for (const Step& s : c.steps) ExcludeRange(ranges, s.first, s.last, 0, 99);
        EXPECT_EQ(ranges, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace kiv
