#pragma once
// Abstract base of the peak kinds: the estimate of a new peak from the data
// between the markers, the walk that evaluates a peak outward from its centre
// until it falls below the spectrum's count resolution, the optional
// asymmetry, and the area operations.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "components/Component1Dim.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

// Constants shared by the peak shapes.
namespace peakconst {
inline constexpr double K = 1.6651097890139386;  // 2 sqrt(ln 2): Gaussian FWHM factor
inline constexpr double S = 0.832554611157698;   // K / 2
inline constexpr double GaussCutOff = 3.4;
// Walks end below this share of the spectrum's count resolution.
inline constexpr float WalkResolution = 1e-3f;
// Area of a profile of height 1 and FWHM 1: sqrt(pi / (4 ln 2)) and pi / 2.
inline constexpr double GaussAreaFactor = 1.064467;
inline constexpr double LorentzAreaFactor = 1.570796;
}  // namespace peakconst

// Terms bits of a peak.
inline constexpr std::uint32_t PeakTermEnergy = 0x01;
inline constexpr std::uint32_t PeakTermHeight = 0x02;  // "Intensity is Height" (else area)
inline constexpr std::uint32_t PeakTermWidth = 0x04;
inline constexpr std::uint32_t PeakTermAsymmetry = 0x08;
inline constexpr std::uint32_t PeakTermFourth = 0x10;  // mixing / Lorentz width

class Peak : public Component1Dim {
public:
    Peak();
    Peak(const Peak& other);
    const char* ClassName() const override { return "Peak"; }

    bool EstimateFromMarkers() override;
    int CountTerms() const override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    void TermsChosen() override;

    // Operations added after the component interface, in order.
    virtual void PeakReserved() {}
    virtual void StepValue(double value) { Step(value); }
    virtual double UnitAreaHeight() const = 0;
    virtual double ShapeArea() const = 0;

    // The area every table and report lists: the integral of the peak over
    // energy in counts x eV, the same on every scale and in either channel
    // order (ShapeArea of the kind: closed forms where the shape has one).
    double PeakArea() const { return ShapeArea(); }

    // What the peak tables list of the profile, each kind answering for
    // itself: its maximum and its full width at half maximum (the area is
    // PeakArea). Base: found on ShapeAt, for shapes without closed forms.
    virtual double ProfileHeight() const;
    virtual double ProfileFwhm() const;
    // The profile at an energy on this component's scale, from the current
    // parameters (no walk, no cut-off). Base: not a number (a kind that
    // answers height and FWHM itself needs none).
    virtual double ShapeAt(double energy) const;
    // Whether parameters 2 and 3 are the Lorentz and Gauss FWHMs of a
    // Voigt profile, which the tables then list beside the profile's FWHM.
    virtual bool HasVoigtWidths() const { return false; }
    // Energy, intensity (a height), width (a FWHM) and the asymmetry.
    ParameterMeaning DescribeParameter(int k) const override;

    // Parameter k as peaks.dat lists it: value and precision in the kind's
    // report units (the stored ones unless the kind says otherwise).
    struct ReportColumn {
        double Value;
        int Precision;
    };
    virtual ReportColumn ReportedParameter(int k) const;

    std::int16_t WalkStep = -1;
    double CentreEnergy = 0.0;
    double PeakHeightValue = 0.0;
    double PeakWidthValue = 0.0;
    double AsymmetryValue = 0.0;
    double ShapeFactor = 0.0;
    std::int32_t CentreChannel = 0;
    std::int32_t WalkChannel = 0;
    bool Asymmetric = false;
    bool WalkDone = false;

protected:
    // Height and FWHM found on ShapeAt around the position, on a grid of
    // `scale` (about the width the profile has).
    double NumericProfileHeight(double scale) const;
    double NumericProfileFwhm(double scale) const;
    // The Peak dialog: "&Energy", "&Intensity", "&Width" (always), "&Asymmetry"
    // (disabled) and the disabled "Intensity is" radio box.
    std::unique_ptr<TermsDialogSpec> MakePeakDialog() const;
    // Precision of a peak parameter on an axis: one digit more when the axis
    // precision is not negative.
    static int PeakPrecision(int axisPrecision) { return axisPrecision >= 0 ? axisPrecision + 1 : axisPrecision; }

    // The sum of the spectrum's backgrounds at a channel.
    double BackgroundAt(int channel) const;
    // Start of every Compute: values over the root's shown channels, the
    // centre channel and the cached parameter values. Answers false when the
    // peak cannot be computed (no spectrum or channels).
    bool BeginWalk();
    // One walk step (StepValue without the virtual call).
    inline void Step(double x);
    // d' of the asymmetry step, for d = KineticSign * (E - E0): a positive
    // asymmetry widens the low-kinetic-energy side on every scale.
    double Asymmetry(double d) const { return d > 0.0 ? d * (1.0 + AsymmetryValue) : d * (1.0 - AsymmetryValue); }
    // Integral of shape(e) over the whole energy range of the spectrum (not
    // only the window's channels), on a Simpson grid of at most a fortieth of
    // width: the area of the shapes without a closed form.
    template <class Shape>
    double IntegrateOverSpectrum(Shape&& shape, double width) const;
    // Runs the walk with value = shape(energy of the walk channel).
    template <class Shape>
    void Walk(Shape&& shape);

    // Bounds of the walk (the root's computed range) and the energy mapping.
    std::int32_t walkLow_ = 0, walkHigh_ = 0;
    double energyOffset_ = 0.0, energySign_ = 1.0;
    double kineticSign_ = 1.0;  // KineticSign of the walk's energies
    const float* energies_ = nullptr;
    float minCountStep_ = 0.1f;
};

inline void Peak::Step(double x) {
    WalkDone = std::fabs(x) < minCountStep_;
    const std::int32_t i = WalkChannel - ValueFirst;
    if (i >= 0 && i < static_cast<std::int32_t>(Values.size())) Values[static_cast<std::size_t>(i)] = static_cast<float>(x);
    // Each direction ends at its own edge: a centre on the last channel
    // still walks down (the two-sided test ended the peak at that channel).
    if (!WalkDone) WalkDone = WalkStep < 0 ? WalkChannel <= walkLow_ : WalkChannel >= walkHigh_;
    if (WalkDone) {
        if (WalkStep < 0) {
            WalkDone = false;
            WalkStep = 1;
            if (WalkChannel < FirstChannel) FirstChannel = WalkChannel;
            WalkChannel = CentreChannel;
        } else {
            LastChannel = WalkChannel;
        }
    }
    WalkChannel += WalkStep;
}

template <class Shape>
double Peak::IntegrateOverSpectrum(Shape&& shape, double width) const {
    const Spectrum1Dim* s = Data();
    if (!s || s->PointCount < 2) return 0.0;
    const double a = GetEnergy(0), b = GetEnergy(s->PointCount - 1);
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double step = std::min(std::fabs(width) / 40.0, (hi - lo) / (s->PointCount - 1));
    if (!(step > 0.0) || !(hi > lo)) return 0.0;
    const long intervals = 2 * static_cast<long>(std::min(std::ceil((hi - lo) / step / 2.0), 1e6));
    const double h = (hi - lo) / intervals;
    double sum = shape(lo) + shape(hi);
    for (long i = 1; i < intervals; ++i) sum += (i % 2 ? 4.0 : 2.0) * shape(lo + i * h);
    return sum * h / 3.0;
}

template <class Shape>
void Peak::Walk(Shape&& shape) {
    for (;;) {
        // The upward walk may start beyond the last channel when the centre
        // sits on it; the peak then ends at the centre.
        if (WalkChannel > walkHigh_ || WalkChannel < walkLow_) {
            if (WalkStep > 0) LastChannel = WalkChannel - 1;
            WalkDone = true;
            break;
        }
        const double e = energyOffset_ + energySign_ * energies_[WalkChannel];
        Step(shape(e));
        if (WalkDone) break;
    }
}

}  // namespace kiv
