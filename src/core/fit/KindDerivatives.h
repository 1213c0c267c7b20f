#pragma once
// Analytic derivatives of a component's values for the fit, as the kind
// gives them (ComponentBase::ValueDerivativesInto). A kind without them, or
// in a configuration they do not cover, is fitted with finite differences.
#include <climits>

#include "components/ValueDerivatives.h"

namespace kiv {

class ComponentBase;

// Fills `out` for the component as it was last computed (its channel range
// and parameter values), on the channels from `first` to `last` of that
// range (an empty window only answers whether the derivatives can be had).
bool AnalyticDerivatives(ComponentBase& component, ValueDerivatives& out, int first = INT_MIN,
                         int last = INT_MAX);

// Whether AnalyticDerivatives can answer for this component.
bool HasAnalyticDerivatives(const ComponentBase& component);

}  // namespace kiv
