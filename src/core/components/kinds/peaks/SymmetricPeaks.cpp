/*
 * Computes the Gauss, Lorentz, pseudo-Voigt and three Voigt peak kinds together with their
 * heights, widths, areas and parameter derivatives. Compute fills the channels by handing Walk a
 * function of energy, while ShapeAt gives the same profile at a single energy from the parameters.
 * For the Voigt kinds parameter 1 may be an area or a height, as the PeakTermHeight bit in Terms
 * says; AreaPerHeight links the two, and ProfileHeight turns the parameter into the height that is
 * drawn. Derivatives are delegated to PeakShapeDerivatives, whose formulas have to match the
 * shapes here.
 */
#include "components/kinds/peaks/SymmetricPeaks.h"

#include <cmath>
#include <numbers>

#include "components/kinds/backgrounds/TermsDialogs.h"
#include "components/kinds/peaks/PeakDerivatives.h"
#include "components/kinds/peaks/VoigtFunctions.h"

namespace kiv {

using namespace peakconst;

// ------------------------------------------------------------------ Gauss

void GaussPeak::Compute() {
    if (!BeginWalk()) return;
    ShapeFactor = K / PeakWidthValue;
    const double e0 = CentreEnergy, height = PeakHeightValue, factor = ShapeFactor;
    // With an asymmetry of 0.2 the distance is stretched by 1.2 where d is positive and by 0.8
    // where it is negative, so the first side falls faster. At d = 0 both branches give 0 and the
    // curve stays continuous.
    const double up = 1.0 + AsymmetryValue, down = 1.0 - AsymmetryValue, kinetic = kineticSign_;
    Walk([=](double e) {
        const double d = kinetic * (e - e0);
        const double a = (d > 0.0 ? d * up : d * down) * factor;
        // Far tails are set to exactly 0. ShapeAt has no such limit, so there the two differ by
        // the tiny remainder of the exponential.
        return std::fabs(a) >= GaussCutOff ? 0.0 : height * std::exp(-a * a);
    });
}

namespace {

// The asymmetry narrows one side by 1 + a and widens the other by 1 - a, so
// the two half areas add to the symmetric area over 1 - a^2.
double AsymmetricAreaFactor(const Peak& p) {
    // The fourth parameter counts only when Asymmetric is set and it exists; otherwise the factor
    // is 1. For a = 0.2 the halves are 0.5 / 1.2 + 0.5 / 0.8 = 1.0417, which is 1 / 0.96. The
    // formula holds for an asymmetry strictly between -1 and 1.
    const double a = p.Asymmetric && p.Count() > 3 ? p.ParameterValue(3) : 0.0;
    return 1.0 / (1.0 - a * a);
}

// d' of the asymmetry step for an energy on the peak's scale.
double AsymmetricDistance(const Peak& p, double e) {
    const double a = p.Asymmetric && p.Count() > 3 ? p.ParameterValue(3) : 0.0;
    // The kinetic sign keeps the stretched side physically the same whether the energy scale is
    // kinetic or binding.
    const double d = p.KineticSign() * (e - p.ParameterValue(0));
    return d > 0.0 ? d * (1.0 + a) : d * (1.0 - a);
}

}  // namespace

// Half maximum at d' = +-W/2: d = W / (2 (1 + a)) on one side and
// W / (2 (1 - a)) on the other, W / (1 - a^2) together.
double GaussPeak::ProfileHeight() const { return ParameterValue(1); }
// For W = 2 and asymmetry 0.2 the half widths are 0.833 and 1.25, together 2.083 = 2 / 0.96.
double GaussPeak::ProfileFwhm() const { return std::fabs(ParameterValue(2)) * AsymmetricAreaFactor(*this); }
double GaussPeak::ShapeAt(double e) const {
    const double a = AsymmetricDistance(*this, e) * K / ParameterValue(2);
    return ParameterValue(1) * std::exp(-a * a);
}
bool GaussPeak::ValueDerivativesInto(ValueDerivatives& out, int first, int last) {
    return PeakShapeDerivatives(*this, PeakShape::Gauss, out, first, last);
}

double LorentzPeak::ProfileHeight() const { return ParameterValue(1); }
double LorentzPeak::ProfileFwhm() const { return std::fabs(ParameterValue(2)) * AsymmetricAreaFactor(*this); }
double LorentzPeak::ShapeAt(double e) const {
    const double a = AsymmetricDistance(*this, e) * 2.0 / ParameterValue(2);
    return ParameterValue(1) / (a * a + 1.0);
}
bool LorentzPeak::ValueDerivativesInto(ValueDerivatives& out, int first, int last) {
    return PeakShapeDerivatives(*this, PeakShape::Lorentz, out, first, last);
}

// The area is proportional to the height, so this is the inverse of ShapeArea per unit height,
// with the same asymmetry factor in both.
double GaussPeak::UnitAreaHeight() const { return 1.0 / (GaussAreaFactor * std::fabs(ParameterValue(2)) * AsymmetricAreaFactor(*this)); }

// The intensity of these kinds is always the height (their "Intensity is"
// choice stays at "Height"); the area is the integral.
double GaussPeak::ShapeArea() const {
    return GaussAreaFactor * std::fabs(ParameterValue(2)) * ParameterValue(1) * AsymmetricAreaFactor(*this);
}

// ---------------------------------------------------------------- Lorentz

void LorentzPeak::Compute() {
    if (!BeginWalk()) return;
    ShapeFactor = 2.0 / PeakWidthValue;
    const double e0 = CentreEnergy, height = PeakHeightValue, factor = ShapeFactor;
    const double up = 1.0 + AsymmetryValue, down = 1.0 - AsymmetryValue, kinetic = kineticSign_;
    Walk([=](double e) {
        const double d = kinetic * (e - e0);
        const double a = (d > 0.0 ? d * up : d * down) * factor;
        // No cut-off as in the Gauss kind: a Lorentzian falls only as 1 / a^2, and cutting it
        // would lose visible area.
        return height / (a * a + 1.0);
    });
}

double LorentzPeak::UnitAreaHeight() const { return 1.0 / (LorentzAreaFactor * std::fabs(ParameterValue(2)) * AsymmetricAreaFactor(*this)); }

double LorentzPeak::ShapeArea() const {
    return LorentzAreaFactor * std::fabs(ParameterValue(2)) * ParameterValue(1) * AsymmetricAreaFactor(*this);
}

// ----------------------------------------------------------- pseudo-Voigt

PseudoVoigtPeak::PseudoVoigtPeak() { Terms |= PeakTermAsymmetry; }

bool PseudoVoigtPeak::EstimateFromMarkers() {
    if (!Peak::EstimateFromMarkers()) return false;
    // Starts as an even mixture. The limits 0 and 1 are the pure Gaussian and the pure Lorentzian.
    DefineParameter(3, {.Name = "L/G mixing", .Value = 0.5, .Low = 0.0, .High = 1.0, .Step = 0.05,
                        .DiffBase = 0.005, .Width = 7, .Precision = 5});
    return true;
}

std::unique_ptr<TermsDialogSpec> PseudoVoigtPeak::CreateTermsDialog() {
    auto dialog = MakePeakDialog();
    TermsCheckBox mixing;
    mixing.Label = "L/G &Mixing";
    mixing.X = 3;
    mixing.Y = 105;
    // Appended behind the boxes of MakePeakDialog. InitTermsDialog and ReadTermsDialog look for it
    // at index 4, so the base dialog has to supply four boxes.
    dialog->Boxes.push_back(mixing);
    return dialog;
}

void PseudoVoigtPeak::InitTermsDialog() {
    Peak::InitTermsDialog();
    // The base class sets up its own boxes first; the mixing box is then locked on, since the
    // shape cannot do without its share. The size test covers a dialog that lacks the extra box.
    if (TermsDialog && TermsDialog->Boxes.size() > 4) {
        TermsDialog->Boxes[4].Checked = true;
        TermsDialog->Boxes[4].Enabled = false;
    }
}

void PseudoVoigtPeak::ReadTermsDialog() {
    Peak::ReadTermsDialog();
    // Added after the base has read its own terms, so that its result is extended and not
    // replaced.
    if (TermsDialog && TermsDialog->Boxes.size() > 4 && TermsDialog->Boxes[4].Checked)
        Terms |= PeakTermFourth;
}

void PseudoVoigtPeak::Compute() {
    if (!BeginWalk()) return;
    ShapeFactor = K / PeakWidthValue;
    const double e0 = CentreEnergy, height = PeakHeightValue, width = PeakWidthValue;
    const double mixing = ParameterValue(3);
    const float lorentzShare = static_cast<float>(mixing);
    // No Lorentzian cut-off: the walk bounds the tails, so the values hold
    // the whole area.
    Walk([=](double e) {
        // No kinetic sign is needed: both parts depend on the square of the distance, so the
        // profile is the same on either orientation.
        const double d = e - e0;
        const float a = static_cast<float>(2.0 * d / width);
        const float g = static_cast<float>(K * d / width);
        // The Lorentzian part runs in single precision, the Gaussian exponential in double.
        // ShapeAt and the derivatives use double throughout, so they agree with these values only
        // to about seven digits.
        const float lorentz = lorentzShare / (a * a + 1.0f);
        const double gauss = std::fabs(g) >= GaussCutOff ? 0.0 : (1.0 - mixing) * std::exp(-double(g) * g);
        return height * (lorentz + gauss);
    });
}

// Both parts have the full width W, so their sum has it too.
double PseudoVoigtPeak::ProfileHeight() const { return ParameterValue(1); }
// At half of W from the centre each part is at 1/2, so the mixture is m / 2 + (1 - m) / 2 = 1/2
// whatever the mixing.
double PseudoVoigtPeak::ProfileFwhm() const { return std::fabs(ParameterValue(2)); }
double PseudoVoigtPeak::ShapeAt(double e) const {
    const double m = ParameterValue(3), w = ParameterValue(2), d = e - ParameterValue(0);
    const double a = 2.0 * d / w, g = K * d / w;
    return ParameterValue(1) * (m / (a * a + 1.0) + (1.0 - m) * std::exp(-g * g));
}
bool PseudoVoigtPeak::ValueDerivativesInto(ValueDerivatives& out, int first, int last) {
    return PeakShapeDerivatives(*this, PeakShape::PseudoVoigt, out, first, last);
}
ComponentBase::ParameterMeaning PseudoVoigtPeak::DescribeParameter(int k) const {
    if (k == 3) return {"Lorentzian share of the profile (0 Gauss, 1 Lorentz)", Quantity::None};
    return Peak::DescribeParameter(k);
}

double PseudoVoigtPeak::UnitAreaHeight() const {
    const double m = ParameterValue(3);
    // The area per unit height and width is the average of the two shape factors, weighted by the
    // mixing. ShapeArea uses the same sum, so the two are inverse for a height of 1.
    return 1.0 / (((1.0 - m) * GaussAreaFactor + m * LorentzAreaFactor) * std::fabs(ParameterValue(2)));
}

double PseudoVoigtPeak::ShapeArea() const {
    const double m = ParameterValue(3);
    return ((1.0 - m) * GaussAreaFactor + m * LorentzAreaFactor) * std::fabs(ParameterValue(2)) * ParameterValue(1);
}

// ---------------------------------------------------------------- Voigt-2

namespace {

// Correction to the plain sum of the two widths. At rho = -1 or 1, one part alone, it is
// practically 1; at rho = 0 it is 1 - 0.1821 = 0.8179.
double VoigtF(double rho) {
    return 1.0 - (1.0 - rho * rho) * 0.1821 +
           std::sin(3.14159 * rho) * (0.00418 * std::exp(-1.9 * rho) + 0.023665 * std::exp(0.6 * rho));
}

// Maps a width ratio c from 0 upwards to rho from -1 towards 1. For c = S, rho is 0 and the result
// is 2 S * 0.8179 = 1.636 S.
double VoigtG(double c) { return (c + S) * VoigtF((c - S) / (c + S)); }

// y of the Voigt function: the Lorentz half width in units of the Gaussian's
// 1/e half width.
double VoigtY(double w2, double w3) { return S * std::fabs(w2) / std::fabs(w3); }

}  // namespace

// Replaces a Voigt profile by a Gaussian and a Lorentzian of one common full width R, mixed by
// Eta. w2 is the Lorentz width and w3 the Gauss width; only their absolute values count. If both
// are 0, R is 0, and callers test for that before dividing by it.
VoigtApproximation ApproximateVoigt(double w2, double w3) {
    VoigtApproximation v;
    if (w2 == 0.0) {  // no Lorentzian: the Gaussian alone
        v.C = 1e9;
        v.R = std::fabs(w3);
        return v;
    }
    v.C = S * std::fabs(w3 / w2);
    // Equal widths w make C equal to S, so R = 1.636 w. Without a Gauss width C is 0 and R comes
    // back as practically the Lorentz width.
    v.R = VoigtG(v.C) * std::fabs(w2) / S;
    // The inverse ratio to C. 1e9 replaces the infinite ratio when there is no Gauss width, which
    // drives Eta to 1, the pure Lorentzian.
    const double lorentz = w3 != 0.0 ? S * std::fabs(w2 / w3) : 1e9;
    const double g = VoigtG(lorentz);
    v.Eta = g * lorentz / (g * lorentz + 1.0);
    return v;
}

double Voigt2Peak::AreaPerHeight() const {
    const VoigtApproximation v = ApproximateVoigt(ParameterValue(2), ParameterValue(3));
    return v.R * ((1.0 - v.Eta) * GaussAreaFactor + v.Eta * LorentzAreaFactor);
}

double Voigt2Peak::ProfileHeight() const {
    const double intensity = ParameterValue(1);
    // With PeakTermHeight set the parameter is the height itself; otherwise it is an area. An area
    // of 300 at 1.5 per unit height is drawn with height 200, and an area per height of 0 gives 0.
    if (Terms & PeakTermHeight) return intensity;
    const double a = AreaPerHeight();
    return a != 0.0 ? intensity / a : 0.0;
}

double Voigt2Peak::ProfileFwhm() const { return ApproximateVoigt(ParameterValue(2), ParameterValue(3)).R; }

double Voigt2Peak::ShapeAt(double e) const {
    const VoigtApproximation v = ApproximateVoigt(ParameterValue(2), ParameterValue(3));
    // Without any width there is no profile, and the divisions by R below would fail; Compute
    // draws zeros in the same case.
    if (v.R == 0.0) return 0.0;
    const double d = e - ParameterValue(0), a = 2.0 * d / v.R, g = K * d / v.R;
    return ProfileHeight() * (v.Eta / (a * a + 1.0) + (1.0 - v.Eta) * std::exp(-g * g));
}

bool Voigt2Peak::ValueDerivativesInto(ValueDerivatives& out, int first, int last) {
    return PeakShapeDerivatives(*this, PeakShape::Voigt2, out, first, last);
}

ComponentBase::ParameterMeaning Voigt2Peak::DescribeParameter(int k) const {
    switch (k) {
        case 1:
            // The meaning of parameter 1 follows the current Terms, so the text changes with the
            // user's choice of area or height.
            if (Terms & PeakTermHeight) return {"height of the profile", Quantity::Counts};
            return {"area of the profile", Quantity::Area};
        case 2: return {"FWHM of the Lorentzian part", Quantity::Energy};
        case 3: return {"FWHM of the Gaussian part", Quantity::Energy};
        default: return Peak::DescribeParameter(k);
    }
}

bool Voigt2Peak::EstimateFromMarkers() {
    if (!Peak::EstimateFromMarkers()) return false;
    Spectrum1Dim* s = Data();
    if (!s) return true;
    const AxisCalibration& ea = s->EnergyAxis;
    const AxisCalibration& ca = s->CountAxis;
    // Equal widths give a Voigt FWHM of 1.64 w: the estimated width.
    const double w = 0.6097560975609756 * ParameterValue(2);
    DefineParameter(2, {.Name = "Lorentz width", .Value = w, .Low = w * 0.3333333333333333, .High = 3.0 * w,
                        .Step = 0.05 * w, .DiffBase = 0.01 * w, .Width = ea.Width,
                        .Precision = ea.Precision, .Unit = Quantity::Energy});
    DefineParameter(3, {.Name = "Gauss width", .Value = w, .Low = w * 0.3333333333333333, .High = 3.0 * w,
                        .Step = 0.05 * w, .DiffBase = 0.01 * w, .Width = ea.Width,
                        .Precision = ea.Precision, .Unit = Quantity::Energy});
    // The estimate is a height; as an area it is that height times the
    // profile's area per unit height.
    if (!(Terms & PeakTermHeight) && Count() > 3) {
        // Both widths have to be redefined before this call, because AreaPerHeight reads
        // parameters 2 and 3.
        const double a = AreaPerHeight();
        // If the factor cannot be used, the base estimate of the intensity is kept.
        if (std::isfinite(a) && a > 0.0) {
            // An estimated height of 200 at 1.5 area per height becomes 300, with limits 60 and
            // 1500; the step is scaled by the same factor.
            const double value = (*this)[1].Value * a;
            const double step = (*this)[1].Step * a;
            DefineParameter(1, {.Name = "Intensity", .Value = value, .Low = 0.2 * value, .High = 5.0 * value,
                                .Step = step, .DiffBase = 0.1 * step, .Width = ca.Width,
                                .Precision = ca.Precision, .Unit = Quantity::Counts});
        }
    }
    return true;
}

std::unique_ptr<TermsDialogSpec> Voigt2Peak::CreateTermsDialog() {
    auto dialog = MakePeakDialog();
    // Reuses the base dialog's third box for the Gauss width, so MakePeakDialog has to return at
    // least three boxes. The Lorentz box appended below is the one sought at index 4 later.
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
        // The choice between area and height has a meaning for this kind, so the radio group is
        // opened to the user.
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
    // Selection 1 stands for height. Any other selection adds no bit here, and the parameter is
    // then read as an area.
    if (!TermsDialog->Radios.empty() && TermsDialog->Radios.front().Selection == 1) Terms |= PeakTermHeight;
}

void Voigt2Peak::Compute() {
    if (!BeginWalk()) return;
    const VoigtApproximation v = ApproximateVoigt(ParameterValue(2), ParameterValue(3));
    // ProfileHeight and not the stored PeakHeightValue, since parameter 1 may be an area.
    const double amplitude = ProfileHeight();
    const double e0 = CentreEnergy, eta = v.Eta, r = v.R;
    ShapeFactor = r != 0.0 ? K / r : 0.0;
    if (r == 0.0) {  // no width at all leaves no profile to draw
        // The walk still takes place, with a shape that is 0 at every energy, and the division by
        // r below is never reached.
        Walk([](double) { return 0.0; });
        return;
    }
    // No Lorentzian cut-off: the walk bounds the tails, as for the Lorentz
    // kind, so the values hold the whole area.
    Walk([=](double e) {
        const double d = e - e0;
        const double a = 2.0 * d / r;
        const double g = K * d / r;
        const double gauss = std::fabs(g) >= GaussCutOff ? 0.0 : (1.0 - eta) * std::exp(-g * g);
        return amplitude * (eta / (a * a + 1.0) + gauss);
    });
}

double Voigt2Peak::UnitAreaHeight() const {
    // The height of a profile of area 1, whichever meaning parameter 1 has at present.
    const double a = AreaPerHeight();
    return a != 0.0 ? 1.0 / a : 0.0;
}

double Voigt2Peak::ShapeArea() const {
    const double intensity = ParameterValue(1);
    // The reverse of ProfileHeight: a height is multiplied by the area per height, an area is
    // returned as entered.
    return (Terms & PeakTermHeight) ? intensity * AreaPerHeight() : intensity;
}

// ---------------------------------------------------------- Voigt-4 and -6

namespace {

// A Voigt profile without Gaussian part is the Lorentzian of the Lorentz width.
template <class Walker>
bool WalkLorentzianWhenNoGauss(double w2, double w3, double e0, double height, Walker&& walk) {
    // The result tells the caller whether the peak has been drawn. Both Compute methods rely on
    // true to skip WalkVoigt, which divides by w3.
    if (w3 != 0.0) return false;
    // With neither width the factor 0 serves as a mark for no profile, and the function below
    // returns 0 instead of a flat line at the full height.
    const double factor = w2 != 0.0 ? 2.0 / std::fabs(w2) : 0.0;
    walk([=](double e) {
        const double a = (e - e0) * factor;
        return factor != 0.0 ? height / (a * a + 1.0) : 0.0;
    });
    return true;
}

// Area of a Voigt profile of height 1: sqrt(pi) w3 / (2 s V(0, y)), the
// integral of V over x being sqrt(pi).
template <class Voigt>
double VoigtAreaPerHeight(double w2, double w3, Voigt&& v) {
    // The general formula divides by y's denominator w3, so the pure Lorentzian has its own
    // branch, matching the one that draws it.
    if (w3 == 0.0) return LorentzAreaFactor * std::fabs(w2);
    const double centre = v(0.0, VoigtY(w2, w3));
    // Dividing by the centre value is needed because V(0, y) drops below 1 as the Lorentz part
    // grows, while the integral over x stays sqrt(pi).
    return centre != 0.0 ? std::sqrt(std::numbers::pi) * std::fabs(w3) / (2.0 * S * centre) : 0.0;
}

}  // namespace

// Voigt-4 and Voigt-6 both draw the Voigt function itself: the Faddeeva
// series is faster than the region formulas were and exact to single
// precision, so the two no longer differ.
namespace {

template <class Walker>
void WalkVoigt(double w2, double w3, double e0, double height, double& shapeFactor, Walker&& walk) {
    // The same for every channel, like y and the centre value, so they are computed once before
    // the walk.
    const double xFactor = 2.0 * S / std::fabs(w3);
    const double y = VoigtY(w2, w3);
    const double centre = voigt::Voigt(0.0, y);
    // Scales the function so that its value at e0 is exactly the requested height.
    const double amplitude = centre != 0.0 ? height / centre : 0.0;
    shapeFactor = xFactor;
    // The profile is even in energy, so the absolute distance is passed on and no kinetic sign is
    // needed.
    walk([=](double e) { return amplitude * voigt::Voigt(std::fabs((e - e0) * xFactor), y); });
}

}  // namespace

namespace {

// The Voigt profile of height `height` at an energy, or the Lorentzian when
// there is no Gauss width.
double VoigtShapeAt(double w2, double w3, double d, double height) {
    // Repeats the two special cases of the walk, no Gauss width and no width at all, so that
    // single values agree with the drawn channels.
    if (w3 == 0.0) {
        const double a = w2 != 0.0 ? 2.0 * d / w2 : 0.0;
        return w2 != 0.0 ? height / (a * a + 1.0) : 0.0;
    }
    // The height argument is that of the profile, not an area; both ShapeAt methods pass
    // ProfileHeight() for this reason.
    const double y = VoigtY(w2, w3), centre = voigt::Voigt(0.0, y);
    return centre != 0.0 ? height * voigt::Voigt(std::fabs(2.0 * S * d / w3), y) / centre : 0.0;
}

}  // namespace

double Voigt4Peak::ProfileFwhm() const {
    // Voigt-2 returns the approximate width R as its answer; here R is only the input to
    // NumericProfileFwhm, because the drawn curve is the Voigt function itself.
    return NumericProfileFwhm(ApproximateVoigt(ParameterValue(2), ParameterValue(3)).R);
}
double Voigt4Peak::ShapeAt(double e) const {
    return VoigtShapeAt(ParameterValue(2), ParameterValue(3), e - ParameterValue(0), ProfileHeight());
}
bool Voigt4Peak::ValueDerivativesInto(ValueDerivatives& out, int first, int last) {
    return PeakShapeDerivatives(*this, PeakShape::Voigt4, out, first, last);
}
double Voigt6Peak::ProfileFwhm() const {
    return NumericProfileFwhm(ApproximateVoigt(ParameterValue(2), ParameterValue(3)).R);
}
double Voigt6Peak::ShapeAt(double e) const {
    return VoigtShapeAt(ParameterValue(2), ParameterValue(3), e - ParameterValue(0), ProfileHeight());
}
bool Voigt6Peak::ValueDerivativesInto(ValueDerivatives& out, int first, int last) {
    return PeakShapeDerivatives(*this, PeakShape::Voigt6, out, first, last);
}

double Voigt4Peak::AreaPerHeight() const {
    // Uses the same voigt::Voigt as the walk, so the area belongs to the curve that is drawn.
    return VoigtAreaPerHeight(ParameterValue(2), ParameterValue(3), voigt::Voigt);
}

void Voigt4Peak::Compute() {
    if (!BeginWalk()) return;
    const double w2 = ParameterValue(2), w3 = ParameterValue(3);
    const double e0 = CentreEnergy, height = ProfileHeight();
    // The lambda lets the free function templates call this object's Walk. The Lorentzian test has
    // to come first, as WalkVoigt requires a Gauss width other than 0.
    if (WalkLorentzianWhenNoGauss(w2, w3, e0, height, [&](auto&& f) { Walk(f); })) return;
    WalkVoigt(w2, w3, e0, height, ShapeFactor, [&](auto&& f) { Walk(f); });
}

double Voigt6Peak::AreaPerHeight() const {
    return VoigtAreaPerHeight(ParameterValue(2), ParameterValue(3), voigt::Voigt);
}

void Voigt6Peak::Compute() {
    if (!BeginWalk()) return;
    const double w2 = ParameterValue(2), w3 = ParameterValue(3);
    const double e0 = CentreEnergy, height = ProfileHeight();
    if (WalkLorentzianWhenNoGauss(w2, w3, e0, height, [&](auto&& f) { Walk(f); })) return;
    // ShapeFactor goes in by reference and is set before the first channel is walked.
    WalkVoigt(w2, w3, e0, height, ShapeFactor, [&](auto&& f) { Walk(f); });
}

}  // namespace kiv
