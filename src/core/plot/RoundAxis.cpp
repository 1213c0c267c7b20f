/*
 * Decodes the scale bits of an axis flag word, converts values to and from that scale, and
 * supplies rounded limits and label choices for the axis. ScaleOf decides the scale for both
 * transforms, so a value must go forward and back with the same flags.
 */
#include "plot/RoundAxis.h"

#include <cmath>

#include "components/AxisRounding.h"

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

// Limits that are not finite never reach RoundAxisLimits; the step is then 1. A minimum of 5 with
// an infinite maximum gives 5 to 6, and two bad limits give 0 to 1.
RoundedAxis RoundAxis(double min, double max, std::uint16_t flags) {
    if (!std::isfinite(min) || !std::isfinite(max)) {
        const double start = std::isfinite(min) ? min : 0.0;
        return {start, 1.0, std::isfinite(max) ? max : start + 1.0};
    }
    const AxisLimits a = RoundAxisLimits(min, max, flags);
    // No negative zero: it would be printed as "-0".
    return {a.Start + 0.0, a.Step, a.End + 0.0};
}

// The more decades are shown, the fewer labels remain: with 3 decades 1, 2, 3, 5, 7, 10, 15 and 20
// are labelled, with 5 decades 1, 2, 5 and 10, and from 7 on just 1 and 10.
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
