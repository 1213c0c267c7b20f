#pragma once
// Abstract base of the background kinds: contributes to the envelope and
// enables the "&Background" command on its window. Each kind overrides
// EstimateFromMarkers (Component1Dim::EstimateFromMarkers first, then
// AllocateParameters(CountTerms()) and its DefineParameter calls), Compute,
// Clone and the terms operations.
#include "components/Component1Dim.h"

namespace kiv {

class Background : public Component1Dim {
public:
    Background();
    Background(const Background&) = default;
    const char* ClassName() const override { return "Background"; }
};

}  // namespace kiv
