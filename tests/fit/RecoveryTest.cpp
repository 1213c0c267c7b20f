// A small version of the recovery benchmark (bench/fit_recovery.cpp runs 200
// cases): the fit must end no worse than the true parameters.
#include <gtest/gtest.h>

#include "RecoveryHarness.h"

namespace kiv {
namespace {

TEST(FitRecovery, EndsNoWorseThanTheTruthFromTheProgramsOwnEstimates) {
    // Twelve cases: every shape and background with one to three peaks. The
    // requirement is 99 % over 200 cases, so one miss is allowed here.
    int above = 0;
    for (int i = 0; i < 12; ++i) {
        test::RecoveryOutcome r = test::RunRecoveryCase(i, 400);
        ASSERT_TRUE(r.Built) << "case " << i;
        if (r.FitChiSquare > r.TruthChiSquare) {
            ++above;
            // A miss is a slow Powell crawl, still close to the truth.
            EXPECT_LT(r.FitChiSquare, 1.01 * r.TruthChiSquare) << "case " << i << " seed " << r.Seed;
        }
        EXPECT_LT(r.FitChiSquare, r.StartChiSquare) << "case " << i;
        EXPECT_NE(r.Fit.Status, kFitNumericalError) << "case " << i;
        for (const auto& p : r.Peaks)
            EXPECT_NEAR(p.Fit[test::kPosition], p.Truth[test::kPosition], 0.1) << "case " << i;
    }
    EXPECT_LE(above, 1);
}

TEST(FitRecovery, VoigtFitsThatOnceStalledReachTheTruth) {
    // Benchmark cases that used to end above the truth: 35 (at 3.3 times the
    // truth) and 161 (a Lorentz width stuck at its lower limit) before points
    // beyond a limit were charged, 59 at a step of the old Voigt-4 profile.
    for (int i : {35, 59, 161}) {
        test::RecoveryOutcome r = test::RunRecoveryCase(i, 1000);
        ASSERT_TRUE(r.Built) << "case " << i;
        EXPECT_LE(r.FitChiSquare, r.TruthChiSquare) << "case " << i << " seed " << r.Seed;
    }
}

}  // namespace
}  // namespace kiv
