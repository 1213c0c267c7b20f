#include "plot/RoundAxis.h"

#include <cmath>

namespace kiv {

AxisScale ScaleOf(std::uint16_t flags) {
    switch (flags & axisflags::ScaleMask) {
    case 2: return AxisScale::SquareRoot;
    case 3: return AxisScale::Logarithmic;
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

namespace {

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Loops below stop after this many rounds even when floating-point
// resolution makes a step vanish against a large limit.
constexpr int MaxRounds = 10000;

}  // namespace

RoundedAxis RoundAxis(double min, double max, std::uint16_t flags) {
    RoundedAxis a;
    if (!std::isfinite(min) || !std::isfinite(max)) {
        a.start = std::isfinite(min) ? min : 0.0;
        a.end = std::isfinite(max) ? max : a.start + 1;
        a.step = 1;
        return a;
    }
    if (max == min) max += 1;
    const double range = max - min;

    if (flags & 0x02) {
        const bool logarithmic = (flags & axisflags::ScaleMask) == 3;
        const double g = min > 0 ? std::log10(min) - 0.49 : 0.0;
        double e = std::floor(g);
        const double third = range * 0.33333334;
        for (int i = 0; i < MaxRounds && std::pow(10.0, e) > third; ++i) e -= 1;
        const double step = std::pow(10.0, e);
        double start = step * std::trunc((min - step) / step - 1);
        for (int i = 0; i < MaxRounds && (start + step <= min || (logarithmic && start == 0)); ++i)
            start += step;
        double u = std::pow(10.0, std::floor(std::log10(max)) + 1);
        if (max / u <= 0.3) u /= 10;
        if (range < u) u = step;
        // A maximum not above 0 has no decade; fall back to the step so the
        // trimming below ends.
        if (!(u > 0) || !std::isfinite(u)) u = step;
        double end = step * std::trunc((max + step) / step + 1);
        for (int i = 0; i < MaxRounds && max < end - u; ++i) end -= u;
        if (min < 0) start = 0;
        if ((flags & axisflags::ScaleMask) != 0 && min <= 0) start = step;
        a = {start, step, end};
    } else {
        const double m = std::copysign(std::pow(10.0, std::floor(std::log10(std::fabs(range)))), range);
        const double q = range / m;
        const double step = m * (q < 1.5 ? 0.1 : q <= 3 ? 0.2 : q <= 7 ? 0.5 : 1.0);
        const double start = Sign(min) == Sign(step) ? step * std::trunc(min / step)
                                                     : step * std::trunc(min / step - 0.99999);
        const double end = Sign(max) == Sign(step) ? step * std::trunc(max / step + 0.99999)
                                                   : step * std::trunc(max / step);
        a = {start, step, end};
    }
    if (!(flags & axisflags::Rounded)) {
        a.start = min;
        a.end = max;
    }
    // No negative zero: it would be printed as "-0".
    a.start += 0.0;
    a.end += 0.0;
    return a;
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
