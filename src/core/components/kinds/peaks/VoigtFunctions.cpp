#include "components/kinds/peaks/VoigtFunctions.h"

#include <array>
#include <cmath>

namespace kiv::voigt {

namespace {

constexpr double kDawsonCoefficients[34] = {
    0.1999999999972224,    -0.1840000000029998,   0.1558399999965025,    -0.1216640000043988,
    0.0877081599940391,    -0.0585141248086907,   0.0362157301623914,    -0.0208497654398036,
    0.011196011634627,     -0.0056231896167109,   0.0026487634172265,    -0.00117322670757704,
    0.00048995199780088,   -0.0001933630801528,   7.22877446788e-05,     -2.56555124979e-05,
    8.6620736841e-06,      -2.7876379719e-06,     8.566873627e-07,       -2.518433784e-07,
    7.09360221e-08,        -1.91732257e-08,       4.9801256e-09,         -1.2447734e-09,
    2.997777e-10,          -6.9645e-11,           1.56262e-11,           -3.3897e-12,
    7.116e-13,             -1.447e-13,            2.85e-14,              -5.5e-15,
    1e-15,                 -2e-16,
};

constexpr double kNodes[10] = {0.245340708, 0.737473729, 1.23407622, 1.73853771, 2.254974,
                               2.788806066, 3.34785457,  3.94476404, 4.60368245, 5.38748089};
constexpr double kWeights[10] = {0.46224367,     0.286675505,    0.109017206,   0.0248105209,
                                 0.00324377334,  0.000228338636, 7.80255648e-6, 1.08606937e-7,
                                 4.3994099e-10,  2.22939365e-13};
constexpr double kOneOverPi = 0.318309886;

// -2 / n for the recurrence of the derivatives D(n).
struct MinusTwoOverN {
    double value[52];
    constexpr MinusTwoOverN() : value{} {
        for (int n = 1; n < 52; ++n) value[n] = -2.0 / n;
    }
};
constexpr MinusTwoOverN kMinusTwoOverN;

// Region I: exp(y^2 - x^2) cos(2xy), without the underflowing far part.
inline double RegionIOscillation(double x, double y) {
    return (x * x - y * y > 70.0) ? 0.0 : std::exp(y * y - x * x) * std::cos(2.0 * x * y);
}

// Region I's series at one abscissa: D(n-2), D(n-1) and the sum so far.
struct SeriesLane {
    double x, previous, last, sum;
    bool done = false;
    SeriesLane(double x0, double y, double dawson)
        : x(x0), previous(dawson), last(1.0 - 2.0 * x0 * dawson), sum(y * last) {}
    // Two orders per pass: the even one n only feeds the recurrence, the odd
    // one adds its term (yPower = y^(n+1)); the series is done when that term
    // is below 1e-8 of the sum (an even order never changes the last term).
    void Step(int n, double yPower) {
        const double even = kMinusTwoOverN.value[n] * (previous + x * last);
        const double odd = kMinusTwoOverN.value[n + 1] * (last + x * even);
        previous = even;
        last = odd;
        const double term = ((n / 2) & 1 ? -odd : odd) * yPower;
        sum += term;
        done = std::fabs(term) < 1e-8 * std::fabs(sum);
    }
};

double DraysonRegionI(double x, double y) {
    SeriesLane lane(x, y, Dawson(x));
    if (y > 1e-8) {
        const double y2 = y * y;
        double yPower = y;
        for (int n = 2; n + 1 <= 51 && !lane.done; n += 2) {
            yPower *= y2;
            lane.Step(n, yPower);
        }
    }
    return RegionIOscillation(x, y) - 1.12837917 * lane.sum;
}

double DraysonRegionII(double x, double y) {
    double sum = 0.0;
    for (int j = 0; j < 10; ++j) {
        const double t = kNodes[j];
        const double tm = t - x, tp = x + t;
        sum += kWeights[j] * (4.0 * t * t - 2.0) *
               (tm * std::atan(tm / y) + tp * std::atan(tp / y) -
                (y / 2.0) * (std::log(tp * tp + y * y) + std::log(tm * tm + y * y)));
    }
    return kOneOverPi * sum;
}

double DraysonRegionIII(double x, double y) {
    const double y2 = y * y;
    double sum = 0.0;
    for (int j = 0; j < 10; ++j) {
        const double t = kNodes[j];
        sum += kWeights[j] * (1.0 / (y2 + (x + t) * (x + t)) + 1.0 / (y2 + (x - t) * (x - t)));
    }
    return y * kOneOverPi * sum;
}

// Real part of a / (z^2 - b) scaled: (v x - (u - b) y) / ((u - b)^2 + v^2).
inline double Pole(double x, double y, double u, double v, double b) {
    const double ub = u - b;
    return (v * x - ub * y) / (ub * ub + v * v);
}

}  // namespace

double Dawson(double x) {
    if (x > 5.0) {
        const double u = 1.0 / (x * x);
        const double r =
            -u * (0.5 + u * (0.75 + u * (1.875 + u * (6.5625 + u * (29.53125 + u * (162.4218 + u * 1055.7421))))));
        return (1.0 - r) / (2.0 * x);
    }
    const double q = x / 5.0;
    const double m = 4.0 * q * q - 2.0;
    double b = 0.0, b1 = 0.0, b2 = 0.0;
    for (int j = 33; j >= 0; --j) {
        b2 = b1;
        b1 = b;
        // c - b'' does not wait for the product: a shorter dependency chain.
        b = m * b1 + (kDawsonCoefficients[j] - b2);
    }
    return q * (b - b1);
}

double Drayson(double x, double y) {
    if ((y < 1.0 && x < 4.0) || y < 1.8 / (x + 1.0)) return DraysonRegionI(x, y);
    if (y >= 2.5 || x >= 4.0) return DraysonRegionIII(x, y);
    return DraysonRegionII(x, y);
}

namespace {

inline bool FarField(double x, double y) { return y >= 5.0 || x >= 5.0; }

inline double FarPoles(double x, double y) {
    const double u = x * x - y * y;
    const double v = 2.0 * x * y;
    return 0.51242424 * Pole(x, y, u, v, 0.2752551) + 0.05176536 * Pole(x, y, u, v, 2.724745);
}

}  // namespace

double PolesOrDrayson(double x, double y) {
    if (FarField(x, y)) return FarPoles(x, y);
    // Nearer the centre the three-pole form and the short Maclaurin series
    // are far off (a 14 % step in the flank at x = 2, three times the height
    // at the centre as y nears 1.8), which both spoils the shape and stalls
    // the fit at the steps.
    return Drayson(x, y);
}

namespace {

void DawsonPair(double x0, double x1, double& f0, double& f1) {
    if (x0 > 5.0 || x1 > 5.0) {
        f0 = Dawson(x0);
        f1 = Dawson(x1);
        return;
    }
    const double q0 = x0 / 5.0, q1 = x1 / 5.0;
    const double m0 = 4.0 * q0 * q0 - 2.0, m1 = 4.0 * q1 * q1 - 2.0;
    double b0 = 0.0, b01 = 0.0, b02 = 0.0;
    double b1 = 0.0, b11 = 0.0, b12 = 0.0;
    for (int j = 33; j >= 0; --j) {
        b02 = b01;
        b01 = b0;
        b0 = m0 * b01 + (kDawsonCoefficients[j] - b02);
        b12 = b11;
        b11 = b1;
        b1 = m1 * b11 + (kDawsonCoefficients[j] - b12);
    }
    f0 = q0 * (b0 - b01);
    f1 = q1 * (b1 - b11);
}

// Region I at two abscissae with the same y, the two recurrences interleaved;
// each ends exactly where DraysonRegionI would.
void DraysonRegionIPair(double x0, double x1, double y, double& v0, double& v1) {
    double f0, f1;
    DawsonPair(x0, x1, f0, f1);
    SeriesLane lane0(x0, y, f0), lane1(x1, y, f1);
    if (y > 1e-8) {
        const double y2 = y * y;
        double yPower = y;
        for (int n = 2; n + 1 <= 51 && !(lane0.done && lane1.done); n += 2) {
            yPower *= y2;
            if (!lane0.done) lane0.Step(n, yPower);
            if (!lane1.done) lane1.Step(n, yPower);
        }
    }
    v0 = RegionIOscillation(x0, y) - 1.12837917 * lane0.sum;
    v1 = RegionIOscillation(x1, y) - 1.12837917 * lane1.sum;
}

bool InRegionI(double x, double y) { return (y < 1.0 && x < 4.0) || y < 1.8 / (x + 1.0); }

}  // namespace

void DraysonPair(double x0, double x1, double y, double& v0, double& v1) {
    if (InRegionI(x0, y) && InRegionI(x1, y)) {
        DraysonRegionIPair(x0, x1, y, v0, v1);
        return;
    }
    v0 = Drayson(x0, y);
    v1 = Drayson(x1, y);
}

void PolesOrDraysonPair(double x0, double x1, double y, double& v0, double& v1) {
    const bool far0 = FarField(x0, y), far1 = FarField(x1, y);
    if (!far0 && !far1) {
        DraysonPair(x0, x1, y, v0, v1);
        return;
    }
    v0 = far0 ? FarPoles(x0, y) : Drayson(x0, y);
    v1 = far1 ? FarPoles(x1, y) : Drayson(x1, y);
}

namespace {

// 28 terms keep Weideman's series within 1e-9 of |w| and 1e-6 of Re w
// (checked against libcerf down to y = 1e-4) inside the radius below.
constexpr int kWeidemanTerms = 28;
constexpr int kHalfTerms = kWeidemanTerms / 2;
// Beyond this |z| eight terms of the asymptotic series are within 1e-8 of
// Re w; exp(-x^2), which the series lacks, is below 1e-15 there.
constexpr double kFarRadiusSquared = 36.0;
constexpr double kInvSqrtPi = 0.56418958354775628;

// Coefficients of Weideman's series: a discrete Fourier transform of
// exp(-t^2) (L^2 + t^2) at t = L tan(theta / 2), made once; kept split into
// even and odd powers so that the two halves run as independent chains.
struct WeidemanSeries {
    double L = 0.0;
    std::array<double, kHalfTerms> even{}, odd{};
    WeidemanSeries() {
        const int n = kWeidemanTerms, m = 2 * n, size = 2 * m;
        L = std::sqrt(n / std::sqrt(2.0));
        const double pi = 3.14159265358979323846;
        // f at k = -m+1 .. m-1 after the shift: index i holds k = i (i < m)
        // or k = i - 2m; k = -m contributes 0.
        std::array<double, 4 * kWeidemanTerms> f{};
        for (int i = 0; i < size; ++i) {
            const int k = i < m ? i : i - size;
            if (k == -m) continue;
            const double t = L * std::tan(k * pi / m / 2.0);
            f[static_cast<std::size_t>(i)] = std::exp(-t * t) * (L * L + t * t);
        }
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int i = 0; i < size; ++i) sum += f[static_cast<std::size_t>(i)] * std::cos(2.0 * pi * i * (j + 1) / size);
            (j % 2 ? odd : even)[static_cast<std::size_t>(j / 2)] = sum / size;
        }
    }
};

const WeidemanSeries kWeideman;

// i / (sqrt(pi) z) * sum (2k-1)!! / (2 z^2)^k, in real arithmetic:
// q = 1 / (2 z^2) = conj(z)^2 / (2 |z|^4). Eight terms at |z| = 6, five
// beyond |z| = 12 and three beyond 40 keep the sum within the accuracy of
// the near series (the header's figures):
// most channels of a peak lie far out.
constexpr double kSeries[] = {1.0, 1.0, 3.0, 15.0, 105.0, 945.0, 10395.0, 135135.0, 2027025.0};

std::complex<double> FarFaddeeva(double x, double y, double r2) {
    const double inv = 1.0 / (2.0 * r2 * r2);
    const double qr = (x * x - y * y) * inv, qi = -2.0 * x * y * inv;
    const int terms = r2 >= 1600.0 ? 3 : r2 >= 144.0 ? 5 : 8;
    double sr = kSeries[terms], si = 0.0;
    for (int k = terms - 1; k >= 0; --k) {
        const double t = sr * qr - si * qi + kSeries[k];
        si = sr * qi + si * qr;
        sr = t;
    }
    // i s / z = i s conj(z) / |z|^2
    const double ar = (sr * x + si * y) / r2, ai = (si * x - sr * y) / r2;
    return {-ai * kInvSqrtPi, ar * kInvSqrtPi};
}

}  // namespace

std::complex<double> Faddeeva(double x, double y) {
    const double r2 = x * x + y * y;
    if (r2 >= kFarRadiusSquared) return FarFaddeeva(x, y, r2);
    // Real arithmetic throughout: std::complex's checked products would
    // double the cost of the series.
    const WeidemanSeries& w = kWeideman;
    const double lr = w.L + y, li = -x;  // L - i z
    const double nr = w.L - y, ni = x;   // L + i z
    const double d = 1.0 / (lr * lr + li * li);
    const double zr = (nr * lr + ni * li) * d, zi = (ni * lr - nr * li) * d;  // Z = (L + iz) / (L - iz)
    const double z2r = zr * zr - zi * zi, z2i = 2.0 * zr * zi;
    // p(Z) = E(Z^2) + Z O(Z^2): two Horner chains side by side.
    double er = w.even[kHalfTerms - 1], ei = 0.0, or_ = w.odd[kHalfTerms - 1], oi = 0.0;
    for (int j = kHalfTerms - 2; j >= 0; --j) {
        const double te = er * z2r - ei * z2i + w.even[static_cast<std::size_t>(j)];
        ei = er * z2i + ei * z2r;
        er = te;
        const double to = or_ * z2r - oi * z2i + w.odd[static_cast<std::size_t>(j)];
        oi = or_ * z2i + oi * z2r;
        or_ = to;
    }
    const double pr = er + or_ * zr - oi * zi, pi = ei + or_ * zi + oi * zr;
    // 1 / (L - iz) and its square.
    const double ir = lr * d, ii = -li * d;
    const double sr = ir * ir - ii * ii, si = 2.0 * ir * ii;
    return {2.0 * (pr * sr - pi * si) + kInvSqrtPi * ir, 2.0 * (pr * si + pi * sr) + kInvSqrtPi * ii};
}

double Voigt(double x, double y) {
    // The series' real part loses its last digits to cancellation right on
    // the axis; there V is the Gaussian itself.
    if (y == 0.0) return std::exp(-x * x);
    return Faddeeva(x, y).real();
}

}  // namespace kiv::voigt
