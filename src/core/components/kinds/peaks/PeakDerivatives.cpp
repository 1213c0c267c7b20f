/*
 * Fills one column per parameter with the derivative of a peak's value at each channel, for the
 * symmetric kinds. One function serves them all: it clips the channel range, works out what
 * depends on the widths alone, then loops over the channels and applies the chain rule for the
 * chosen shape. The Voigt-2 width maps are differentiated numerically, the other formulas in
 * closed form. The result is true only if the formulas follow the kinds' Compute, so a change of
 * shape there needs the same change here.
 */
#include "components/kinds/peaks/PeakDerivatives.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>

#include "components/kinds/peaks/SymmetricPeaks.h"
#include "components/kinds/peaks/VoigtFunctions.h"

namespace kiv {

using namespace peakconst;

namespace {

// The constant of w'(z) = -2 z w(z) + 2i / sqrt(pi). It enters dV/dy and, multiplied by S / u, the
// area normalisation.
constexpr double kTwoOverSqrtPi = 1.1283791670955126;

// Faddeeva function w(z) on the upper half plane, with its derivative.
std::complex<double> Faddeeva(double x, double y) { return voigt::Faddeeva(x, y); }

// Central difference of a smooth scalar function of one width (the Voigt
// kinds' mapping from widths to mixing, full width and height factor).
double Slope(const std::function<double(double)>& f, double x) {
    // The step is relative, so narrow and broad widths lose about the same share of digits: x = 2
    // gives h = 2e-6. The floor keeps h above zero at x = 0, where the quotient would otherwise be
    // 0 / 0.
    const double h = 1e-6 * std::max(std::fabs(x), 1e-12);
    return (f(x + h) - f(x - h)) / (2.0 * h);
}

}  // namespace

// Returns false when the shape has too few parameters, no data, or no usable Voigt normalisation;
// the columns then hold no derivatives to use, even though Prepare may already have run.
bool PeakShapeDerivatives(Peak& peak, PeakShape shape, ValueDerivatives& out, int first, int last) {
    const int n = peak.Count();
    if (n < 3) return false;
    // Only channels inside both the peak's own range and the requested one are covered. Columns
    // are indexed from out.First, not from channel 0.
    out.Prepare(peak.Count(), std::max(peak.FirstChannel, first), std::min(peak.LastChannel, last));
    const double E = peak.ParameterValue(0), H = peak.ParameterValue(1), W = peak.ParameterValue(2);
    const double A = peak.Asymmetric && n > 3 ? peak.ParameterValue(3) : 0.0;
    auto column = [&](int i) -> std::vector<double>* {
        // Null when the peak lacks that parameter. The Voigt branches use d3 unchecked because
        // they return earlier when n is below 4.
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
    if (shape == PeakShape::Voigt2) {
        if (n < 4) return false;
        v = ApproximateVoigt(w2, w3);
        if (v.R == 0.0) return true;  // the kind draws nothing
        // The factor from parameter 1 to the profile height: 1 if it is a height already, else the
        // inverse of Voigt2Peak::AreaPerHeight. An area per height of 1.5 gives 0.667.
        auto heightFactor = [&](double a, double b) {
            if (!area) return 1.0;
            const VoigtApproximation u = ApproximateVoigt(a, b);
            const double perHeight = u.R * ((1.0 - u.Eta) * GaussAreaFactor + u.Eta * LorentzAreaFactor);
            return perHeight != 0.0 ? 1.0 / perHeight : 0.0;
        };
        factor = heightFactor(w2, w3);
        // For a height the factor is constantly 1, so both slopes keep their initial 0.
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
    if (shape == PeakShape::Voigt4 || shape == PeakShape::Voigt6) {
        if (n < 4 || w3 == 0.0) return false;  // the Lorentzian of no Gauss width: differences
        vxFactor = 2.0 * S / u;
        vy = S * std::fabs(w2) / u;
        if (area) {
            vF = kTwoOverSqrtPi * S / u;
            // In area mode F is proportional to 1 / u, hence -F / u. In height mode F depends on u
            // through y only, and dFdu stays 0.
            dFdu = -vF / u;
        } else {
            const double v0 = Faddeeva(0.0, vy).real();
            if (v0 == 0.0) return false;
            vF = 1.0 / v0;
            // Quotient rule on 1 / V(0, y), with dV/dy = 2 y V - 2 / sqrt(pi) at x = 0.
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
        // Brings the table energy onto the scale of the position parameter: offset 100, sign -1
        // and table value 40 give 60.
        const double e = offset + sign * s->EnergyTable[static_cast<std::size_t>(c)];
        const double d = e - E;
        switch (shape) {
            case PeakShape::Gauss: {
                const double dk = kinetic * d;
                const bool up = dk > 0.0;
                const double sa = up ? 1.0 + A : 1.0 - A;
                const double a = dk * sa * K / W;
                // Compute returns 0 from here on; nothing is written, so the entries keep what
                // Prepare put there.
                if (std::fabs(a) >= GaussCutOff) break;
                const double g = std::exp(-a * a);
                (*dE)[i] = 2.0 * a * H * g * kinetic * sa * K / W;
                (*dH)[i] = g;
                (*dW)[i] = 2.0 * a * a * H * g / W;
                // Raising A changes sa by +1 where dk is positive and by -1 elsewhere. Either way
                // the product with dk is the absolute distance.
                if (d3 && peak.Asymmetric) (*d3)[i] = -2.0 * a * H * g * std::fabs(dk) * K / W;
                break;
            }
            case PeakShape::Lorentz: {
                const double dk = kinetic * d;
                const bool up = dk > 0.0;
                const double sa = up ? 1.0 + A : 1.0 - A;
                const double a = dk * sa * 2.0 / W;
                const double L = 1.0 / (a * a + 1.0);
                // The derivative of the value in a, the scaled distance, and not in the asymmetry
                // A. The three columns below multiply it by the derivative of a in their own
                // parameter.
                const double dA = -2.0 * a * H * L * L;
                (*dE)[i] = dA * (-kinetic * sa * 2.0 / W);
                (*dH)[i] = L;
                (*dW)[i] = dA * (-a / W);
                if (d3 && peak.Asymmetric) (*d3)[i] = dA * std::fabs(dk) * 2.0 / W;
                break;
            }
            case PeakShape::PseudoVoigt: {
                const double m = w3;
                const double a = 2.0 * d / W, g = K * d / W;
                const double L = 1.0 / (a * a + 1.0);
                const double G = std::fabs(g) >= GaussCutOff ? 0.0 : std::exp(-g * g);
                // Derivative in d. Since d = e - E, the position column is its negative.
                const double dd = H * (m * (-2.0 * a * L * L) * (2.0 / W) + (1.0 - m) * G * (-2.0 * g) * (K / W));
                (*dE)[i] = -dd;
                (*dH)[i] = m * L + (1.0 - m) * G;
                (*dW)[i] = H * (2.0 * a * a * L * L * m + 2.0 * g * g * (1.0 - m) * G) / W;
                // Zero at the centre and at half the full width, where L and G agree (1 and 1/2);
                // there the mixing has no effect.
                if (d3) (*d3)[i] = H * (L - G);
                break;
            }
            case PeakShape::Voigt2: {
                const double r = v.R, eta = v.Eta;
                const double a = 2.0 * d / r, g = K * d / r;
                const double L = 1.0 / (a * a + 1.0);
                const double G = std::fabs(g) >= GaussCutOff ? 0.0 : std::exp(-g * g);
                const double profile = eta * L + (1.0 - eta) * G;
                const double amplitude = H * factor;
                const double dd = amplitude * (eta * (-2.0 * a * L * L) * (2.0 / r) + (1.0 - eta) * G * (-2.0 * g) * (K / r));
                // Derivative in the common full width r, which scales a and g together. Each width
                // parameter acts through r, eta and the height factor, so its column has three
                // terms.
                const double dr = amplitude * (eta * 2.0 * a * a * L * L + (1.0 - eta) * 2.0 * g * g * G) / r;
                const double dEta = amplitude * (L - G);
                (*dE)[i] = -dd;
                (*dH)[i] = factor * profile;
                (*dW)[i] = dr * dR2 + dEta * dEta2 + H * profile * dFactor2;
                (*d3)[i] = dr * dR3 + dEta * dEta3 + H * profile * dFactor3;
                break;
            }
            case PeakShape::Voigt4:
            case PeakShape::Voigt6: {
                const double x = std::fabs(d) * vxFactor, y = vy;
                const std::complex<double> w = Faddeeva(x, y);
                // w'(z) = -2 z w(z) + 2i / sqrt(pi); V = Re w, so dV/dx = Re w'
                // and dV/dy = -Im w'.
                const double dVdx = -2.0 * (x * w.real() - y * w.imag());
                const double dVdy = 2.0 * (x * w.imag() + y * w.real()) - kTwoOverSqrtPi;
                const double V = w.real();
                // The profile depends on the absolute distance, whose slope is this sign; at the
                // exact centre the position derivative is 0.
                const double sd = d > 0.0 ? 1.0 : (d < 0.0 ? -1.0 : 0.0);
                // y enters twice, through the profile and, in height mode, through the
                // normalisation F.
                const double byY = H * (vF * dVdy + V * dFdy);  // d value / dy
                const double s2 = w2 > 0.0 ? 1.0 : (w2 < 0.0 ? -1.0 : 0.0);
                // Zero was ruled out before the loop, so two cases are enough. Parameter 3 acts
                // through x, y and, for an area, directly through F, which gives the three terms
                // of its column.
                const double s3 = w3 > 0.0 ? 1.0 : -1.0;
                (*dE)[i] = H * vF * dVdx * (-sd * vxFactor);
                (*dH)[i] = vF * V;
                (*dW)[i] = byY * s2 * S / u;
                (*d3)[i] = s3 * (H * vF * dVdx * (-x / u) + byY * (-y / u) + H * V * dFdu);
                break;
            }
        }
    }
    return true;
}

}  // namespace kiv
