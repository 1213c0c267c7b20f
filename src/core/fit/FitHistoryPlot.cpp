#include "fit/FitHistoryPlot.h"

#include <algorithm>
#include <cmath>

namespace kiv {

namespace {

double Log10OrZero(double x) { return x > 0 ? std::log10(x) : 0.0; }

// Pixel coordinate; far-off values are pinned so the cast stays defined.
int Pixel(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -1e6, 1e6));
}

}  // namespace

FitHistoryLines ComputeFitHistoryLines(std::span<const float> chiSquare,
                                       std::span<const float> autocorrelation, int count,
                                       int width, int height) {
    FitHistoryLines lines;
    int c = std::min<int>(count, static_cast<int>(std::min(chiSquare.size(), autocorrelation.size())) - 1);
    if (c < 1) return lines;
    int step = width / (c + 1);
    double largest = 12.0 * chiSquare[c];
    double smallest = chiSquare[c];
    for (int i = 1; i <= c; ++i) {
        largest = std::max<double>(largest, chiSquare[i]);
        smallest = std::min<double>(smallest, chiSquare[i]);
    }
    double bottom = Log10OrZero(0.8 * smallest);
    double top = Log10OrZero(1.2 * largest);
    // A flat zero history has no decades to show; draw it on one.
    double scale = top > bottom ? height / (top - bottom) : height;
    for (int i = 1; i <= c; ++i) {
        lines.ChiSquare.push_back(
            {(i - 1) * step, Pixel(height - (Log10OrZero(chiSquare[i - 1]) - bottom) * scale),
             i * step, Pixel(height - (Log10OrZero(chiSquare[i]) - bottom) * scale)});
        lines.Autocorrelation.push_back({(i - 1) * step,
                                         Pixel(height - autocorrelation[i - 1] * scale), i * step,
                                         Pixel(height - autocorrelation[i] * scale)});
    }
    return lines;
}

}  // namespace kiv
