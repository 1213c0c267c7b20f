#pragma once
// Tougaard loss background: universal or three-parameter cross-section
// (material type t in the low four bits of Option), constant term and gap.
// At kinetic energy E the background is B times the integral over E' > E of
// K(E' - E) (y(E') - C0) dE', with K(T) = (T - G) / (C + T^2)^2 (universal)
// or (T - G) / ((C - T^2)^2 + D T^2) (Tougaard 1997), 0 for T <= G; the
// integral runs towards higher kinetic energy whatever the channel order.
#include <memory>
#include <vector>

#include "components/kinds/Background.h"
#include "components/kinds/Kind.h"
#include "components/kinds/backgrounds/TougaardConvolver.h"

namespace kiv {

class TougaardBackground : public BackgroundKind<TougaardBackground, Background> {
public:
    static constexpr BackgroundKindInfo Info{.Class = "TougaardBackground", .Tag = "|Tougaard", .Number = 5,
                                             .Labels = {"Universal &B", "Universal &C", "3-parameter &D", "&Constant term",
                                                        "&Energy gap"},
                                             .Locked = 0x3, .Default = 11};
    TougaardBackground() = default;
    TougaardBackground(const TougaardBackground& other);

    bool EstimateFromMarkers() override;
    void Compute() override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void ReadTermsDialog() override;

    int MaterialType() const { return Option & 0xf; }

    // Id of box 2, whose state enables the "Material &Type" radio box.
    static constexpr int MaterialBoxId = 7022;
    // What the dialog does when box 2 is clicked.
    static void OnMaterialBox(TermsDialogSpec& dialog);

private:
    std::vector<double> energy_, counts_, values_;
    std::unique_ptr<bgmath::TougaardConvolver> convolver_;
};

}  // namespace kiv
