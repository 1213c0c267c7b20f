#include "components/AxisRounding.h"

#include <cmath>

namespace kiv {

namespace {

double Trunc(double x) { return std::trunc(x); }

int Sign(double x) { return (x > 0.0) - (x < 0.0); }

// Zero has a sign of its own.
bool SameSign(double a, double b) { return Sign(a) == Sign(b); }

}  // namespace

AxisLimits RoundAxisLimits(double min, double max, int flags) {
    AxisLimits r;
    if (max == min) max = max + 1.0;
    const double range = max - min;
    const int scale = flags & AxisScaleBits;

    if (flags & 0x02) {
        // Square-root and logarithmic scales: decades.
        const double g = min > 0.0 ? std::log10(min) - 0.49 : 0.0;
        double e = std::floor(g);
        while (std::pow(10.0, e) > range * 0.33333334) e -= 1.0;
        const double step = std::pow(10.0, e);
        double start = step * Trunc((min - step) / step - 1.0);
        for (int guard = 0; guard < 100000 && (start + step <= min || (scale == 3 && start == 0.0));
             ++guard)
            start += step;
        const double p = std::pow(10.0, std::floor(std::log10(max)) + 1.0);
        double u = (max / p <= 0.3) ? p / 10.0 : p;
        if (range < u) u = step;
        double end = step * Trunc((max + step) / step + 1.0);
        for (int guard = 0; guard < 100000 && max < end - u; ++guard) end -= u;
        if (min < 0.0) start = 0.0;
        if (scale != 0 && min <= 0.0) start = step;
        r.Start = start;
        r.Step = step;
        r.End = end;
    } else {
        double m = std::pow(10.0, std::floor(std::log10(std::fabs(range))));
        if (range < 0.0) m = -m;
        const double q = range / m;
        const double step = m * (q < 1.5 ? 0.1 : q <= 3.0 ? 0.2 : q <= 7.0 ? 0.5 : 1.0);
        r.Step = step;
        r.Start = SameSign(min, step) ? step * Trunc(min / step) : step * Trunc(min / step - 0.99999);
        r.End = SameSign(max, step) ? step * Trunc(max / step + 0.99999) : step * Trunc(max / step);
    }
    if (!(flags & AxisRoundedLimits)) {
        r.Start = min;
        r.End = max;
    }
    return r;
}

}  // namespace kiv
