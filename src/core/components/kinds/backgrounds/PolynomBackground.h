#pragma once
// Polynomial of up to third order plus a reciprocal term in a transformed
// energy, on a transformed intensity scale. Option: x scale code in the low
// byte, y scale code in the second byte (codes of bgmath::ScaleCode).
#include "components/kinds/Background.h"
#include "components/kinds/Kind.h"
#include "components/kinds/backgrounds/BackgroundMath.h"

namespace kiv {

class PolynomBackground : public BackgroundKind<PolynomBackground, Background> {
public:
    static constexpr BackgroundKindInfo Info{.Class = "PolynomBackground", .Tag = "|Polynom", .Number = 1,
                                             .Labels = {"E->(E-E0)", "+ a*1/E  ", "+ b      ", "+ c*E    ",
                                                        "+ d*E^2  ", "+ e*E^3  "},
                                             .Locked = 0x2, .Default = 13};

    bool EstimateFromMarkers() override;
    void Compute() override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void ReadTermsDialog() override;
    // The a/E box is locked off, not on: only the set terms count.
    int CountTerms() const override { return Component1Dim::CountTerms(); }
    bool ValueDerivativesInto(ValueDerivatives& out, int first, int last) override;
    bool HasValueDerivatives() const override;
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
