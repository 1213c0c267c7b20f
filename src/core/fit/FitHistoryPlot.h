#pragma once
// Geometry of the progress dialog's history plot: chi-square per iteration on
// a logarithmic scale and the autocorrelation on the same vertical scale,
// measured from the bottom edge. The GUI only draws the segments.
#include <span>
#include <string>
#include <vector>

namespace kiv {

struct PlotSegment {
    int X1, Y1, X2, Y2;
};

struct FitHistoryLines {
    std::vector<PlotSegment> ChiSquare;
    std::vector<PlotSegment> Autocorrelation;
};

// count = iterations so far (entries 0..count of both histories are used);
// width and height are the panel's client size. Empty below one iteration.
FitHistoryLines ComputeFitHistoryLines(std::span<const float> chiSquare,
                                       std::span<const float> autocorrelation, int count,
                                       int width, int height);

// Numbered ticks for the two axes of the same plot: chi-square values at
// whole decades (and at the two ends when fewer than two decades show) by
// their pixel row, and iteration numbers by their pixel column, at most
// about eight of them.
struct AxisTick {
    int Position = 0;
    std::string Text;
};
struct FitHistoryTicks {
    std::vector<AxisTick> ChiSquare;
    std::vector<AxisTick> Iterations;
};
FitHistoryTicks ComputeFitHistoryTicks(std::span<const float> chiSquare,
                                       std::span<const float> autocorrelation, int count,
                                       int width, int height);

}  // namespace kiv
