#pragma once
// Iterated Shirley step: Difference, optional BaseLevel, Iterations and
// Energy Gap. The background at E is B + D times the share of the peak
// signal y - background above E in kinetic energy (Shirley 1972), found by
// iterating from a sharp step: to convergence by default, or for the given
// number of passes with the Iterations term.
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
    // At most this many passes without the Iterations term (a pass changes
    // K by a small fraction of the previous change; 1e-6 is reached in tens).
    static constexpr int ConvergedPasses = 200;

private:
    std::vector<double> energy_, counts_, values_, work_;
};

}  // namespace kiv
