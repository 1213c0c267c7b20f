/*
 * Checks how chi-square and autocorrelation histories become pixel segments and axis ticks on a
 * panel of given width and height. The expected positions are rebuilt from the scaling rule:
 * chi-square is placed by its log10 between a bottom and a top taken from the history, and y
 * counts downwards, so the panel height is the lowest line. The lines and the ticks are expected
 * to share that scale.
 */
#include "fit/FitHistoryPlot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kiv {
namespace {

TEST(FitHistoryPlot, NothingBeforeTheFirstIteration) {
    // Two entries are present, but a last index of 0 leaves no pair of iterations to join.
    std::vector<float> chi{5, 4}, ac{0.1f, 0.2f};
    EXPECT_TRUE(ComputeFitHistoryLines(chi, ac, 0, 400, 275).ChiSquare.empty());
}

TEST(FitHistoryPlot, LogScaleBetweenEightyPercentOfSmallestAndTwelveTimesLast) {
    // The starting 100 is left out of the maximum; otherwise it would replace 12 and raise the
    // top.
    std::vector<float> chi{100, 10, 1}, ac{0.5f, 0.25f, 0.0f};
    FitHistoryLines lines = ComputeFitHistoryLines(chi, ac, 2, 400, 300);
    ASSERT_EQ(lines.ChiSquare.size(), 2u);
    ASSERT_EQ(lines.Autocorrelation.size(), 2u);
    // L = max(12 * 1, 10, 1) = 12, S = 1; bottom log10(0.8), top log10(14.4).
    double bottom = std::log10(0.8), scale = 300 / (std::log10(14.4) - bottom);
    // One step per entry, in whole pixels: 400 / 3 = 133, so the two segments end at 133 and 266,
    // short of the right edge.
    int step = 400 / 3;
    EXPECT_EQ(lines.ChiSquare[0].X1, 0);
    EXPECT_EQ(lines.ChiSquare[0].X2, step);
    EXPECT_EQ(lines.ChiSquare[1].X2, 2 * step);
    // The scale is about 239 pixels per decade, so 10 lands at 37 and 1 at 276; the cast drops the
    // fraction.
    EXPECT_EQ(lines.ChiSquare[1].Y1, static_cast<int>(300 - (1 - bottom) * scale));
    EXPECT_EQ(lines.ChiSquare[1].Y2, static_cast<int>(300 - (0 - bottom) * scale));
    // Autocorrelation is linear and measured from the panel's lower edge, but borrows the pixels
    // per decade: 0.5 lands at 180.
    EXPECT_EQ(lines.Autocorrelation[0].Y1, static_cast<int>(300 - 0.5 * scale));
    EXPECT_EQ(lines.Autocorrelation[1].Y2, 300);
}

TEST(FitHistoryPlot, ZeroHistoryStaysOnThePanel) {
    // Zero has no finite logarithm, so these points must be put on the lower edge.
    std::vector<float> chi{0, 0, 0}, ac{0, 0, 0};
    FitHistoryLines lines = ComputeFitHistoryLines(chi, ac, 2, 400, 300);
    ASSERT_EQ(lines.ChiSquare.size(), 2u);
    for (const PlotSegment& s : lines.ChiSquare) {
        EXPECT_EQ(s.Y1, 300);
        EXPECT_EQ(s.Y2, 300);
    }
}

TEST(FitHistoryPlot, AxesNumberTheDecadesAndTheIterations) {
    std::vector<float> chi{1000, 100, 10, 1}, ac{0, 0, 0, 0};
    // Entry 0 takes no part in the scale: bottom log10(0.8), top
    // log10(1.2 * 100), decades 1 .. 100 inside.
    FitHistoryTicks ticks = ComputeFitHistoryTicks(chi, ac, 3, 400, 300);
    ASSERT_EQ(ticks.ChiSquare.size(), 3u);
    const double bottom = std::log10(0.8), scale = 300 / (std::log10(120.0) - bottom);
    EXPECT_EQ(ticks.ChiSquare[0].Text, "1");
    EXPECT_EQ(ticks.ChiSquare[0].Position, static_cast<int>(300 - (0 - bottom) * scale));
    EXPECT_EQ(ticks.ChiSquare[2].Text, "100");
    ASSERT_EQ(ticks.Iterations.size(), 4u);
    EXPECT_EQ(ticks.Iterations[2].Text, "2");
    // Four entries give steps of 100 pixels, so iteration 2 sits at 200.
    EXPECT_EQ(ticks.Iterations[2].Position, 2 * (400 / 4));

    // One decade inside (1.6 .. 28.8): the ends are numbered too. Many
    // iterations: about eight numbers.
    std::vector<float> flat(41, 2.0f), zeros(41, 0.0f);
    // The range follows from 0.8 * 2 and 1.2 * (12 * 2).
    ticks = ComputeFitHistoryTicks(flat, zeros, 40, 400, 300);
    ASSERT_EQ(ticks.ChiSquare.size(), 3u);
    EXPECT_EQ(ticks.ChiSquare[0].Position, 300);
    EXPECT_EQ(ticks.ChiSquare[1].Text, "10");
    EXPECT_EQ(ticks.ChiSquare[2].Position, 0);
    EXPECT_LE(ticks.Iterations.size(), 9u);
    EXPECT_TRUE(ComputeFitHistoryTicks(flat, zeros, 0, 400, 300).Iterations.empty());
}

}  // namespace
}  // namespace kiv
