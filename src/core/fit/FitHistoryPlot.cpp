/*
 * Turns the two fit histories into pixel geometry for a panel of a given size: segments for the
 * curves and labelled positions for the axes. Both public functions get their scale from ScaleOf,
 * so ticks line up with the curves as long as the caller passes both the same histories, count and
 * size. Nothing is kept between calls. Rows count downward, so a larger value gets a smaller row.
 */
#include "fit/FitHistoryPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kiv {

namespace {

// Zero, negative and NaN values are drawn as if they were 1.
double Log10OrZero(double x) { return x > 0 ? std::log10(x) : 0.0; }

// Pixel coordinate; far-off values are pinned so the cast stays defined.
int Pixel(double v) {
    // Clamp would let a NaN through to the cast, where it is undefined.
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -1e6, 1e6));
}

}  // namespace

namespace {

// The scale both the curves and the ticks use.
struct HistoryScale {
    int count = 0, step = 0;
    double bottom = 0, top = 0, scale = 0;
};

HistoryScale ScaleOf(std::span<const float> chiSquare, std::span<const float> autocorrelation, int count,
                     int width, int height) {
    HistoryScale h;
    // Entries 0..count are read, so the shorter history limits count: 10 asked with 8 entries
    // gives 7, and an empty history gives -1.
    h.count = std::min<int>(count, static_cast<int>(std::min(chiSquare.size(), autocorrelation.size())) - 1);
    if (h.count < 1) return h;
    const int c = h.count;
    h.step = width / (c + 1);
    // With the factor 1.2 below, this leaves log10(14.4), about 1.16 decades, above the latest
    // positive value.
    double largest = 12.0 * chiSquare[c];
    double smallest = chiSquare[c];
    for (int i = 1; i <= c; ++i) {
        largest = std::max<double>(largest, chiSquare[i]);
        smallest = std::min<double>(smallest, chiSquare[i]);
    }
    h.bottom = Log10OrZero(0.8 * smallest);
    h.top = Log10OrZero(1.2 * largest);
    // A flat zero history has no decades to show; draw it on one.
    h.scale = h.top > h.bottom ? height / (h.top - h.bottom) : height;
    return h;
}

std::string ChiSquareText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

}  // namespace

FitHistoryLines ComputeFitHistoryLines(std::span<const float> chiSquare,
                                       std::span<const float> autocorrelation, int count,
                                       int width, int height) {
    FitHistoryLines lines;
    const HistoryScale h = ScaleOf(chiSquare, autocorrelation, count, width, height);
    const int c = h.count, step = h.step;
    const double bottom = h.bottom, scale = h.scale;
    for (int i = 1; i <= c; ++i) {
        lines.ChiSquare.push_back(
            {(i - 1) * step, Pixel(height - (Log10OrZero(chiSquare[i - 1]) - bottom) * scale),
             i * step, Pixel(height - (Log10OrZero(chiSquare[i]) - bottom) * scale)});
        // No bottom is subtracted here: 0 lies on the bottom edge and 1 stands one decade high.
        lines.Autocorrelation.push_back({(i - 1) * step,
                                         Pixel(height - autocorrelation[i - 1] * scale), i * step,
                                         Pixel(height - autocorrelation[i] * scale)});
    }
    return lines;
}

FitHistoryTicks ComputeFitHistoryTicks(std::span<const float> chiSquare,
                                       std::span<const float> autocorrelation, int count,
                                       int width, int height) {
    FitHistoryTicks ticks;
    const HistoryScale h = ScaleOf(chiSquare, autocorrelation, count, width, height);
    if (h.count < 1) return ticks;
    auto row = [&](double decade) { return Pixel(height - (decade - h.bottom) * h.scale); };
    const int first = static_cast<int>(std::ceil(h.bottom)), last = static_cast<int>(std::floor(h.top));
    if (h.top > h.bottom && last >= first) {
        // Rounds up to at most six labels: 13 decades give a stride of 3 and five labels.
        const int every = std::max(1, (last - first + 1 + 5) / 6);
        for (int d = first; d <= last; d += every) ticks.ChiSquare.push_back({row(d), ChiSquareText(std::pow(10.0, d))});
    }
    // Fewer than two decades inside: the ends are numbered too.
    if (ticks.ChiSquare.size() < 2) {
        // Goes in front to keep the ticks in rising order; a flat range gets this one alone.
        ticks.ChiSquare.insert(ticks.ChiSquare.begin(), {row(h.bottom), ChiSquareText(std::pow(10.0, h.bottom))});
        if (h.top > h.bottom) ticks.ChiSquare.push_back({row(h.top), ChiSquareText(std::pow(10.0, h.top))});
    }
    // Count 20 gives a stride of 3, labelling 0 to 18.
    const int every = std::max(1, (h.count + 7) / 8);
    for (int i = 0; i <= h.count; i += every) ticks.Iterations.push_back({i * h.step, std::to_string(i)});
    return ticks;
}

}  // namespace kiv
