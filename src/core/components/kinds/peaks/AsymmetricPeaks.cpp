#include "components/kinds/peaks/AsymmetricPeaks.h"

#include <cmath>
#include <numbers>

namespace kiv {

using namespace peakconst;

namespace {

// The fourth box ("&Asymmetry") is always present for these kinds.
void CheckFourthBox(TermsDialogSpec* dialog) {
    if (!dialog || dialog->Boxes.size() < 4) return;
    dialog->Boxes[3].Checked = true;
    dialog->Boxes[3].Enabled = false;
}

}  // namespace

// ---------------------------------------------------------- Doniach-Sunjic

DoniachSunjicPeak::DoniachSunjicPeak() {
    KindName += "|Doniach-Sunjic";
    KindNumber = 5;
}

bool DoniachSunjicPeak::Reset() {
    if (!Peak::Reset()) return false;
    DefineParameter(3, "Alpha", 0.0, 0, -0.5, 0.5, 0.05, 0.01, 6, 4);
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

void DoniachSunjicPeak::Compute() {
    if (!BeginWalk()) return;
    const double g = PeakWidthValue / 2.0;
    const double a = ParameterValue(3);
    const double e0 = CentreEnergy, height = PeakHeightValue;
    const double phase = std::numbers::pi * a / 2.0, power = (1.0 - a) / 2.0;
    ShapeFactor = g;
    Walk([=](double e) {
        const double d = e - e0;
        return height * g * std::cos((1.0 - a) * std::atan(d / g) + phase) /
               std::exp(std::log(d * d + g * g) * power);
    });
}

double DoniachSunjicPeak::UnitAreaHeight() const { return GaussUnitHeight / ParameterValue(2); }

double DoniachSunjicPeak::ShapeArea() const {
    const double height = ParameterValue(1);
    if (Terms & PeakTermHeight) return height;
    return LorentzAreaFactor * ParameterValue(2) * height;
}

// ------------------------------------------------------------- PCI-Kuchiev

PciKuchievPeak::PciKuchievPeak() {
    KindName += "|PCI-Kuchiev";
    KindNumber = 4;
}

bool PciKuchievPeak::Reset() {
    if (!Peak::Reset()) return false;
    DefineParameter(3, "KsiParam", 0.0, 0, -10.0, 10.0, 0.01, 0.001, 6, 4);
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
    if (std::fabs(t) >= 1e-6) {
        const double et = std::exp(t);
        norm = t / ((et - 1.0 / et) / 2.0);
    }
    const double e0 = CentreEnergy, width = PeakWidthValue, amplitude = PeakHeightValue * norm;
    ShapeFactor = 2.0 / width;
    Walk([=](double e) {
        const double x = 2.0 * (e - e0) / width;
        return amplitude / (1.0 + x * x) * std::exp(2.0 * xi * std::atan(x));
    });
}

double PciKuchievPeak::UnitAreaHeight() const { return LorentzUnitHeight / ParameterValue(2); }

double PciKuchievPeak::ShapeArea() const {
    const double height = ParameterValue(1);
    if (Terms & PeakTermHeight) return height;
    return LorentzAreaFactor * ParameterValue(2) * height;
}

// ------------------------------------------------------------------- Drude

DrudePeak::DrudePeak() {
    KindName += "|Drude";
    KindNumber = 8;
}

bool DrudePeak::Reset() {
    if (!Peak::Reset()) return false;
    Spectrum1Dim* s = Data();
    if (!s || Count() < 3) return true;
    const AxisCalibration& ea = s->EnergyAxis;
    const AxisCalibration& ca = s->CountAxis;
    const double ep = (*this)[0].Value, ip = (*this)[1].Value, wp = (*this)[2].Value;
    const double e1 = GetEnergy(FirstMarker), e2 = GetEnergy(LastMarker);
    const double step = 0.02 * std::fabs(e2 - e1);
    const int energyPrecision = ea.Precision >= 0 ? ea.Precision + 2 : ea.Precision + 1;
    DefineParameter(0, "Peak Energy", ep, 0, e1, e2, step, 0.1 * step, ea.Width, energyPrecision);
    DefineParameter(2, "Width", wp, 0, wp * 0.33333334, 3.0 * wp, 0.05 * wp, 0.01 * wp, ea.Width,
                    PeakPrecision(ea.Precision));
    const double v = wp * ep * ip;
    DefineParameter(1, "Intensity", v, 0, 0.2 * v, 5.0 * v, 0.02 * ip, 0.002 * ip, ca.Width, ca.Precision);
    return true;
}

void DrudePeak::InitTermsDialog() {
    Peak::InitTermsDialog();
    if (!TermsDialog) return;
    if (TermsDialog->Boxes.size() > 3) TermsDialog->Boxes[3].Enabled = false;
    if (!TermsDialog->Radios.empty()) TermsDialog->Radios.front().Enabled = false;
}

void DrudePeak::Compute() {
    if (!BeginWalk()) return;
    const double e0sq = CentreEnergy * CentreEnergy, width = PeakWidthValue, height = PeakHeightValue;
    ShapeFactor = width;
    Walk([=](double e) {
        const double q = e * e - e0sq, ew = e * width;
        return e * width * height / (q * q + ew * ew);
    });
}

double DrudePeak::UnitAreaHeight() const { return LorentzUnitHeight / ParameterValue(2); }

double DrudePeak::ShapeArea() const {
    const double height = ParameterValue(1);
    if (Terms & PeakTermHeight) return height;
    return LorentzAreaFactor * ParameterValue(2) * height;
}

}  // namespace kiv
