#pragma once
// Threshold law A |E - E0|^B above the channel of E0, flat at the base level
// up to it. The distance from the threshold keeps the law defined when the
// energy scale descends (binding energies shown for a kinetic table).
#include "components/kinds/Background.h"

namespace kiv {

class WanierBackground : public Background {
public:
    WanierBackground();
    WanierBackground(const WanierBackground&) = default;
    const char* ClassName() const override { return "WanierBackground"; }

    bool Reset() override;
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    // Treshold, Multiplier and Exponent always exist.
    int CountTerms() const override;
};

}  // namespace kiv
