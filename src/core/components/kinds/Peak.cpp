#include "components/kinds/Peak.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "components/kinds/backgrounds/TermsDialogs.h"

namespace kiv {

Peak::Peak() {
    ComponentClass = ClassPeak;
    Contributes = true;
    Asymmetric = false;
    KindName = "Peak";
}

// The walk state is rebuilt by every Compute; only Asymmetric is copied.
Peak::Peak(const Peak& other) : Component1Dim(other), Asymmetric(other.Asymmetric) {}

int Peak::CountTerms() const { return std::popcount(Terms | 7u); }

Peak::ReportColumn Peak::ReportedParameter(int k) const {
    const Parameter& p = (*this)[k];
    return {p.EffectiveValue(false), p.Precision};
}

ComponentBase::ParameterMeaning Peak::DescribeParameter(int k) const {
    switch (k) {
        case 0: return {"position of the maximum", Quantity::Energy};
        case 1: return {"height of the profile", Quantity::Counts};
        case 2: return {"full width at half maximum", Quantity::Energy};
        case 3: return {"asymmetry: the low-kinetic-energy side widened by 1 + a", Quantity::None};
        default: return ComponentBase::DescribeParameter(k);
    }
}

double Peak::ShapeAt(double) const { return std::nan(""); }

namespace {

struct Extent {
    double Height = 0.0, Fwhm = 0.0;
};

// The maximum on a grid of +-5 widths around the energy, refined by golden
// sections between its neighbours; then the two half-maximum crossings,
// stepped out to and bisected. Shapes of one maximum are all this needs.
template <class F>
Extent NumericExtent(F&& f, double centre, double width) {
    Extent x;
    if (!(width > 0.0) || !std::isfinite(width) || !std::isfinite(centre)) return x;
    constexpr int kPoints = 801;
    const double from = centre - 5.0 * width, step = 10.0 * width / (kPoints - 1);
    int best = 0;
    double top = -HUGE_VAL;
    for (int i = 0; i < kPoints; ++i) {
        const double v = f(from + i * step);
        if (v > top) {
            top = v;
            best = i;
        }
    }
    if (!(top > 0.0) || !std::isfinite(top)) return x;
    double a = from + (best - 1) * step, b = from + (best + 1) * step;
    constexpr double kGolden = 0.6180339887498949;
    for (int i = 0; i < 80 && b - a > 1e-12 * width; ++i) {
        const double c = b - kGolden * (b - a), d = a + kGolden * (b - a);
        if (f(c) >= f(d)) b = d; else a = c;
    }
    const double peak = 0.5 * (a + b);
    top = std::max(top, f(peak));
    const double half = 0.5 * top;
    auto crossing = [&](double direction) {
        double inside = peak, outside = peak;
        const double stride = 0.01 * width;
        for (int i = 1; i <= 100000; ++i) {
            outside = peak + direction * stride * i;
            if (f(outside) < half) break;
            inside = outside;
            if (i == 100000) return HUGE_VAL;
        }
        for (int i = 0; i < 60; ++i) {
            const double m = 0.5 * (inside + outside);
            (f(m) >= half ? inside : outside) = m;
        }
        return 0.5 * (inside + outside);
    };
    x.Height = top;
    x.Fwhm = crossing(1.0) - crossing(-1.0);
    return x;
}

}  // namespace

double Peak::NumericProfileHeight(double scale) const {
    return NumericExtent([this](double e) { return ShapeAt(e); }, ParameterValue(0), scale).Height;
}

double Peak::NumericProfileFwhm(double scale) const {
    return NumericExtent([this](double e) { return ShapeAt(e); }, ParameterValue(0), scale).Fwhm;
}

double Peak::ProfileHeight() const { return NumericProfileHeight(std::fabs(ParameterValue(2))); }

double Peak::ProfileFwhm() const { return NumericProfileFwhm(std::fabs(ParameterValue(2))); }

std::unique_ptr<TermsDialogSpec> Peak::MakePeakDialog() const {
    auto dialog = termsdlg::Make(KindName, {"&Energy", "&Intensity", "&Width", "&Asymmetry"}, 0x0F);
    TermsRadioBox intensity;
    intensity.Label = "Intensity is";
    intensity.X = 100;
    intensity.Y = 5;
    intensity.Width = 120;
    intensity.Height = 60;
    intensity.Columns = 1;
    intensity.Items = {"&Area", "&Height"};
    intensity.Selection = 1;
    intensity.Enabled = false;
    dialog->Radios.push_back(intensity);
    return dialog;
}

std::unique_ptr<TermsDialogSpec> Peak::CreateTermsDialog() { return MakePeakDialog(); }

void Peak::InitTermsDialog() {
    Terms = 7;
    Option = 0;
    if (!TermsDialog) return;
    termsdlg::SetBoxes(TermsDialog.get(), Terms);
    if (!TermsDialog->Radios.empty()) TermsDialog->Radios.front().Selection = 1;
}

void Peak::ReadTermsDialog() {
    Terms = termsdlg::ReadBoxes(TermsDialog.get());
    TermsChosen();
    Terms &= ~7u;
}

// The asymmetry box is the one term bit the shape reads through a flag.
void Peak::TermsChosen() { Asymmetric = (Terms & PeakTermAsymmetry) != 0; }

bool Peak::EstimateFromMarkers() {
    if (!Component1Dim::EstimateFromMarkers()) return false;
    AllocateParameters(CountTerms());
    Spectrum1Dim* s = Data();
    if (!s || s->PointCount <= 0) return true;

    const int lastChannel = s->PointCount - 1;
    auto clampChannel = [&](int c) { return std::clamp(c, 0, lastChannel); };
    auto R = [&](int c) { return double(s->GetResidual(clampChannel(c))); };
    auto E = [&](int c) { return GetEnergy(clampChannel(c)); };
    const int firstShown = clampChannel(FirstShown);
    const int lastShown = std::clamp(LastShown, firstShown, lastChannel);
    int m1 = std::clamp(FirstMarker, firstShown, lastShown);
    int m2 = std::clamp(LastMarker, firstShown, lastShown);
    if (m2 < m1) std::swap(m1, m2);

    // A marker still at the window edge: find the peak and put the markers
    // where the residual falls to a sixth of the three-channel sums' span.
    if (m1 == firstShown || m2 == lastShown) {
        double sum = R(m1) + R(m1 + 1);
        double lo = std::fabs(sum), hi = lo;
        int P = std::min(m1 + 1, lastChannel);
        for (int c = m1 + 1; c < m2; ++c) {
            sum += R(c + 1);
            lo = std::min(lo, std::fabs(sum));
            if (std::fabs(sum) > hi) {
                hi = std::fabs(sum);
                P = c;
            }
            sum -= R(c - 1);
        }
        const double T = (hi - lo) * 0.16666666666666666;

        bool walkedDown = false;
        double lastV = lo;
        if (m1 == firstShown && firstShown < P) {
            double previous = T, v = T;
            int m = P;
            for (;;) {
                --m;
                v = std::fabs(R(m));
                if (v <= T || m <= firstShown) break;
                previous = v;
            }
            if (std::fabs(previous - T) < std::fabs(v - T) && m != firstShown) ++m;
            m1 = m;
            walkedDown = true;
            lastV = v;
        }
        if (m2 == lastShown && P < lastShown) {
            double previous = walkedDown ? lastV : lo, v = previous;
            int m = P;
            for (;;) {
                v = std::fabs(R(m));
                if (v <= T || m >= lastShown) break;
                previous = v;
                ++m;
            }
            if (std::fabs(previous - T) < std::fabs(v - T) && m != lastShown) --m;
            m2 = m;
        }
    }
    // Coinciding markers are widened to three channels.
    if (m1 == m2) {
        if (m1 > firstShown) --m1; else ++m2;
        if (m2 < lastShown) ++m2; else --m1;
        m1 = clampChannel(m1);
        m2 = clampChannel(m2);
    }
    FirstMarker = m1;
    LastMarker = m2;

    // What the model leaves unexplained is the natural estimate, but where
    // other peaks already claim (or overshoot) the marker range it is small or
    // negative; the data above the backgrounds then gives the peak's size.
    std::vector<double> net(std::size_t(m2 - m1 + 1));
    auto fill = [&](auto&& value) {
        for (int c = m1; c <= m2; ++c) net[std::size_t(c - m1)] = value(c);
    };
    auto largest = [&] { return *std::max_element(net.begin(), net.end()); };
    fill(R);
    const double unexplained = largest();
    fill([&](int c) { return double(s->GetCount(clampChannel(c))) - BackgroundAt(clampChannel(c)); });
    const double aboveBackground = largest();
    if (unexplained >= 0.2 * aboveBackground && unexplained > 0.0) fill(R);
    else if (!(aboveBackground > 0.0)) fill([&](int c) { return double(s->GetCount(clampChannel(c))); });

    int P = m1;
    double weighted = 0.0, total = 0.0;
    for (int c = m1; c <= m2; ++c) {
        const double r = net[std::size_t(c - m1)];
        if (r > net[std::size_t(P - m1)]) P = c;
        if (r <= 0.0) continue;
        weighted += E(c) * r;
        total += r;
    }
    // With nothing positive the weighted mean is undefined: take the channel
    // of the largest value.
    const double centre = total > 0.0 ? weighted / total : E(P);

    const AxisCalibration& ea = s->EnergyAxis;
    const AxisCalibration& ca = s->CountAxis;
    const int ePrecision = PeakPrecision(ea.Precision);
    const int cPrecision = PeakPrecision(ca.Precision);
    const double span = std::fabs(E(m2) - E(m1));
    const double step = 0.02 * span;
    DefineParameter(0, {.Name = "Energy", .Value = centre, .Low = E(m1), .High = E(m2), .Step = step,
                        .DiffBase = 0.1 * step, .Width = ea.Width, .Precision = ePrecision, .Unit = Quantity::Energy});

    const double w = span;
    DefineParameter(2, {.Name = "Width", .Value = w, .Low = w * 0.33333334, .High = 3.0 * w, .Step = 0.05 * w,
                        .DiffBase = 0.01 * w, .Width = ea.Width, .Precision = ePrecision, .Unit = Quantity::Energy});

    double y = net[std::size_t(P - m1)], u = s->GetUncertainty(P);
    if (s->HasAuxValues()) {
        const double aux = s->GetAuxValue(P);
        if (aux != 0.0) {
            y /= aux;
            u /= aux;
        }
    }
    // A peak starts positive, with limits that hold positive values only.
    if (!(y > 0.0)) y = u > 0.0 ? u : 1.0;
    DefineParameter(1, {.Name = "Intensity", .Value = y, .Low = 0.2 * y, .High = 5.0 * y, .Step = u,
                        .DiffBase = 0.1 * u, .Width = ca.Width, .Precision = cPrecision, .Unit = Quantity::Counts});

    if (Asymmetric) {
        // "left" is the low-kinetic-energy side, the one a positive asymmetry widens.
        double left = 0.0, right = 0.0;
        for (int c = m1; c <= P; ++c) left += R(c);
        for (int c = P; c <= m2; ++c) right += R(c);
        if (LossTowardsHigherChannels()) std::swap(left, right);
        const double both = left + right;
        const double a = both != 0.0 ? (left - both * 0.5) / both : 0.0;
        DefineParameter(3, {.Name = "Asymmetry", .Value = a, .Low = -0.999, .High = 0.999, .Step = 0.05,
                            .DiffBase = 0.005, .Width = 6, .Precision = 4});
    }
    return true;
}

double Peak::BackgroundAt(int channel) const {
    double sum = 0.0;
    if (!Spectrum) return sum;
    for (const auto& c : Spectrum->CurrentComponents()) {
        Component1Dim* b = c ? c->As1Dim() : nullptr;
        if (b && b != this && b->ComponentClass == ClassBackground && b->Contributes) sum += b->GetValue(channel);
    }
    return sum;
}

bool Peak::BeginWalk() {
    Modified = false;
    Spectrum1Dim* s = Data();
    if (!s || s->PointCount <= 0 || static_cast<int>(s->EnergyTable.size()) < s->PointCount) {
        Values.clear();
        FirstChannel = LastChannel = 0;
        return false;
    }
    const int lastChannel = s->PointCount - 1;
    const Component1Dim* root = Root();
    const int shownFirst = std::clamp(root ? root->FirstShown : 0, 0, lastChannel);
    const int shownLast = std::clamp(root ? root->LastShown : lastChannel, shownFirst, lastChannel);
    AllocateValues(shownFirst, shownLast);
    walkLow_ = std::clamp(root ? root->FirstChannel : 0, 0, lastChannel);
    walkHigh_ = std::clamp(root ? root->LastChannel : lastChannel, walkLow_, lastChannel);

    EnergyMapping(energyOffset_, energySign_);
    kineticSign_ = KineticSign();
    energies_ = s->EnergyTable.data();
    // The walk runs on to a thousandth of the count resolution: a Lorentz
    // tail cut at one count leaves out 2/(pi sqrt(H)) of a height H's area
    // (6 % at 100 counts), which the fit would put back into the height.
    // Counts without any step (a flat or empty spectrum) give no resolution
    // to stop at: the walk then runs to a millionth of the peak's size.
    minCountStep_ = s->MinCountStep < 1e29f ? peakconst::WalkResolution * s->MinCountStep
                                            : static_cast<float>(1e-6 * std::fabs(ParameterValue(1)));

    CentreEnergy = ParameterValue(0);
    // The centre on the spectrum's own energies (the same conversion maps
    // back and forth between the scales).
    const bool binding = (ScaleFlags & ScaleFlagBinding) != 0;
    const int nearest = s->NearestChannel(s->ConvertEnergy(CentreEnergy, binding, Excitation));
    CentreChannel = std::clamp(nearest, shownFirst, shownLast);
    AsymmetryValue = Asymmetric && Count() > 3 ? ParameterValue(3) : 0.0;
    PeakWidthValue = ParameterValue(2);
    PeakHeightValue = ParameterValue(1);
    WalkStep = -1;
    WalkDone = false;
    FirstChannel = LastChannel = WalkChannel = CentreChannel;
    return true;
}

}  // namespace kiv
