/*
 * Estimates and evaluates a polynomial background in transformed energy and supplies its parameter
 * derivatives. The six low bits of Terms select the shift, reciprocal and power terms; parameters
 * exist only for set bits and are packed in ascending bit order, so estimate, evaluation and
 * derivatives must walk the bits alike. Reading the dialog sets Terms and the scale codes in
 * Option, the estimate then allocates and fills the records from the flanks outside the markers,
 * and evaluation reads them back by the same running index.
 */
#include "components/kinds/backgrounds/PolynomBackground.h"

#include <algorithm>
#include <cmath>

#include "components/kinds/backgrounds/BackgroundSupport.h"
#include "components/kinds/backgrounds/TermsDialogs.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

using namespace bgsupport;

std::string PolynomBackground::ScaleInfo() const {
    return std::string("Polynomial bckgnd, x-scale:") + bgmath::ScaleName(XScale()) + " y-scale:" +
           bgmath::ScaleName(YScale());
}

void PolynomBackground::GetInfo(std::vector<std::string>& lines) {
    Background::GetInfo(lines);
    lines.push_back(ScaleInfo());
}

std::unique_ptr<TermsDialogSpec> PolynomBackground::CreateTermsDialog() {
    auto d = BackgroundKind::CreateTermsDialog();
    d->Width = 320;
    d->Height = 210;
    // 13 is binary 1101: the shift, intercept and slope boxes start checked, the reciprocal,
    // quadratic and cubic ones clear.
    termsdlg::SetBoxes(d.get(), 13);
    for (const char* label : {"Transform &E", "Transform &C"}) {
        TermsRadioBox r;
        r.Label = label;
        r.X = d->Radios.empty() ? 100 : 205;
        r.Y = 10;
        r.Width = 105;
        r.Height = 115;
        r.Columns = 1;
        r.Items = {"L&inear", "1/C", "Square&root", "L&ogarithmic"};
        r.Selection = 0;
        d->Radios.push_back(r);
    }
    return d;
}

void PolynomBackground::ReadTermsDialog() {
    if (!TermsDialog) return;
    Terms = termsdlg::ReadBoxes(TermsDialog.get());
    // Both codes stay 0 when the dialog has fewer than two radio boxes.
    int x = 0, y = 0;
    if (TermsDialog->Radios.size() >= 2) {
        x = bgmath::ScaleCodeOfItem(TermsDialog->Radios[0].Selection);
        y = bgmath::ScaleCodeOfItem(TermsDialog->Radios[1].Selection);
    }
    // Overwrites the whole of Option, one byte per scale: codes 2 for x and 3 for y would give
    // 0x302, which XScale and YScale take apart again.
    Option = (x & 0xff) | ((y & 0xff) << 8);
}

// Works in two passes over the flanks: groups of three neighbouring channels give the quadratic
// and cubic coefficients, then a line fit gives intercept and slope. With no spectrum or no
// channels it still returns true, with the records allocated but not filled in here.
bool PolynomBackground::EstimateFromMarkers() {
    if (!Background::EstimateFromMarkers()) return false;
    AllocateParameters(CountTerms());
    const Spectrum1Dim* s = Data();
    if (!s || ChannelCount(*this) == 0) return true;
    const int ew = s->EnergyAxis.Width, ep = s->EnergyAxis.Precision;
    const int fs = ClampChannel(*this, FirstShown), ls = ClampChannel(*this, LastShown);
    const int m1 = ClampChannel(*this, FirstMarker), m2 = ClampChannel(*this, LastMarker);
    const double efs = GetEnergy(fs), els = GetEnergy(ls);
    int index = 0;
    Origin = 0;
    if (Terms & 1u) {
        // The shift starts at the middle of the shown range and is held fixed. For 280 to 290 the
        // origin is 285, the step 0.5 and the difference base 0.05.
        Origin = (efs + els) * 0.5;
        const double step = std::abs(efs - els) * 0.05;
        DefineParameter(index++, {.Name = "Energy shift", .Value = Origin, .Low = float(efs),
                                  .High = float(els), .Step = step, .DiffBase = step / 10, .Width = ew,
                                  .Precision = ep, .Flags = FixedValue, .Unit = Quantity::Energy});
    }
    if (Terms & 2u) ++index;  // the a/E term keeps the defaults of a new record

    // Energies are taken relative to Origin, so the fitted coefficients belong to the same shifted
    // axis that evaluation uses with the E0 parameter.
    auto sample = [&](int c) {
        return bgmath::PolynomSample{GetEnergy(c) - Origin, ResidualAt(*this, c), UncertaintyAt(*this, c, true),
                                     CountAt(*this, c, true)};
    };
    const int xCode = XScale(), yCode = YScale();
    const double u0 = UncertaintyAt(*this, 0);

    EstD = EstE = EstSD = EstSE = 0;
    CurvaturePass = (Terms & 0x30u) != 0;
    if (CurvaturePass) {
        // Every channel used needs both neighbours inside the shown range.
        samples_.clear();
        auto addTriples = [&](int first, int last) {
            // With fs = 0, m1 = 10 and ls = 100 the left flank has centres 1 to 11, giving 33
            // samples; the limits keep c - 1 and c + 1 inside 0 to 100.
            first = std::max(first, fs + 1);
            last = std::min(last, ls - 1);
            for (int c = first; c <= last; ++c) {
                samples_.push_back(sample(c - 1));
                samples_.push_back(sample(c));
                samples_.push_back(sample(c + 1));
            }
        };
        addTriples(fs + 1, m1 + 1);
        addTriples(m2 - 1, ls - 1);
        CurvatureFit = bgmath::PolynomCurvaturePass(samples_, (Terms & 0x20u) != 0, xCode, yCode, u0);
        EstD = CurvatureFit.p;
        EstSD = CurvatureFit.sp;
        EstE = CurvatureFit.r;
        EstSE = CurvatureFit.sr;
    }
    samples_.clear();
    for (int c = fs; c <= m1; ++c) samples_.push_back(sample(c));
    for (int c = m2; c <= ls; ++c) samples_.push_back(sample(c));
    // Must follow the curvature pass, whose EstD and EstE are inputs here; both are 0 if that pass
    // was skipped.
    LinearFit = bgmath::PolynomLinearPass(samples_, (Terms & 0x8u) != 0, EstD, EstE, xCode, yCode, u0);
    double b = LinearFit.p, sb = LinearFit.sp, c = LinearFit.r, sc = LinearFit.sr;
    // Each flank is then a single channel, and a line through two points leaves no scatter to
    // derive errors from. The errors are set to 0.5 % of the larger contribution instead: b = 100,
    // c = 2 and range = 10 give sb = 0.5 and sc = 0.05.
    if (FirstMarker == FirstShown && LastMarker == LastShown) {
        const double range = std::abs(els - efs);
        sb = 0.005 * std::max(std::abs(range * c), std::abs(b));
        sc = range > 0 ? sb / range : sb;
    }
    // The error of the estimate serves as the step, and the limits lie 100 steps to either side.
    auto define = [&](const char* name, double v, double sv) {
        DefineParameter(index++, {.Name = name, .Value = v, .Low = v - 100 * sv, .High = v + 100 * sv,
                                  .Step = sv, .DiffBase = sv / 10, .Width = ew, .Precision = ep});
    };
    if (Terms & 4u) define("Intercept", b, sb);
    if (Terms & 8u) define("Slope", c, sc);
    if (Terms & 16u) define("Quadratic", EstD, EstSD);
    if (Terms & 32u) define("Ternary", EstE, EstSE);
    return true;
}

void PolynomBackground::Compute() {
    Background::Compute();
    if (Values.empty()) return;
    bgmath::PolynomCoefficients k;
    int index = 0;
    // Each call consumes one parameter, so the bit tests below must keep the order in which the
    // estimate defined the records.
    auto next = [&]() { return ParameterValue(index++); };
    if (Terms & 1u) k.e0 = next();
    if (Terms & 2u) k.a = next();
    if (Terms & 4u) k.b = next();
    if (Terms & 8u) k.c = next();
    if (Terms & 16u) k.d = next();
    if (Terms & 32u) k.e = next();
    const int xCode = XScale(), yCode = YScale();
    // Only channels inside both the component's range and the value window are written. A window
    // of 50 values from channel 100 with LastChannel = 120 fills at most entries 0 to 20.
    const int first = std::max(FirstChannel, ValueFirst);
    const int last = std::min(LastChannel, ValueFirst + ValueCount() - 1);
    for (int i = first; i <= last; ++i)
        Values[size_t(i - ValueFirst)] = StoreValue(bgmath::PolynomValue(GetEnergy(i), Terms, k, xCode, yCode));
}

// Only the linear intensity scale has the simple chain rule below.
bool PolynomBackground::HasValueDerivatives() const {
    // Any code other than these three counts as linear.
    const int y = YScale();
    return y != bgmath::ScaleReciprocal && y != bgmath::ScaleLogarithmic && y != bgmath::ScaleSquareRoot;
}

// Fills one column per parameter over the overlap of component, value window and requested window;
// row 0 is channel first of that overlap. A false return after Prepare leaves out already resized,
// so the caller must go by the result.
bool PolynomBackground::ValueDerivativesInto(ValueDerivatives& out, int windowFirst, int windowLast) {
    if (!HasValueDerivatives()) return false;
    PolynomBackground& p = *this;
    if (p.Values.empty()) return false;
    const int first = std::max({p.FirstChannel, p.ValueFirst, windowFirst});
    const int last = std::min({p.LastChannel, p.ValueFirst + p.ValueCount() - 1, windowLast});
    out.Prepare(p.Count(), first, last);
    bgmath::PolynomCoefficients k;
    int index = 0;
    int slot[6] = {-1, -1, -1, -1, -1, -1};
    double* fields[6] = {&k.e0, &k.a, &k.b, &k.c, &k.d, &k.e};
    // For Terms = 13 the slots become 0, -1, 1, 2, -1, -1; put ignores terms whose slot is -1.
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
        // The derivative is set to 0 where the transform has none, which avoids dividing by zero.
        // At x = 4 the square root scale gives 0.25.
        double dt = 1.0;  // dt/dx
        switch (xCode) {
            case bgmath::ScaleReciprocal: dt = x != 0 ? -1.0 / (x * x) : 0.0; break;
            case bgmath::ScaleLogarithmic: dt = x > 0 ? 1.0 / x : 0.0; break;
            case bgmath::ScaleSquareRoot: dt = x > 0 ? 0.5 / std::sqrt(x) : 0.0; break;
            default: break;
        }
        // At t = 0 the reciprocal term is dropped from both the slope and its own column.
        const bool reciprocal = (p.Terms & 2u) && t != 0;
        double df = 0.0;  // df/dt
        if (reciprocal) df -= k.a / (t * t);
        if (p.Terms & 8u) df += k.c;
        if (p.Terms & 16u) df += 2.0 * k.d * t;
        if (p.Terms & 32u) df += 3.0 * k.e * t * t;
        // E0 enters as x = E - E0, hence the minus sign in the chain rule. With c = 2, d = 0.5, t
        // = 3 and no other terms df is 5, so on the linear x scale this column holds -5.
        put(0, i, -df * dt);
        put(1, i, reciprocal ? 1.0 / t : 0.0);
        put(2, i, 1.0);
        put(3, i, t);
        put(4, i, t * t);
        put(5, i, t * t * t);
    }
    return true;
}

}  // namespace kiv
