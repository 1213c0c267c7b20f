#pragma once
// Arctangent step: Energy, Height, Width and an optional base level.
#include "components/kinds/Background.h"

namespace kiv {

class ArcTanBackground : public Background {
public:
    ArcTanBackground();
    ArcTanBackground(const ArcTanBackground&) = default;
    const char* ClassName() const override { return "ArcTanBackground"; }

    bool Reset() override;
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    // Energy, Height and Width always exist.
    int CountTerms() const override;
};

}  // namespace kiv
