#pragma once
// Peak kinds whose line shape is symmetric about the peak energy (apart from
// the optional asymmetry of Gauss and Lorentz): Gauss, Lorentz, pseudo-Voigt
// and the Voigt profile by three methods.
#include <string>

#include "components/kinds/Peak.h"

namespace kiv {

class GaussPeak : public Peak {
public:
    GaussPeak();
    GaussPeak(const GaussPeak&) = default;
    const char* ClassName() const override { return "GaussPeak"; }
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<GaussPeak>(*this); }
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
};

class LorentzPeak : public Peak {
public:
    LorentzPeak();
    LorentzPeak(const LorentzPeak&) = default;
    const char* ClassName() const override { return "LorentzPeak"; }
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<LorentzPeak>(*this); }
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
};

class PseudoVoigtPeak : public Peak {
public:
    PseudoVoigtPeak();
    PseudoVoigtPeak(const PseudoVoigtPeak&) = default;
    const char* ClassName() const override { return "PseudoVoigtPeak"; }
    // The fourth parameter (mixing, Gauss width) is part of the shape: always
    // four, whatever a batch line's terms say.
    int CountTerms() const override { return 4; }
    bool Reset() override;
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<PseudoVoigtPeak>(*this); }
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
    // Sets bit 3 of Terms, the kind number and the tag (replacing any tag).
    virtual void SetKindTag(const std::string& tag, int kindNumber);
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
class Voigt2Peak : public PseudoVoigtPeak {
public:
    Voigt2Peak();
    Voigt2Peak(const Voigt2Peak&) = default;
    const char* ClassName() const override { return "Voigt2Peak"; }
    bool Reset() override;
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<Voigt2Peak>(*this); }
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    double UnitAreaHeight() const override;
    double ShapeArea() const override;
    // Area of the kind's profile of height 1 with the current widths (eV).
    virtual double AreaPerHeight() const;
    // The profile's maximum: the intensity, or the intensity over
    // AreaPerHeight when it is an area.
    double ProfileHeight() const;
};

class Voigt4Peak : public Voigt2Peak {
public:
    Voigt4Peak();
    Voigt4Peak(const Voigt4Peak&) = default;
    const char* ClassName() const override { return "Voigt4Peak"; }
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<Voigt4Peak>(*this); }
    double AreaPerHeight() const override;
};

class Voigt6Peak : public Voigt2Peak {
public:
    Voigt6Peak();
    Voigt6Peak(const Voigt6Peak&) = default;
    const char* ClassName() const override { return "Voigt6Peak"; }
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override { return std::make_unique<Voigt6Peak>(*this); }
    double AreaPerHeight() const override;
};

}  // namespace kiv
