/*
 * Evaluates the background curves and solves the least-squares passes behind the polynomial
 * estimate, on plain numbers and arrays. The polynomial passes transform their samples, gather
 * weighted sums in Sums and let Solve turn these into a line or a mean. The Shirley step is found
 * by repeated passes that feed the last curve back into the net counts, while the Tougaard
 * background is a single sum over a tabulated kernel. No state is kept between calls; scratch
 * vectors belong to the caller and are resized here.
 */
#include "components/kinds/backgrounds/BackgroundMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::bgmath {

// Arguments outside a transform's domain give a plain number instead of an infinity or NaN. A
// reciprocal of 0 stays 0, which PolynomValue then recognises and leaves out of its a / t term.
double TransformX(double x, int code) {
    switch (code) {
    case ScaleReciprocal: return x != 0 ? 1.0 / x : x;
    case ScaleLogarithmic: return x > 0 ? std::log(x) : 0.0;
    case ScaleSquareRoot: return x >= 0 ? std::sqrt(x) : 0.0;
    default: return x;
    }
}

double BackTransformY(double f, int code) {
    switch (code) {
    case ScaleReciprocal: return f != 0 ? 1.0 / f : f;
    case ScaleLogarithmic:
        // exp(70) is above 1e30 already: clamp so the result stays in 1e-30..1e30.
        if (f > 70) return 1e30;
        if (f < -70) return 1e-30;
        return std::clamp(std::exp(f), 1e-30, 1e30);
    case ScaleSquareRoot:
        if (f > 100000) return 1e30;
        // Catches negative f as well: squaring -3 would give 9 counts for a polynomial that has
        // fallen below zero.
        if (f < 1e-15) return 1e-30;
        return f * f;
    default: return f;
    }
}

double TransformY(double y, int code) {
    switch (code) {
    case ScaleReciprocal: return y != 0 ? 1.0 / y : y;
    case ScaleLogarithmic: return y > 0 ? std::log(y) : 0.0;
    case ScaleSquareRoot: return y > 0 ? std::sqrt(y) : 0.0;
    default: return y;
    }
}

// Propagates s through the derivative of TransformY at count q. With q = 100 and s = 10 the
// logarithm gives 0.1 and the square root 0.5. The minus sign of the reciprocal has no effect in
// the fits, which use the square.
double TransformYUncertainty(double s, double q, int code) {
    switch (code) {
    case ScaleReciprocal: return q != 0 ? -s / (q * q) : s;
    case ScaleLogarithmic: return q != 0 ? s / q : s;
    // d sqrt(q) = dq / (2 sqrt(q)); without s the weight would not depend on the data's scatter.
    case ScaleSquareRoot: return q > 0 ? 0.5 * s / std::sqrt(q) : 0.0;
    default: return s;
    }
}

// Item order and code order differ: item 2 is the square root with code 4, item 3 the logarithm
// with code 3. ItemOfScaleCode is the inverse, so a new scale needs an entry in both.
int ScaleCodeOfItem(int item) {
    switch (item) {
    case 1: return ScaleReciprocal;
    case 2: return ScaleSquareRoot;
    case 3: return ScaleLogarithmic;
    default: return ScaleLinear;
    }
}

int ItemOfScaleCode(int code) {
    switch (code) {
    case ScaleReciprocal: return 1;
    case ScaleSquareRoot: return 2;
    case ScaleLogarithmic: return 3;
    default: return 0;
    }
}

const char* ScaleName(int code) {
    switch (code) {
    case ScaleReciprocal: return "Reciprocal";
    case ScaleLogarithmic: return "Logarithmic";
    case ScaleSquareRoot: return "Square root";
    default: return "Linear";
    }
}

// The E0 shift comes before the x transform, and the y back-transform acts on the finished sum.
// With terms 13 (E0, b, c), e0 = 4, b = 5, c = 2 and energy 10 on linear scales, t is 6 and the
// value 17; a square root y scale makes it 289.
double PolynomValue(double energy, unsigned terms, const PolynomCoefficients& k, int xCode, int yCode) {
    double x = energy;
    if (terms & 1u) x -= k.e0;
    const double t = TransformX(x, xCode);
    double f = 0;
    if ((terms & 2u) && t != 0) f += k.a / t;
    if (terms & 4u) f += k.b;
    if (terms & 8u) f += k.c * t;
    if (terms & 16u) f += k.d * t * t;
    if (terms & 32u) f += k.e * t * t * t;
    return BackTransformY(f, yCode);
}

namespace {

// Weighted moments of the samples, enough to solve a line without visiting the data again. Add
// leaves n alone, so the passes must increment it for each sample they accept.
struct Sums {
    double s0 = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
    int n = 0;
    void Add(double x, double y, double w) {
        s0 += w;
        sx += w * x;
        sy += w * y;
        sxx += w * x * x;
        sxy += w * x * y;
        syy += w * y * y;
    }
};

LineFit Solve(const Sums& s, bool fullLine, double fallbackU) {
    LineFit f;
    f.s0 = s.s0; f.sx = s.sx; f.sy = s.sy; f.sxx = s.sxx; f.sxy = s.sxy; f.syy = s.syy;
    f.n = s.n;
    // Nothing usable was summed. The negated comparison also catches a NaN weight sum; the result
    // is zero coefficients with the caller's fallback uncertainty and n of at least 1.
    if (s.n <= 0 || !(s.s0 > 0) || !std::isfinite(s.s0)) {
        f.n = std::max(s.n, 1);
        f.p = f.r = 0;
        f.sp = f.sr = fallbackU;
        return f;
    }
    if (fullLine) {
        const double d = s.s0 * s.sxx - s.sx * s.sx;
        // Normal equations of y = p + r * x. The points (0, 1) and (1, 3) with weight 1 give d =
        // 1, p = 1 and r = 2.
        f.p = (s.sy * s.sxx - s.sxy * s.sx) / d;
        f.r = (s.sxy * s.s0 - s.sx * s.sy) / d;
        // The weighted sum of squared deviations from the line, expanded into the moments and
        // divided by n. For points exactly on the line it comes to 0, apart from rounding.
        f.variance = (f.r * f.r * s.sxx + f.p * f.p * s.s0 + s.syy - 2 * (f.r * s.sxy + f.p * s.sy - f.p * f.r * s.sx)) / s.n;
        f.sp = std::sqrt(std::abs(s.sxx * f.variance / d));
        f.sr = std::sqrt(std::abs(f.variance * s.s0 / d));
        if (std::isfinite(f.p) && std::isfinite(f.r) && std::isfinite(f.sp) && std::isfinite(f.sr)) return f;
        // All abscissae equal: a line is undefined there, the weighted mean still is.
    }
    f.p = s.sy / s.s0;
    f.sp = 1.0 / s.s0;
    f.r = 0;
    f.sr = f.sp;
    return f;
}

// A zero uncertainty would give infinite weight and let one channel rule the fit; it becomes
// weight 0 instead, which the linear pass skips.
double Weight(double su) {
    const double w = 1.0 / (su * su);
    return std::isfinite(w) ? w : 0.0;
}

}  // namespace

// Takes d and e as known and removes their terms first, so only the constant p and, if selected,
// the slope r are left to fit. The subtraction is done in transformed coordinates, where the
// polynomial is defined.
LineFit PolynomLinearPass(std::span<const PolynomSample> samples, bool slopeSelected, double d, double e,
                          int xCode, int yCode, double fallbackU) {
    Sums s;
    for (const auto& smp : samples) {
        const double x = TransformX(smp.energy, xCode);
        const double y = TransformY(smp.y, yCode) - d * x * x - e * x * x * x;
        const double w = Weight(TransformYUncertainty(smp.u, smp.count, yCode));
        if (w <= 0 || !std::isfinite(y) || !std::isfinite(x)) continue;  // a channel without weight adds nothing
        s.Add(x, y, w);
        ++s.n;
    }
    return Solve(s, slopeSelected, fallbackU);
}

LineFit PolynomCurvaturePass(std::span<const PolynomSample> triples, bool cubicSelected, int xCode, int yCode,
                             double fallbackU) {
    Sums s;
    // Steps by whole triples, so leftover samples at the end are ignored: of 7 samples the last is
    // not used.
    for (size_t i = 0; i + 3 <= triples.size(); i += 3) {
        const auto& pm = triples[i];
        const auto& c = triples[i + 1];
        const auto& pp = triples[i + 2];
        const double x = TransformX(c.energy, xCode);
        const double y0 = TransformY(c.y, yCode);
        double dp = TransformY(pp.y, yCode) - y0;
        double dm = y0 - TransformY(pm.y, yCode);
        // Differences below 1e-5 of the centre value count as flat, which keeps rounding noise out
        // of the fit. At y0 = 1000 a difference of 0.005 is dropped and 0.02 is kept.
        if (std::abs(dp) < 1e-5 * std::abs(y0)) dp = 0;
        if (std::abs(dm) < 1e-5 * std::abs(y0)) dm = 0;
        const double su0 = TransformYUncertainty(c.u, c.count, yCode);
        const double sup = TransformYUncertainty(pp.u, pp.count, yCode);
        const double sum = TransformYUncertainty(pm.u, pm.count, yCode);
        const double w = 1.0 / (2 * su0 * su0 + sup * sup + sum * sum);
        if (!std::isfinite(w) || w <= 0 || !std::isfinite(x) || !std::isfinite(dm - dp)) continue;
        s.Add(x, dm - dp, w);
        ++s.n;
    }
    LineFit f = Solve(s, cubicSelected, fallbackU);
    f.p /= 2;
    f.sp /= 2;
    f.r /= 6;
    f.sr /= 6;
    return f;
}

// The term (at + pi / 2) * k runs from 0 to 1 across the step. A negative width flips the sign of
// arg, so a positive height then falls towards higher energy.
double ArcTanValue(double energy, double e0, double height, double width, double base) {
    constexpr double k = 1.0 / std::numbers::pi;
    double arg = (energy - e0) / width;
    double at;
    if (std::isnan(arg)) {
        // Zero width at the centre: the middle of the step.
        at = 0;
    } else {
        at = std::atan(arg);  // +-inf gives +-pi/2: a sharp step
    }
    return (at + std::numbers::pi / 2) * height * k + base - 0.5 * height * k;
}

// The caller decides which side of the threshold a channel is on, since the distance has no sign.
// With a = 2, b = 1.5 and a distance of 4 the law adds 16 to the base; an overflowing power adds
// 0.
double WanierValue(double energy, double e0, double a, double b, double base, bool aboveThreshold) {
    if (!aboveThreshold) return base;
    const double d = std::abs(energy - e0);
    double v = a * std::pow(d, b);
    if (!std::isfinite(v)) v = 0;  // distance 0 with a negative exponent from a batch line
    return v + base;
}

// Each pass scales the running integral of net counts so that the curve climbs by D over the
// range, starting from B at the end without losses. Those net counts depend on the curve itself,
// hence the iteration.
int ShirleyCompute(std::span<const double> energy, std::span<const double> counts, const ShirleySetup& s,
                   std::span<double> values, std::vector<double>& work) {
    const int lo = s.lo, hi = s.hi;
    const int n = hi - lo + 1;
    if (n <= 0) return 0;
    const double D = s.difference, B = s.base;
    if (n == 1) {
        values[0] = B + D;
        return 0;
    }
    auto clampc = [&](int c) { return std::clamp(c, lo, hi); };
    int a = s.first, b = s.last;
    int g = 0;
    if (s.gap > 0) {
        const int bb = std::clamp(b, 1, int(energy.size()) - 1);
        const double step = std::abs(energy[bb] - energy[bb - 1]);
        // Turns the gap into whole channels, rounded to nearest, using the channel spacing at the
        // end of the range: a gap of 1.2 at spacing 0.5 gives int(2.9) = 2. A zero spacing makes
        // the quotient infinite and the gap 0.
        const double gc = s.gap / step + 0.5;
        g = (std::isfinite(gc) && gc < 1e9) ? int(gc) : 0;
    }
    // The curve is written g channels towards the loss side, so the integration range is extended
    // that way, but not past the computed range.
    if (!s.binding) a = std::max(a - g, lo);
    else b = std::min(b + g, hi);

    work.resize(size_t(n));
    double* w = work.data() - lo;   // w[c] for c in lo..hi
    double* v = values.data() - lo;
    for (int c = lo + 1; c <= hi; ++c) w[c] = std::abs(energy[c] - energy[c - 1]);
    // The end channels get half a spacing, as in the trapezoid rule. For two channels lo + 1 is
    // hi, so this line must read the spacing before the next one halves it.
    w[lo] = w[lo + 1] / 2;
    w[hi] /= 2;

    // The starting curve is flat at B, with B + D beyond the loss side of the range. Channels that
    // the passes do not reach keep these values.
    for (int c = lo; c <= hi; ++c) v[c] = B;
    if (!s.binding) {
        for (int c = lo; c <= std::min(a, hi); ++c) v[c] = B + D;
    } else {
        for (int c = std::max(b, lo); c <= hi; ++c) v[c] = B + D;
    }

    const int passes = std::max(1, s.iterations);
    double kPrev = 0;
    int pass = 0;
    while (true) {
        ++pass;
        double S = 0;
        for (int c = b; c >= a; --c) {
            const int cc = clampc(c);
            S += (counts[cc] - v[cc]) * w[cc];
        }
        // Chosen so that K times the full integral is D. An integral of 0 makes K infinite, or NaN
        // when D is 0 too.
        const double K = D / S;
        if (!std::isfinite(K)) {
            // No net counts over the range: the step is spread as if the
            // signal were flat, a ramp from B + D down to B, which is the
            // Shirley curve of a uniform signal.
            double total = 0;
            for (int c = b; c >= a; --c) total += w[clampc(c)];
            double F = 0;
            if (!s.binding) {
                for (int l = b; l >= a; --l) {
                    F += w[clampc(l)];
                    v[clampc(l - g)] = B + (total > 0 ? D * F / total : 0.0);
                }
            } else {
                for (int i = a; i <= b; ++i) {
                    F += w[clampc(i)];
                    v[clampc(i + g)] = B + (total > 0 ? D * F / total : 0.0);
                }
            }
            return pass;
        }
        double F = 0;
        if (!s.binding) {
            for (int l = b; l >= a; --l) {
                const int I = clampc(l), J = clampc(l - g);
                // v[J] is read before it is overwritten. Without a gap F therefore adds up the
                // same terms as S, and the last channel reaches B + D.
                F += (counts[I] - v[J]) * w[I];
                v[J] = B + K * F;
            }
        } else {
            for (int i = a; i <= b; ++i) {
                const int I = clampc(i), J = clampc(i + g);
                F += (counts[I] - v[J]) * w[I];
                v[J] = B + K * F;
            }
        }
        // kPrev starts at 0, so with a tolerance below 1 the first pass can end the loop only if K
        // is 0 or a single pass is allowed.
        if (pass >= passes || std::abs(kPrev - K) <= s.tolerance * std::abs(K)) break;
        kPrev = K;
    }
    return pass;
}

// Row 0 has d = 0 and belongs with the two-parameter kernel, which ignores d. In the
// three-parameter form it would have a pole at t * t = c, near a loss of 40.5.
TougaardCrossSection TougaardPreset(int t) {
    static constexpr TougaardCrossSection table[] = {
        {2866, 1643, 0}, {434, 551, 436}, {325, 542, 275}, {132, 325, 96}, {73, 260, 62}, {16.5, 230, 4.5},
    };
    if (t < 0 || t > 5) t = 0;
    return table[t];
}

double TougaardKernel(double t, double gap, double c, double d, bool threeParameter) {
    // Losses inside the gap contribute nothing, and the negated test sends a NaN loss the same
    // way.
    if (!(t > gap)) return 0;
    double den;
    if (threeParameter) {
        const double q = c - t * t;
        den = q * q + d * t * t;
    } else {
        const double q = t * t + c;
        den = q * q;
    }
    const double k = (t - gap) / den;
    return std::isfinite(k) ? k : 0.0;  // a pole from parameters outside any material's range
}

// The kernel is tabulated once, from the spacings below hi, and then used by channel distance for
// every channel, which presumes even spacing. Each weight needs the energy of the next channel, so
// hi has none.
void TougaardPrepare(std::span<const double> energy, std::span<const double> counts, const TougaardSetup& s,
                     std::vector<double>& kernel, std::vector<double>& weighted) {
    const int lo = s.lo, hi = s.hi;
    const int n = hi - lo + 1;
    kernel.resize(size_t(std::max(n, 0)));
    weighted.resize(size_t(std::max(n - 1, 0)));
    for (int m = 0; m < n; ++m)
        kernel[size_t(m)] = TougaardKernel(energy[size_t(hi)] - energy[size_t(hi - m)], s.gap, s.c, s.d, s.threeParameter);
    for (int c = lo; c < hi; ++c)
        weighted[size_t(c - lo)] = (counts[size_t(c)] - s.base) * (energy[size_t(c + 1)] - energy[size_t(c)]);
}

void TougaardDirect(std::span<const double> energy, std::span<const double> counts, const TougaardSetup& s,
                    std::span<double> values, std::vector<double>& kernel, std::vector<double>& weighted) {
    const int n = s.hi - s.lo + 1;
    if (n <= 0) return;
    TougaardPrepare(energy, counts, s, kernel, weighted);
    for (int i = n - 2; i >= 0; --i) {
        double sum = 0;
        // Channel i collects the losses of the channels from i up to n - 2, with k - i as the
        // distance. With a gap of 0 or more kernel[0] is 0, so a channel adds nothing to itself.
        for (int k = n - 2; k >= i; --k) sum += kernel[size_t(k - i)] * weighted[size_t(k)];
        values[size_t(i)] = sum * s.b + s.base;
    }
    values[size_t(n - 1)] = s.base;
}

}  // namespace kiv::bgmath
