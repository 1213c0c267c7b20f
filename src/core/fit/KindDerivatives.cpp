#include "fit/KindDerivatives.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>

#include "components/kinds/Peak.h"
#include "components/kinds/backgrounds/BackgroundMath.h"
#include "components/kinds/backgrounds/PolynomBackground.h"
#include "components/kinds/peaks/SymmetricPeaks.h"
#include "components/kinds/peaks/VoigtFunctions.h"

namespace kiv {

namespace {

using namespace peakconst;

constexpr double kTwoOverSqrtPi = 1.1283791670955126;

enum class Shape { None, Gauss, Lorentz, PseudoVoigt, Voigt2, Voigt4, Voigt6, Polynom };

Shape ShapeOf(const ComponentBase& c) {
    const char* name = c.ClassName();
    if (!std::strcmp(name, "GaussPeak")) return Shape::Gauss;
    if (!std::strcmp(name, "LorentzPeak")) return Shape::Lorentz;
    if (!std::strcmp(name, "PseudoVoigtPeak")) return Shape::PseudoVoigt;
    if (!std::strcmp(name, "Voigt2Peak")) return Shape::Voigt2;
    if (!std::strcmp(name, "Voigt4Peak")) return Shape::Voigt4;
    if (!std::strcmp(name, "Voigt6Peak")) return Shape::Voigt6;
    if (!std::strcmp(name, "PolynomBackground")) {
        const auto& p = static_cast<const PolynomBackground&>(c);
        const int y = p.YScale();
        // Only the linear intensity scale has the simple chain rule below.
        if (y == bgmath::ScaleReciprocal || y == bgmath::ScaleLogarithmic || y == bgmath::ScaleSquareRoot)
            return Shape::None;
        return Shape::Polynom;
    }
    return Shape::None;
}

// Faddeeva function w(z) on the upper half plane, with its derivative.
std::complex<double> Faddeeva(double x, double y) { return voigt::Faddeeva(x, y); }

// Central difference of a smooth scalar function of one width (the Voigt
// kinds' mapping from widths to mixing, full width and height factor).
double Slope(const std::function<double(double)>& f, double x) {
    const double h = 1e-6 * std::max(std::fabs(x), 1e-12);
    return (f(x + h) - f(x - h)) / (2.0 * h);
}

void Prepare(Component1Dim& c, ValueDerivatives& out, int first, int last) {
    out.First = first;
    out.Last = last;
    const std::size_t size = last >= first ? static_cast<std::size_t>(last - first + 1) : 0;
    // The columns keep their storage from one call to the next.
    out.Columns.resize(static_cast<std::size_t>(c.Count()));
    for (auto& column : out.Columns) column.assign(size, 0.0);
}

bool PeakDerivatives(Peak& peak, Shape shape, ValueDerivatives& out, int first, int last) {
    const int n = peak.Count();
    if (n < 3) return false;
    Prepare(peak, out, std::max(peak.FirstChannel, first), std::min(peak.LastChannel, last));
    const double E = peak.ParameterValue(0), H = peak.ParameterValue(1), W = peak.ParameterValue(2);
    const double A = peak.Asymmetric && n > 3 ? peak.ParameterValue(3) : 0.0;
    auto column = [&](int i) -> std::vector<double>* {
        return i < n ? &out.Columns[static_cast<std::size_t>(i)] : nullptr;
    };
    auto* dE = column(0);
    auto* dH = column(1);
    auto* dW = column(2);
    auto* d3 = column(3);
    const bool area = !(peak.Terms & PeakTermHeight);
    const double w2 = W, w3 = n > 3 ? peak.ParameterValue(3) : 0.0;

    // Voigt-2: the mixing, full width and area-to-height factor are scalar
    // maps of the two widths, differentiated once per call.
    VoigtApproximation v{};
    double factor = 1.0, dFactor2 = 0.0, dFactor3 = 0.0;
    double dEta2 = 0, dEta3 = 0, dR2 = 0, dR3 = 0;
    if (shape == Shape::Voigt2) {
        if (n < 4) return false;
        v = ApproximateVoigt(w2, w3);
        if (v.R == 0.0) return true;  // the kind draws nothing
        auto heightFactor = [&](double a, double b) {
            if (!area) return 1.0;
            const VoigtApproximation u = ApproximateVoigt(a, b);
            const double perHeight = u.R * ((1.0 - u.Eta) * GaussAreaFactor + u.Eta * LorentzAreaFactor);
            return perHeight != 0.0 ? 1.0 / perHeight : 0.0;
        };
        factor = heightFactor(w2, w3);
        if (area) {
            dFactor2 = Slope([&](double x) { return heightFactor(x, w3); }, w2);
            dFactor3 = Slope([&](double x) { return heightFactor(w2, x); }, w3);
        }
        dEta2 = Slope([&](double x) { return ApproximateVoigt(x, w3).Eta; }, w2);
        dEta3 = Slope([&](double x) { return ApproximateVoigt(w2, x).Eta; }, w3);
        dR2 = Slope([&](double x) { return ApproximateVoigt(x, w3).R; }, w2);
        dR3 = Slope([&](double x) { return ApproximateVoigt(w2, x).R; }, w3);
    }

    // Voigt-4 and -6: value = I F V(x, y), x = 2s|d|/|w3|, y = s|w2|/|w3|,
    // F = 2s/(sqrt(pi)|w3|) for an area, 1/V(0, y) for a height.
    const double u = std::fabs(w3);
    double vxFactor = 0, vy = 0, vF = 0, dFdy = 0, dFdu = 0;
    if (shape == Shape::Voigt4 || shape == Shape::Voigt6) {
        if (n < 4 || w3 == 0.0) return false;  // the Lorentzian of no Gauss width: differences
        vxFactor = 2.0 * S / u;
        vy = S * std::fabs(w2) / u;
        if (area) {
            vF = kTwoOverSqrtPi * S / u;
            dFdu = -vF / u;
        } else {
            const double v0 = Faddeeva(0.0, vy).real();
            if (v0 == 0.0) return false;
            vF = 1.0 / v0;
            dFdy = -(2.0 * vy * v0 - kTwoOverSqrtPi) / (v0 * v0);
        }
    }

    double offset = 0, sign = 1;
    peak.EnergyMapping(offset, sign);
    const double kinetic = peak.KineticSign();
    const Spectrum1Dim* s = peak.Data();
    if (!s) return false;
    for (int c = out.First; c <= out.Last; ++c) {
        const std::size_t i = static_cast<std::size_t>(c - out.First);
        const double e = offset + sign * s->EnergyTable[static_cast<std::size_t>(c)];
        const double d = e - E;
        switch (shape) {
            case Shape::Gauss: {
                const double dk = kinetic * d;
                const bool up = dk > 0.0;
                const double sa = up ? 1.0 + A : 1.0 - A;
                const double a = dk * sa * K / W;
                if (std::fabs(a) >= GaussCutOff) break;
                const double g = std::exp(-a * a);
                (*dE)[i] = 2.0 * a * H * g * kinetic * sa * K / W;
                (*dH)[i] = g;
                (*dW)[i] = 2.0 * a * a * H * g / W;
                if (d3 && peak.Asymmetric) (*d3)[i] = -2.0 * a * H * g * std::fabs(dk) * K / W;
                break;
            }
            case Shape::Lorentz: {
                const double dk = kinetic * d;
                const bool up = dk > 0.0;
                const double sa = up ? 1.0 + A : 1.0 - A;
                const double a = dk * sa * 2.0 / W;
                const double L = 1.0 / (a * a + 1.0);
                const double dA = -2.0 * a * H * L * L;
                (*dE)[i] = dA * (-kinetic * sa * 2.0 / W);
                (*dH)[i] = L;
                (*dW)[i] = dA * (-a / W);
                if (d3 && peak.Asymmetric) (*d3)[i] = dA * std::fabs(dk) * 2.0 / W;
                break;
            }
            case Shape::PseudoVoigt: {
                const double m = w3;
                const double a = 2.0 * d / W, g = K * d / W;
                const double L = 1.0 / (a * a + 1.0);
                const double G = std::fabs(g) >= GaussCutOff ? 0.0 : std::exp(-g * g);
                const double dd = H * (m * (-2.0 * a * L * L) * (2.0 / W) + (1.0 - m) * G * (-2.0 * g) * (K / W));
                (*dE)[i] = -dd;
                (*dH)[i] = m * L + (1.0 - m) * G;
                (*dW)[i] = H * (2.0 * a * a * L * L * m + 2.0 * g * g * (1.0 - m) * G) / W;
                if (d3) (*d3)[i] = H * (L - G);
                break;
            }
            case Shape::Voigt2: {
                const double r = v.R, eta = v.Eta;
                const double a = 2.0 * d / r, g = K * d / r;
                const double L = 1.0 / (a * a + 1.0);
                const double G = std::fabs(g) >= GaussCutOff ? 0.0 : std::exp(-g * g);
                const double profile = eta * L + (1.0 - eta) * G;
                const double amplitude = H * factor;
                const double dd = amplitude * (eta * (-2.0 * a * L * L) * (2.0 / r) + (1.0 - eta) * G * (-2.0 * g) * (K / r));
                const double dr = amplitude * (eta * 2.0 * a * a * L * L + (1.0 - eta) * 2.0 * g * g * G) / r;
                const double dEta = amplitude * (L - G);
                (*dE)[i] = -dd;
                (*dH)[i] = factor * profile;
                (*dW)[i] = dr * dR2 + dEta * dEta2 + H * profile * dFactor2;
                (*d3)[i] = dr * dR3 + dEta * dEta3 + H * profile * dFactor3;
                break;
            }
            case Shape::Voigt4:
            case Shape::Voigt6: {
                const double x = std::fabs(d) * vxFactor, y = vy;
                const std::complex<double> w = Faddeeva(x, y);
                // w'(z) = -2 z w(z) + 2i / sqrt(pi); V = Re w, so dV/dx = Re w'
                // and dV/dy = -Im w'.
                const double dVdx = -2.0 * (x * w.real() - y * w.imag());
                const double dVdy = 2.0 * (x * w.imag() + y * w.real()) - kTwoOverSqrtPi;
                const double V = w.real();
                const double sd = d > 0.0 ? 1.0 : (d < 0.0 ? -1.0 : 0.0);
                const double byY = H * (vF * dVdy + V * dFdy);  // d value / dy
                const double s2 = w2 > 0.0 ? 1.0 : (w2 < 0.0 ? -1.0 : 0.0);
                const double s3 = w3 > 0.0 ? 1.0 : -1.0;
                (*dE)[i] = H * vF * dVdx * (-sd * vxFactor);
                (*dH)[i] = vF * V;
                (*dW)[i] = byY * s2 * S / u;
                (*d3)[i] = s3 * (H * vF * dVdx * (-x / u) + byY * (-y / u) + H * V * dFdu);
                break;
            }
            default: return false;
        }
    }
    return true;
}

bool PolynomDerivatives(PolynomBackground& p, ValueDerivatives& out, int windowFirst, int windowLast) {
    if (p.Values.empty()) return false;
    const int first = std::max({p.FirstChannel, p.ValueFirst, windowFirst});
    const int last = std::min({p.LastChannel, p.ValueFirst + p.ValueCount() - 1, windowLast});
    Prepare(p, out, first, last);
    bgmath::PolynomCoefficients k;
    int index = 0;
    int slot[6] = {-1, -1, -1, -1, -1, -1};
    double* fields[6] = {&k.e0, &k.a, &k.b, &k.c, &k.d, &k.e};
    for (int bit = 0; bit < 6; ++bit)
        if (p.Terms & (1u << bit)) {
            if (index >= p.Count()) return false;
            slot[bit] = index;
            *fields[bit] = p.ParameterValue(index++);
        }
    const int xCode = p.XScale();
    auto put = [&](int bit, std::size_t i, double value) {
        if (slot[bit] >= 0) out.Columns[static_cast<std::size_t>(slot[bit])][i] = value;
    };
    for (int c = first; c <= last; ++c) {
        const std::size_t i = static_cast<std::size_t>(c - first);
        double x = p.GetEnergy(c);
        if (p.Terms & 1u) x -= k.e0;
        const double t = bgmath::TransformX(x, xCode);
        double dt = 1.0;  // dt/dx
        switch (xCode) {
            case bgmath::ScaleReciprocal: dt = x != 0 ? -1.0 / (x * x) : 0.0; break;
            case bgmath::ScaleLogarithmic: dt = x > 0 ? 1.0 / x : 0.0; break;
            case bgmath::ScaleSquareRoot: dt = x > 0 ? 0.5 / std::sqrt(x) : 0.0; break;
            default: break;
        }
        const bool reciprocal = (p.Terms & 2u) && t != 0;
        double df = 0.0;  // df/dt
        if (reciprocal) df -= k.a / (t * t);
        if (p.Terms & 8u) df += k.c;
        if (p.Terms & 16u) df += 2.0 * k.d * t;
        if (p.Terms & 32u) df += 3.0 * k.e * t * t;
        put(0, i, -df * dt);
        put(1, i, reciprocal ? 1.0 / t : 0.0);
        put(2, i, 1.0);
        put(3, i, t);
        put(4, i, t * t);
        put(5, i, t * t * t);
    }
    return true;
}

}  // namespace

bool HasAnalyticDerivatives(const ComponentBase& component) { return ShapeOf(component) != Shape::None; }

bool AnalyticDerivatives(ComponentBase& component, ValueDerivatives& out, int first, int last) {
    const Shape shape = ShapeOf(component);
    switch (shape) {
        case Shape::None: return false;
        case Shape::Polynom: return PolynomDerivatives(static_cast<PolynomBackground&>(component), out, first, last);
        default: return PeakDerivatives(static_cast<Peak&>(component), shape, out, first, last);
    }
}

}  // namespace kiv
