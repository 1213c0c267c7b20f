#pragma once
// Iterated Shirley step: Difference, optional BaseLevel, Iterations and
// Energy Gap. The background at E is B + D times the share of the peak
// signal y - background above E in kinetic energy (Shirley 1972), found by
// iterating from a sharp step: to convergence by default, or for the given
// number of passes with the Iterations term.
#include <vector>

#include "components/kinds/Background.h"
#include "components/kinds/Kind.h"

namespace kiv {

class ShirleyBackground : public BackgroundKind<ShirleyBackground, Background> {
public:
    static constexpr BackgroundKindInfo Info{.Class = "ShirleyBackground", .Tag = "|Shirley", .Number = 4,
                                             .Labels = {"&Difference", "&Constant term", "&Iterated", "&Energy gap"},
                                             .Locked = 0x1, .Default = 3};

    bool EstimateFromMarkers() override;
    void Compute() override;
    std::unique_ptr<TermsDialogSpec> CreateTermsDialog() override;

    // Passes run by the last Compute.
    int LastPasses = 0;
    // At most this many passes without the Iterations term (a pass changes
    // K by a small fraction of the previous change; 1e-6 is reached in tens).
    static constexpr int ConvergedPasses = 200;

private:
    std::vector<double> energy_, counts_, values_, work_;
};

}  // namespace kiv
