#include "components/AxisRounding.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kiv {

namespace {

int Sign(double x) { return (x > 0.0) - (x < 0.0); }

// Zero has a sign of its own.
bool SameSign(double a, double b) { return Sign(a) == Sign(b); }

// The stepping loops below move a limit by a few steps; the bound only
// matters when a step vanishes against the limit's magnitude.
constexpr int MaxSteps = 10000;

RoundedAxis RoundDecades(double min, double max, int scale) {
    // This scale ascends: a range given high to low is the same range.
    if (min > max) std::swap(min, max);
    const double range = max - min;
    if (!std::isfinite(range)) return {min, max * 0.1 - min * 0.1, max};
    const double g = min > 0.0 ? std::log10(min) - 0.49 : 0.0;
    // The first power of ten not above a third of the range.
    double e = std::min(std::floor(g), std::floor(std::log10(range * 0.33333334)) + 1.0);
    for (int i = 0; i < MaxSteps && std::pow(10.0, e) > range * 0.33333334; ++i) e -= 1.0;
    const double step = std::pow(10.0, e);
    double start = step * std::trunc((min - step) / step - 1.0);
    for (int i = 0; i < MaxSteps && (start + step <= min || (scale == 3 && start == 0.0)); ++i) start += step;
    const double p = std::pow(10.0, std::floor(std::log10(max)) + 1.0);
    double u = (max / p <= 0.3) ? p / 10.0 : p;
    if (!(u > 0.0) || range < u) u = step;
    double end = step * std::trunc((max + step) / step + 1.0);
    for (int i = 0; i < MaxSteps && max < end - u; ++i) end -= u;
    if (min < 0.0) start = 0.0;
    if (scale != 0 && min <= 0.0) start = step;
    // Nothing above 0 on this scale: an axis of one step all the same.
    if (end <= start) end = start + step;
    return {start, step, end};
}

RoundedAxis RoundLinear(double min, double max) {
    const double range = max - min;
    if (!std::isfinite(range)) return {min, max * 0.1 - min * 0.1, max};
    double m = std::pow(10.0, std::floor(std::log10(std::fabs(range))));
    if (range < 0.0) m = -m;
    const double q = range / m;
    const double step = m * (q < 1.5 ? 0.1 : q <= 3.0 ? 0.2 : q <= 7.0 ? 0.5 : 1.0);
    const double start = SameSign(min, step) ? step * std::trunc(min / step) : step * std::trunc(min / step - 0.99999);
    const double end = SameSign(max, step) ? step * std::trunc(max / step + 0.99999) : step * std::trunc(max / step);
    return {start, step, end};
}

}  // namespace

AxisScale ScaleOf(std::uint16_t flags) {
    switch (flags & axisflags::ScaleMask) {
    case axisflags::ScaleSquareRoot: return AxisScale::SquareRoot;
    case axisflags::ScaleLogarithmic: return AxisScale::Logarithmic;
    default: return AxisScale::Linear;
    }
}

double AxisTransform(double value, std::uint16_t flags) {
    switch (ScaleOf(flags)) {
    case AxisScale::SquareRoot: return value < 0 ? 0.0 : std::sqrt(value);
    case AxisScale::Logarithmic: return value > 0 ? std::log10(value) : 0.0;
    case AxisScale::Linear: break;
    }
    return value;
}

double AxisInverse(double value, std::uint16_t flags) {
    switch (ScaleOf(flags)) {
    case AxisScale::SquareRoot: return value * value;
    case AxisScale::Logarithmic: return std::exp(value * 2.302585093);
    case AxisScale::Linear: break;
    }
    return value;
}

RoundedAxis RoundAxis(double min, double max, std::uint16_t flags) {
    if (!std::isfinite(min) || !std::isfinite(max)) {
        const double start = std::isfinite(min) ? min : 0.0;
        return {start, 1.0, std::isfinite(max) ? max : start + 1.0};
    }
    if (max == min) max = max + 1.0;
    const bool nonLinear = (flags & axisflags::NonLinear) != 0;
    RoundedAxis r = nonLinear ? RoundDecades(min, max, flags & axisflags::ScaleMask) : RoundLinear(min, max);
    if (!(flags & axisflags::Rounded)) {
        r.start = nonLinear ? std::min(min, max) : min;
        r.end = nonLinear ? std::max(min, max) : max;
    }
    // No negative zero: it would be printed as "-0".
    r.start += 0.0;
    r.end += 0.0;
    return r;
}

bool DecadeLabelWanted(int m, long n) {
    switch (m) {
    case 1:
    case 10: return true;
    case 5: return n <= 6;
    case 2: return n < 6;
    case 3:
    case 7:
    case 15:
    case 20: return n < 4;
    case 4:
    case 6:
    case 8:
    case 9:
    case 12: return n < 3;
    case 11:
    case 13:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19: return n < 2;
    default: return false;
    }
}

}  // namespace kiv
