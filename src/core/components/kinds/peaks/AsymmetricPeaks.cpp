/*
 * Draws and measures three peak shapes that are lopsided in energy: a metallic line with a
 * power-law tail, a Lorentzian skewed by an arctangent exponential, and a damped oscillator.
 * EstimateFromMarkers runs the base estimate first, then adds or rescales parameters. Compute
 * stops if BeginWalk fails and otherwise hands Walk a function of energy. ShapeAt evaluates the
 * same formula straight from the parameters, so the two have to be changed together. The area is a
 * closed form for the skewed Lorentzian and an integral over the spectrum for the other two.
 */
#include "components/kinds/peaks/AsymmetricPeaks.h"

#include <cmath>
#include <numbers>

namespace kiv {

using namespace peakconst;

namespace {

// The fourth box ("&Asymmetry") is always present for these kinds.
void CheckFourthBox(TermsDialogSpec* dialog) {
    // Both callers run Peak::InitTermsDialog first. A missing dialog, or one with fewer than four
    // boxes, is left as it is, since index 3 would lie outside the list.
    if (!dialog || dialog->Boxes.size() < 4) return;
    dialog->Boxes[3].Checked = true;
    // Checked but disabled, so the user sees the term and cannot clear it; ReadTermsDialog
    // accordingly sets PeakTermAsymmetry without looking at the box.
    dialog->Boxes[3].Enabled = false;
}

}  // namespace

// ---------------------------------------------------------- Doniach-Sunjic

bool DoniachSunjicPeak::EstimateFromMarkers() {
    if (!Peak::EstimateFromMarkers()) return false;
    // At the starting value 0 the shape is a plain Lorentzian, so the estimated height and width
    // fit it unchanged.
    DefineParameter(3, {.Name = "Alpha", .Value = 0.0, .Low = -0.5, .High = 0.5, .Step = 0.05,
                        .DiffBase = 0.01, .Width = 6, .Precision = 4});
    return true;
}

void DoniachSunjicPeak::InitTermsDialog() {
    Peak::InitTermsDialog();
    CheckFourthBox(TermsDialog.get());
}

void DoniachSunjicPeak::ReadTermsDialog() {
    Peak::ReadTermsDialog();
    Terms |= PeakTermAsymmetry;
}

namespace {

// The Doniach-Sunjic line with d on a kinetic orientation: the slow tail
// (d < 0 for Alpha > 0) lies at lower kinetic energy, higher binding energy,
// on every scale.
struct DoniachSunjicShape {
    double e0, height, g, a, kinetic;
    double operator()(double e) const {
        const double d = kinetic * (e - e0);
        // The exp of a log is the power (d^2 + g^2)^((1 - a) / 2). With a = 0 the whole is height
        // * g^2 / (d^2 + g^2), a Lorentzian of half width g. Otherwise the value at e0 is not the
        // height: for a = 0.1 and g = 0.5 it is height * 0.5^0.1 * cos(0.05 pi), about 0.92
        // height.
        return height * g * std::cos((1.0 - a) * std::atan(d / g) + std::numbers::pi * a / 2.0) /
               std::exp(std::log(d * d + g * g) * (1.0 - a) / 2.0);
    }
};

}  // namespace

void DoniachSunjicPeak::Compute() {
    if (!BeginWalk()) return;
    // The shape takes the half width, so the width parameter is halved here, in ShapeAt and in
    // ShapeArea alike.
    const double g = PeakWidthValue / 2.0;
    ShapeFactor = g;
    Walk(DoniachSunjicShape{CentreEnergy, PeakHeightValue, g, ParameterValue(3), kineticSign_});
}

double DoniachSunjicPeak::ShapeAt(double e) const {
    return DoniachSunjicShape{ParameterValue(0), ParameterValue(1), ParameterValue(2) / 2.0, ParameterValue(3),
                              KineticSign()}(e);
}

// With Alpha not 0 the maximum moves off the position and is lower than the
// intensity: the tables list the profile's own height and FWHM.
ComponentBase::ParameterMeaning DoniachSunjicPeak::DescribeParameter(int k) const {
    switch (k) {
        case 0: return {"position of the line (its maximum when Alpha is 0)", Quantity::Energy};
        case 1: return {"amplitude (the height when Alpha is 0)", Quantity::Counts};
        case 2: return {"lifetime width: the FWHM when Alpha is 0", Quantity::Energy};
        case 3: return {"Alpha: the asymmetry index", Quantity::None};
        default: return Peak::DescribeParameter(k);
    }
}

double DoniachSunjicPeak::UnitAreaHeight() const {
    // The shape is proportional to the amplitude, so the ratio does not depend on it. It gives the
    // amplitude parameter of a line of area 1, not that line's maximum; a zero area yields 0
    // instead of a division by zero.
    const double area = ShapeArea(), height = ParameterValue(1);
    return area != 0.0 ? height / area : 0.0;
}

// With Alpha > 0 the tail falls as |d|^(Alpha - 1): its integral grows
// without bound, so the area is the one over the spectrum's energy range.
double DoniachSunjicPeak::ShapeArea() const {
    const double w = ParameterValue(2);
    return IntegrateOverSpectrum(
        DoniachSunjicShape{ParameterValue(0), ParameterValue(1), w / 2.0, ParameterValue(3), KineticSign()}, w);
}

// ------------------------------------------------------------- PCI-Kuchiev

bool PciKuchievPeak::EstimateFromMarkers() {
    if (!Peak::EstimateFromMarkers()) return false;
    DefineParameter(3, {.Name = "KsiParam", .Value = 0.0, .Low = -10.0, .High = 10.0, .Step = 0.01,
                        .DiffBase = 0.001, .Width = 6, .Precision = 4});
    return true;
}

void PciKuchievPeak::InitTermsDialog() {
    Peak::InitTermsDialog();
    CheckFourthBox(TermsDialog.get());
}

void PciKuchievPeak::ReadTermsDialog() {
    Peak::ReadTermsDialog();
    Terms |= PeakTermAsymmetry;
}

void PciKuchievPeak::Compute() {
    if (!BeginWalk()) return;
    const double xi = ParameterValue(3);
    const double t = std::numbers::pi * xi;
    double norm = 1.0;
    // t / sinh(t) tends to 1 at t = 0 but would be computed as 0 / 0 there. Below 1e-6 it differs
    // from 1 by about t^2 / 6, less than 2e-13, so 1 is used. For KsiParam 0.5, t is 1.571,
    // sinh(t) is 2.301 and norm is 0.683.
    if (std::fabs(t) >= 1e-6) {
        const double et = std::exp(t);
        norm = t / ((et - 1.0 / et) / 2.0);
    }
    const double e0 = CentreEnergy, width = PeakWidthValue, amplitude = PeakHeightValue * norm;
    const double kinetic = kineticSign_;
    ShapeFactor = 2.0 / width;
    // x on a kinetic orientation: KsiParam > 0 puts the tail at higher kinetic
    // energy (an Auger electron that gains), < 0 at lower (a photoelectron).
    Walk([=](double e) {
        const double x = 2.0 * kinetic * (e - e0) / width;
        // The maximum lies at x = xi, not at the position. With KsiParam 0.5 and width 1 it is
        // 0.25 away from e0 and reaches 0.683 * 1.272, about 0.87 of the height parameter.
        return amplitude / (1.0 + x * x) * std::exp(2.0 * xi * std::atan(x));
    });
}

double PciKuchievPeak::ShapeAt(double e) const {
    const double xi = ParameterValue(3), t = std::numbers::pi * xi;
    const double norm = std::fabs(t) >= 1e-6 ? t / std::sinh(t) : 1.0;
    const double x = 2.0 * KineticSign() * (e - ParameterValue(0)) / ParameterValue(2);
    return ParameterValue(1) * norm / (1.0 + x * x) * std::exp(2.0 * xi * std::atan(x));
}

ComponentBase::ParameterMeaning PciKuchievPeak::DescribeParameter(int k) const {
    switch (k) {
        case 0: return {"position of the Lorentzian", Quantity::Energy};
        case 1: return {"height of the Lorentzian when KsiParam is 0", Quantity::Counts};
        case 2: return {"lifetime width: the FWHM when KsiParam is 0", Quantity::Energy};
        case 3: return {"KsiParam: the post-collision asymmetry", Quantity::None};
        default: return Peak::DescribeParameter(k);
    }
}

// KsiParam does not enter, because the norm factor in the shape already cancels its effect on the
// area.
double PciKuchievPeak::UnitAreaHeight() const { return 1.0 / (LorentzAreaFactor * std::fabs(ParameterValue(2))); }

// The integral of exp(2 xi atan x) / (1 + x^2) is sinh(pi xi) / xi, which the
// factor t / sinh(t) cancels: the Lorentzian's area whatever KsiParam.
double PciKuchievPeak::ShapeArea() const {
    return LorentzAreaFactor * std::fabs(ParameterValue(2)) * ParameterValue(1);
}

// ------------------------------------------------------------------- Drude

Peak::ReportColumn DrudePeak::ReportedParameter(int k) const {
    constexpr double hartreePerEv = 0.03674849345601803;
    ReportColumn c = Peak::ReportedParameter(k);
    // The intensity is a product of height, energy and width, so it carries two energy factors and
    // is scaled twice; the other parameters are scaled once. An energy of 27.2114 becomes 1.
    c.Value *= k == 1 ? hartreePerEv * hartreePerEv : hartreePerEv;
    // The converted numbers are smaller, so more decimals are shown. A negative precision is
    // passed on unchanged.
    if (c.Precision >= 0) c.Precision += k == 1 ? 2 : 1;
    return c;
}

bool DrudePeak::EstimateFromMarkers() {
    if (!Peak::EstimateFromMarkers()) return false;
    Spectrum1Dim* s = Data();
    // Without data or a third parameter the base estimate stands and still counts as a success.
    if (!s || Count() < 3) return true;
    const AxisCalibration& ea = s->EnergyAxis;
    const AxisCalibration& ca = s->CountAxis;
    // Copied before the DefineParameter calls below replace these entries; the new intensity needs
    // the base height, not a redefined value.
    const double ep = (*this)[0].Value, ip = (*this)[1].Value, wp = (*this)[2].Value;
    const double e1 = GetEnergy(FirstMarker), e2 = GetEnergy(LastMarker);
    const double step = 0.02 * std::fabs(e2 - e1);
    const int energyPrecision = ea.Precision >= 0 ? ea.Precision + 2 : ea.Precision + 1;
    DefineParameter(0, {.Name = "Peak Energy", .Value = ep, .Low = e1, .High = e2, .Step = step,
                        .DiffBase = 0.1 * step, .Width = ea.Width, .Precision = energyPrecision, .Unit = Quantity::Energy});
    DefineParameter(2, {.Name = "Width", .Value = wp, .Low = wp * 0.33333334, .High = 3.0 * wp,
                        .Step = 0.05 * wp, .DiffBase = 0.01 * wp, .Width = ea.Width,
                        .Precision = PeakPrecision(ea.Precision), .Unit = Quantity::Energy});
    // Inverts height = Intensity / (E0 Width), so the curve passes through the estimated height.
    // Energy 20, width 5 and height 1000 give 100000.
    const double v = wp * ep * ip;
    DefineParameter(1, {.Name = "Intensity", .Value = v, .Low = 0.2 * v, .High = 5.0 * v, .Step = 0.02 * ip,
                        .DiffBase = 0.002 * ip, .Width = ca.Width, .Precision = ca.Precision, .Unit = Quantity::Counts});
    return true;
}

void DrudePeak::InitTermsDialog() {
    Peak::InitTermsDialog();
    if (!TermsDialog) return;
    // DrudeShape has no asymmetry and its intensity has one fixed meaning, so neither choice is
    // offered.
    if (TermsDialog->Boxes.size() > 3) TermsDialog->Boxes[3].Enabled = false;
    if (!TermsDialog->Radios.empty()) TermsDialog->Radios.front().Enabled = false;
}

namespace {

struct DrudeShape {
    double e0sq, width, intensity;
    double operator()(double e) const {
        const double q = e * e - e0sq, ew = e * width;
        // At e = E0 the first square vanishes and the value is intensity / (E0 width): 100000 /
        // (20 * 5) = 1000.
        return e * width * intensity / (q * q + ew * ew);
    }
};

}  // namespace

void DrudePeak::Compute() {
    if (!BeginWalk()) return;
    ShapeFactor = PeakWidthValue;
    Walk(DrudeShape{CentreEnergy * CentreEnergy, PeakWidthValue, PeakHeightValue});
}

double DrudePeak::ShapeAt(double e) const {
    const double e0 = ParameterValue(0);
    return DrudeShape{e0 * e0, ParameterValue(2), ParameterValue(1)}(e);
}

ComponentBase::ParameterMeaning DrudePeak::DescribeParameter(int k) const {
    switch (k) {
        case 0: return {"resonance energy", Quantity::Energy};
        case 1: return {"oscillator strength: height x energy x width", Quantity::None};
        case 2: return {"damping width", Quantity::Energy};
        default: return Peak::DescribeParameter(k);
    }
}

// The height at E0 is Intensity / (E0 Width).
double DrudePeak::UnitAreaHeight() const {
    const double area = ShapeArea(), e0 = ParameterValue(0), w = ParameterValue(2);
    // Parameter 1 is not a height here, so it is converted first and then divided by the area.
    // Either divisor being zero gives 0.
    return area != 0.0 && e0 * w != 0.0 ? ParameterValue(1) / (e0 * w) / area : 0.0;
}

// Not symmetric in energy: the area over the spectrum's energy range.
double DrudePeak::ShapeArea() const {
    const double e0 = ParameterValue(0), w = ParameterValue(2);
    return IntegrateOverSpectrum(DrudeShape{e0 * e0, w, ParameterValue(1)}, w);
}

}  // namespace kiv
