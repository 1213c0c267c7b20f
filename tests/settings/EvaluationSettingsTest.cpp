/*
 * Pins the start-up values that ResetSettings restores, and checks that Settings hands out one
 * shared object, so that a value written through one call is seen through the next.
 */
#include "settings/EvaluationSettings.h"

#include <gtest/gtest.h>

namespace kiv {
namespace {

TEST(EvaluationSettings, StartUpValues) {
    // Changing a field first proves that ResetSettings restores it.
    Settings().MaxIterations = 99;
    ResetSettings();
    const EvaluationSettings& s = Settings();
    EXPECT_EQ(s.EvaluationMode, 0);
    EXPECT_EQ(s.MaxIterations, 30);
    EXPECT_EQ(s.DisplayFrequency, 1);
    EXPECT_FLOAT_EQ(s.RequestedPrecision, 1e-5f);
    EXPECT_EQ(s.PeakPositioning, 0);
    EXPECT_EQ(s.UncertaintyMode, 0);
    EXPECT_FLOAT_EQ(s.UncertaintyPercentage, 1.0f);
    EXPECT_EQ(s.DataExtension, "dat");
    EXPECT_EQ(s.DataDirectory, "~/dat");
    EXPECT_EQ(s.ConfirmationLevel, 1);
}

TEST(EvaluationSettings, OneProcessWideInstance) {
    EXPECT_EQ(&Settings(), &Settings());
}

}  // namespace
}  // namespace kiv
