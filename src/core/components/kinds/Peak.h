#pragma once
// Abstract base of the peak kinds: the estimate of a new peak from the data
// between the markers, the walk that evaluates a peak outward from its centre
// until it falls below the spectrum's count resolution, the optional
// asymmetry, and the area operations.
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
inline constexpr double LorentzCutOff = 316.0;
inline constexpr double GaussAreaFactor = 1.064467;
inline constexpr double LorentzAreaFactor = 1.570796;
inline constexpr double GaussUnitHeight = 0.9394373;
inline constexpr double LorentzUnitHeight = 0.6366198;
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

    bool Reset() override;
    int CountTerms() const override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    void UpdateMenus(CommandFrame& frame) override;

    // Operations added after the component interface, in order.
    virtual void PeakReserved() {}
    virtual void StepValue(double value) { Step(value); }
    virtual double UnitAreaHeight() const = 0;
    virtual double ShapeArea() const = 0;

    // The area the peak table lists: the intensity when it is an area (bit 1
    // of Terms clear), else the trapezoid integral of the values of the last
    // Compute (signed like the energy steps).
    double PeakArea() const;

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
    // The Peak dialog: "&Energy", "&Intensity", "&Width" (always), "&Asymmetry"
    // (disabled) and the disabled "Intensity is" radio box.
    std::unique_ptr<TermsDialogSpec> MakePeakDialog() const;
    // Precision of a peak parameter on an axis: one digit more when the axis
    // precision is not negative.
    static int PeakPrecision(int axisPrecision) { return axisPrecision >= 0 ? axisPrecision + 1 : axisPrecision; }

    // Start of every Compute: values over the root's shown channels, the
    // centre channel and the cached parameter values. Answers false when the
    // peak cannot be computed (no spectrum or channels).
    bool BeginWalk();
    // One walk step (StepValue without the virtual call).
    inline void Step(double x);
    // d' of the asymmetry step.
    double Asymmetry(double d) const { return d > 0.0 ? d * (1.0 + AsymmetryValue) : d * (1.0 - AsymmetryValue); }
    // Runs the walk with value = shape(energy of the walk channel).
    template <class Shape>
    void Walk(Shape&& shape);
    // The same walk computing two channels at a time with pair(e0, e1, v0, v1)
    // (single(e) where only one is left); a value computed beyond the end of
    // a walk direction is dropped.
    template <class Single, class Pair>
    void WalkPairs(Single&& single, Pair&& pair);

    // Bounds of the walk (the root's computed range) and the energy mapping.
    std::int32_t walkLow_ = 0, walkHigh_ = 0;
    double energyOffset_ = 0.0, energySign_ = 1.0;
    const float* energies_ = nullptr;
    float minCountStep_ = 0.1f;
};

inline void Peak::Step(double x) {
    WalkDone = std::fabs(x) < minCountStep_;
    const std::int32_t i = WalkChannel - ValueFirst;
    if (i >= 0 && i < static_cast<std::int32_t>(Values.size())) Values[static_cast<std::size_t>(i)] = static_cast<float>(x);
    if (!WalkDone) WalkDone = !(walkLow_ < WalkChannel && WalkChannel < walkHigh_);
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

template <class Single, class Pair>
void Peak::WalkPairs(Single&& single, Pair&& pair) {
    for (;;) {
        if (WalkChannel > walkHigh_ || WalkChannel < walkLow_) {
            if (WalkStep > 0) LastChannel = WalkChannel - 1;
            WalkDone = true;
            break;
        }
        const std::int32_t channel = WalkChannel, next = WalkChannel + WalkStep;
        const std::int16_t step = WalkStep;
        const double e0 = energyOffset_ + energySign_ * energies_[channel];
        if (next < walkLow_ || next > walkHigh_) {
            Step(single(e0));
            if (WalkDone) break;
            continue;
        }
        const double e1 = energyOffset_ + energySign_ * energies_[next];
        double v0, v1;
        pair(e0, e1, v0, v1);
        Step(v0);
        if (WalkDone) break;
        if (WalkStep != step || WalkChannel != next) continue;
        Step(v1);
        if (WalkDone) break;
    }
}

}  // namespace kiv
