#pragma once
// Peak kinds whose line shape is symmetric about the peak energy (apart from
// the optional asymmetry of Gauss and Lorentz): Gauss, Lorentz, pseudo-Voigt
// and the Voigt profile by three methods.
#include <string>

#include "components/kinds/Kind.h"
#include "components/kinds/Peak.h"

namespace kiv {

class GaussPeak : public Kind<GaussPeak, Peak> {
public:
    static constexpr KindInfo Info{.Class = "GaussPeak", .Tag = "|Gauss", .Number = 1};
    void Compute() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
    double ProfileHeight() const override;
    double ProfileFwhm() const override;
    double ShapeAt(double energy) const override;
    bool ValueDerivativesInto(ValueDerivatives& out, int first, int last) override;
    bool HasValueDerivatives() const override { return true; }
};

class LorentzPeak : public Kind<LorentzPeak, Peak> {
public:
    static constexpr KindInfo Info{.Class = "LorentzPeak", .Tag = "|Lorentz", .Number = 2};
    void Compute() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
    double ProfileHeight() const override;
    double ProfileFwhm() const override;
    double ShapeAt(double energy) const override;
    bool ValueDerivativesInto(ValueDerivatives& out, int first, int last) override;
    bool HasValueDerivatives() const override { return true; }
};

class PseudoVoigtPeak : public Kind<PseudoVoigtPeak, Peak> {
public:
    static constexpr KindInfo Info{.Class = "PseudoVoigtPeak", .Tag = "|pVoigt", .Number = 11};
    // Sets bit 3 of Terms: the Voigt kinds derived from it have it too.
    PseudoVoigtPeak();
    // The fourth parameter (mixing, Gauss width) is part of the shape: always
    // four, whatever a batch line's terms say.
    int CountTerms() const override { return 4; }
    bool EstimateFromMarkers() override;
    void Compute() override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
    double ProfileHeight() const override;
    double ProfileFwhm() const override;
    double ShapeAt(double energy) const override;
    bool ValueDerivativesInto(ValueDerivatives& out, int first, int last) override;
    bool HasValueDerivatives() const override { return true; }
    ParameterMeaning DescribeParameter(int k) const override;
};

// Width parameters of the Voigt kinds turned into the pseudo-Voigt
// approximation: Lorentz share eta and full width r at half maximum.
// C = s * gaussWidth / lorentzWidth is the ratio of the half widths, and the
// Voigt half width is (C + s) F(rho) in units of lorentzWidth / (2 s); eta
// comes from the reciprocal ratio, so a narrow Lorentzian gives a nearly
// Gaussian profile (within 2.5 % of the Voigt profile's height at the same area).
struct VoigtApproximation {
    double C = 0.0;
    double Eta = 0.0;
    double R = 0.0;
};
VoigtApproximation ApproximateVoigt(double lorentzWidth, double gaussWidth);

// The Voigt kinds: parameter 2 is the Lorentz FWHM, parameter 3 the Gauss
// FWHM. With bit 1 of Terms ("Intensity is Height") the intensity is the
// profile's maximum, otherwise its area (the integral over energy).
class Voigt2Peak : public Kind<Voigt2Peak, PseudoVoigtPeak> {
public:
    static constexpr KindInfo Info{.Class = "Voigt2Peak", .Tag = "|Voigt-2", .Number = 12};
    bool EstimateFromMarkers() override;
    void Compute() override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
    // Area of the kind's profile of height 1 with the current widths (eV).
    virtual double AreaPerHeight() const;
    // The profile's maximum: the intensity, or the intensity over
    // AreaPerHeight when it is an area.
    double ProfileHeight() const override;
    // Voigt-2 is a pseudo-Voigt profile of full width r.
    double ProfileFwhm() const override;
    double ShapeAt(double energy) const override;
    bool HasVoigtWidths() const override { return true; }
    ParameterMeaning DescribeParameter(int k) const override;
    bool ValueDerivativesInto(ValueDerivatives& out, int first, int last) override;
};

class Voigt4Peak : public Kind<Voigt4Peak, Voigt2Peak> {
public:
    static constexpr KindInfo Info{.Class = "Voigt4Peak", .Tag = "|Voigt-4", .Number = 13};
    void Compute() override;
    double AreaPerHeight() const override;
    // The Voigt profile's own FWHM, found on its shape.
    double ProfileFwhm() const override;
    double ShapeAt(double energy) const override;
    bool ValueDerivativesInto(ValueDerivatives& out, int first, int last) override;
};

class Voigt6Peak : public Kind<Voigt6Peak, Voigt2Peak> {
public:
    static constexpr KindInfo Info{.Class = "Voigt6Peak", .Tag = "|Voigt-6", .Number = 14};
    void Compute() override;
    double AreaPerHeight() const override;
    // The Voigt profile's own FWHM, found on its shape.
    double ProfileFwhm() const override;
    double ShapeAt(double energy) const override;
    bool ValueDerivativesInto(ValueDerivatives& out, int first, int last) override;
};

}  // namespace kiv
