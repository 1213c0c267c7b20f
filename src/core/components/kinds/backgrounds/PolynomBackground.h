#pragma once
// Polynomial of up to third order plus a reciprocal term in a transformed
// energy, on a transformed intensity scale. Option: x scale code in the low
// byte, y scale code in the second byte (codes of bgmath::ScaleCode).
#include "components/kinds/Background.h"
#include "components/kinds/backgrounds/BackgroundMath.h"

namespace kiv {

class PolynomBackground : public Background {
public:
    PolynomBackground();
    PolynomBackground(const PolynomBackground&) = default;
    const char* ClassName() const override { return "PolynomBackground"; }

    bool Reset() override;
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    void GetInfo(std::vector<std::string>& lines) override;

    int XScale() const { return Option & 0xff; }
    int YScale() const { return (Option >> 8) & 0xff; }
    // The information line naming both scales.
    std::string ScaleInfo() const;

    // Working values of the last estimate.
    double Origin = 0;
    bgmath::LineFit LinearFit, CurvatureFit;
    bool CurvaturePass = false;
    double EstD = 0, EstE = 0, EstSD = 0, EstSE = 0;

private:
    std::vector<bgmath::PolynomSample> samples_;
};

}  // namespace kiv
