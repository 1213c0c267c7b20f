#pragma once
// Arctangent step: Energy, Height, Width and an optional base level.
#include "components/kinds/Background.h"
#include "components/kinds/Kind.h"

namespace kiv {

class ArcTanBackground : public BackgroundKind<ArcTanBackground, Background> {
public:
    static constexpr BackgroundKindInfo Info{.Class = "ArcTanBackground", .Tag = "|ArcTan", .Number = 6,
                                             .Labels = {"&Energy", "&Height", "&Width", "&Constant term"},
                                             .Locked = 0x7, .Default = 15};

    bool EstimateFromMarkers() override;
    void Compute() override;
};

}  // namespace kiv
