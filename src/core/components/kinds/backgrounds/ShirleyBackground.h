#pragma once
// Iterated Shirley step: Difference, optional BaseLevel, Iterations and
// Energy Gap.
#include <vector>

#include "components/kinds/Background.h"

namespace kiv {

class ShirleyBackground : public Background {
public:
    ShirleyBackground();
    ShirleyBackground(const ShirleyBackground&) = default;
    const char* ClassName() const override { return "ShirleyBackground"; }

    bool Reset() override;
    void Compute() override;
    std::unique_ptr<ComponentBase> Clone() const override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;
    void InitTermsDialog() override;
    void ReadTermsDialog() override;
    // The Difference always exists.
    int CountTerms() const override;

    // Passes run by the last Compute.
    int LastPasses = 0;

private:
    std::vector<double> energy_, counts_, values_, work_;
};

}  // namespace kiv
