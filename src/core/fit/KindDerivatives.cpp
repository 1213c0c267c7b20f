/*
 * Passes derivative requests on to the component, checking HasValueDerivatives first so that
 * ValueDerivativesInto is not called on a kind without them.
 */
#include "fit/KindDerivatives.h"

#include "components/ComponentBase.h"

namespace kiv {

bool HasAnalyticDerivatives(const ComponentBase& component) { return component.HasValueDerivatives(); }

bool AnalyticDerivatives(ComponentBase& component, ValueDerivatives& out, int first, int last) {
    return component.HasValueDerivatives() && component.ValueDerivativesInto(out, first, last);
}

}  // namespace kiv
