#pragma once
// Threshold law A |E - E0|^B above the channel of E0, flat at the base level
// up to it. The distance from the threshold keeps the law defined when the
// energy scale descends (binding energies shown for a kinetic table).
#include "components/kinds/Background.h"
#include "components/kinds/Kind.h"

namespace kiv {

class WanierBackground : public BackgroundKind<WanierBackground, Background> {
public:
    static constexpr BackgroundKindInfo Info{.Class = "WanierBackground", .Tag = "|Wanier", .Number = 7,
                                             .Labels = {"&Treshold E0", "&Multiplier A", "&Exponent B", "&Constant Bg"},
                                             .Locked = 0x7, .Default = 15};

    bool EstimateFromMarkers() override;
    void Compute() override;
};

}  // namespace kiv
