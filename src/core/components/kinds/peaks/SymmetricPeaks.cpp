#include "components/kinds/peaks/SymmetricPeaks.h"

#include <cmath>

#include "components/kinds/backgrounds/TermsDialogs.h"
#include "components/kinds/peaks/VoigtFunctions.h"

namespace kiv {

using namespace peakconst;

// ------------------------------------------------------------------ Gauss

GaussPeak::GaussPeak() {
    KindName += "|Gauss";
    KindNumber = 1;
}

void GaussPeak::Compute() {
    if (!BeginWalk()) return;
    ShapeFactor = K / PeakWidthValue;
    const double e0 = CentreEnergy, height = PeakHeightValue, factor = ShapeFactor;
    const double up = 1.0 + AsymmetryValue, down = 1.0 - AsymmetryValue;
    Walk([=](double e) {
        const double d = e - e0;
        const double a = (d > 0.0 ? d * up : d * down) * factor;
        return std::fabs(a) >= GaussCutOff ? 0.0 : height * std::exp(-a * a);
    });
}

double GaussPeak::UnitAreaHeight() const { return GaussUnitHeight / ParameterValue(2); }

double GaussPeak::ShapeArea() const {
    const double height = ParameterValue(1);
    if (Terms & PeakTermHeight) return height;
    return GaussAreaFactor * ParameterValue(2) * height;
}

// ---------------------------------------------------------------- Lorentz

LorentzPeak::LorentzPeak() {
    KindName += "|Lorentz";
    KindNumber = 2;
}

void LorentzPeak::Compute() {
    if (!BeginWalk()) return;
    ShapeFactor = 2.0 / PeakWidthValue;
    const double e0 = CentreEnergy, height = PeakHeightValue, factor = ShapeFactor;
    const double up = 1.0 + AsymmetryValue, down = 1.0 - AsymmetryValue;
    Walk([=](double e) {
        const double d = e - e0;
        const double a = (d > 0.0 ? d * up : d * down) * factor;
        return height / (a * a + 1.0);
    });
}

double LorentzPeak::UnitAreaHeight() const { return LorentzUnitHeight / ParameterValue(2); }

double LorentzPeak::ShapeArea() const {
    const double height = ParameterValue(1);
    if (Terms & PeakTermHeight) return height;
    return LorentzAreaFactor * ParameterValue(2) * height;
}

// ----------------------------------------------------------- pseudo-Voigt

PseudoVoigtPeak::PseudoVoigtPeak() { SetKindTag("|pVoigt", 11); }

void PseudoVoigtPeak::SetKindTag(const std::string& tag, int kindNumber) {
    Terms |= PeakTermAsymmetry;
    KindNumber = static_cast<std::uint8_t>(kindNumber);
    KindName = KindName.substr(0, KindName.find('|')) + tag;
}

bool PseudoVoigtPeak::Reset() {
    if (!Peak::Reset()) return false;
    DefineParameter(3, "L/G mixing", 0.5, 0, 0.0, 1.0, 0.05, 0.005, 7, 5);
    return true;
}

std::unique_ptr<TermsDialogSpec> PseudoVoigtPeak::CreateTermsDialog() {
    auto dialog = MakePeakDialog();
    TermsCheckBox mixing;
    mixing.Label = "L/G &Mixing";
    mixing.X = 3;
    mixing.Y = 105;
    dialog->Boxes.push_back(mixing);
    return dialog;
}

void PseudoVoigtPeak::InitTermsDialog() {
    Peak::InitTermsDialog();
    if (TermsDialog && TermsDialog->Boxes.size() > 4) {
        TermsDialog->Boxes[4].Checked = true;
        TermsDialog->Boxes[4].Enabled = false;
    }
}

void PseudoVoigtPeak::ReadTermsDialog() {
    Peak::ReadTermsDialog();
    if (TermsDialog && TermsDialog->Boxes.size() > 4 && TermsDialog->Boxes[4].Checked)
        Terms |= PeakTermFourth;
}

void PseudoVoigtPeak::Compute() {
    if (!BeginWalk()) return;
    ShapeFactor = K / PeakWidthValue;
    const double e0 = CentreEnergy, height = PeakHeightValue, width = PeakWidthValue;
    const double mixing = ParameterValue(3);
    const float lorentzShare = static_cast<float>(mixing);
    Walk([=](double e) {
        const double d = e - e0;
        const float a = static_cast<float>(2.0 * d / width);
        const float g = static_cast<float>(K * d / width);
        if (std::fabs(a) >= LorentzCutOff) return 0.0;
        const float lorentz = lorentzShare / (a * a + 1.0f);
        const double gauss = std::fabs(g) >= GaussCutOff ? 0.0 : (1.0 - mixing) * std::exp(-double(g) * g);
        return height * (lorentz + gauss);
    });
}

double PseudoVoigtPeak::UnitAreaHeight() const { return GaussUnitHeight / ParameterValue(2); }

double PseudoVoigtPeak::ShapeArea() const {
    const double height = ParameterValue(1);
    if (Terms & PeakTermHeight) return height;
    const double m = ParameterValue(3);
    return ((1.0 - m) * GaussAreaFactor + m * LorentzAreaFactor) * ParameterValue(2) * height;
}

// ---------------------------------------------------------------- Voigt-2

namespace {

double VoigtF(double rho) {
    return 1.0 - (1.0 - rho * rho) * 0.1821 +
           std::sin(3.14159 * rho) * (0.00418 * std::exp(-1.9 * rho) + 0.023665 * std::exp(0.6 * rho));
}

}  // namespace

VoigtApproximation ApproximateVoigt(double w2, double w3) {
    VoigtApproximation v;
    v.C = w2 != 0.0 ? S * w3 / w2 : 1e9;
    const double g = (v.C + S) * VoigtF((v.C - S) / (v.C + S));
    v.Eta = g * v.C / (g * v.C + 1.0);
    v.R = g * w2 / S;
    return v;
}

Voigt2Peak::Voigt2Peak() { SetKindTag("|Voigt-2", 12); }

bool Voigt2Peak::Reset() {
    if (!Peak::Reset()) return false;
    Spectrum1Dim* s = Data();
    if (!s) return true;
    const AxisCalibration& ea = s->EnergyAxis;
    const AxisCalibration& ca = s->CountAxis;
    const double w = 0.6097560975609756 * ParameterValue(2);
    DefineParameter(2, "Lorentz width", w, 0, w * 0.3333333333333333, 3.0 * w, 0.05 * w, 0.01 * w,
                    ea.Width, ea.Precision);
    DefineParameter(3, "Gauss width", w, 0, w * 0.3333333333333333, 3.0 * w, 0.05 * w, 0.01 * w,
                    ea.Width, ea.Precision);
    if (!(Terms & PeakTermHeight) && Count() > 1) {
        const double w2 = ParameterValue(2), w3 = Count() > 3 ? ParameterValue(3) : 0.0;
        const double v0 = voigt::Drayson(0.0, w3 != 0.0 ? S * w2 / w3 : 1e9);
        if (v0 != 0.0) {
            const double value = (*this)[1].Value / v0;
            const double step = (*this)[1].Step / v0;
            DefineParameter(1, "Intensity", value, 0, 0.2 * value, 5.0 * value, step, 0.1 * step, ca.Width,
                            ca.Precision);
        }
    }
    return true;
}

std::unique_ptr<TermsDialogSpec> Voigt2Peak::CreateTermsDialog() {
    auto dialog = MakePeakDialog();
    dialog->Boxes[2].Label = "&Gauss Width";
    dialog->Boxes[2].X = 3;
    dialog->Boxes[2].Y = 65;
    dialog->Boxes[2].Enabled = false;
    TermsCheckBox lorentz;
    lorentz.Label = "&Lorentz width";
    lorentz.X = 3;
    lorentz.Y = 105;
    dialog->Boxes.push_back(lorentz);
    return dialog;
}

void Voigt2Peak::InitTermsDialog() {
    Peak::InitTermsDialog();
    if (!TermsDialog) return;
    if (!TermsDialog->Radios.empty()) {
        TermsDialog->Radios.front().Selection = 0;
        TermsDialog->Radios.front().Enabled = true;
    }
    if (TermsDialog->Boxes.size() > 4) {
        TermsDialog->Boxes[4].Checked = true;
        TermsDialog->Boxes[4].Enabled = false;
    }
}

void Voigt2Peak::ReadTermsDialog() {
    Peak::ReadTermsDialog();
    if (!TermsDialog) return;
    if (TermsDialog->Boxes.size() > 4 && TermsDialog->Boxes[4].Checked) Terms |= PeakTermFourth;
    if (!TermsDialog->Radios.empty() && TermsDialog->Radios.front().Selection == 1) Terms |= PeakTermHeight;
}

void Voigt2Peak::Compute() {
    if (!BeginWalk()) return;
    const VoigtApproximation v = ApproximateVoigt(ParameterValue(2), ParameterValue(3));
    double amplitude = PeakHeightValue;
    if (!(Terms & PeakTermHeight)) amplitude *= voigt::Drayson(0.0, v.C);
    const double e0 = CentreEnergy, eta = v.Eta, r = v.R;
    ShapeFactor = r != 0.0 ? K / r : 0.0;
    if (r == 0.0) {  // a zero Lorentz width leaves no profile to draw
        Walk([](double) { return 0.0; });
        return;
    }
    Walk([=](double e) {
        const double d = e - e0;
        const double a = 2.0 * d / r;
        if (std::fabs(a) >= LorentzCutOff) return 0.0;
        const double g = K * d / r;
        const double gauss = std::fabs(g) >= GaussCutOff ? 0.0 : (1.0 - eta) * std::exp(-g * g);
        return amplitude * (eta / (a * a + 1.0) + gauss);
    });
}

double Voigt2Peak::UnitAreaHeight() const { return GaussUnitHeight / ParameterValue(2); }

double Voigt2Peak::ShapeArea() const {
    const double height = ParameterValue(1);
    if (Terms & PeakTermHeight) return height;
    const VoigtApproximation v = ApproximateVoigt(ParameterValue(2), ParameterValue(3));
    return v.R * ((1.0 - v.Eta) * GaussAreaFactor + v.Eta * LorentzAreaFactor) * height;
}

// ---------------------------------------------------------- Voigt-4 and -6

Voigt4Peak::Voigt4Peak() { SetKindTag("|Voigt-4", 13); }

void Voigt4Peak::Compute() {
    if (!BeginWalk()) return;
    const double w2 = ParameterValue(2), w3 = ParameterValue(3);
    const double xFactor = w3 != 0.0 ? 2.0 * S / w3 : 0.0;
    const double y = std::fabs(w3 != 0.0 ? S * w2 / w3 : 1e9);
    const double e0 = CentreEnergy, amplitude = PeakHeightValue;
    ShapeFactor = xFactor;
    WalkPairs([=](double e) { return amplitude * voigt::PolesOrDrayson(std::fabs((e - e0) * xFactor), y); },
              [=](double ea, double eb, double& va, double& vb) {
                  voigt::PolesOrDraysonPair(std::fabs((ea - e0) * xFactor), std::fabs((eb - e0) * xFactor), y, va,
                                            vb);
                  va *= amplitude;
                  vb *= amplitude;
              });
}

Voigt6Peak::Voigt6Peak() { SetKindTag("|Voigt-6", 14); }

void Voigt6Peak::Compute() {
    if (!BeginWalk()) return;
    const double w2 = ParameterValue(2), w3 = ParameterValue(3);
    const double xFactor = w3 != 0.0 ? 2.0 * S / w3 : 0.0;
    const double y = w3 != 0.0 ? S * w2 / w3 : 1e9;
    double amplitude = PeakHeightValue;
    if (!(Terms & PeakTermHeight)) amplitude *= voigt::Drayson(0.0, w2 != 0.0 ? 2.0 * S * w3 / w2 : 1e9);
    const double e0 = CentreEnergy;
    ShapeFactor = xFactor;
    WalkPairs([=](double e) { return amplitude * voigt::Drayson(std::fabs((e - e0) * xFactor), y); },
              [=](double ea, double eb, double& va, double& vb) {
                  voigt::DraysonPair(std::fabs((ea - e0) * xFactor), std::fabs((eb - e0) * xFactor), y, va, vb);
                  va *= amplitude;
                  vb *= amplitude;
              });
}

}  // namespace kiv
