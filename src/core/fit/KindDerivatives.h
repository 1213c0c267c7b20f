#pragma once
// Analytic derivatives of a component's values with respect to its own
// parameters, for the kinds whose shapes allow them: Gauss, Lorentz,
// pseudo-Voigt, the Voigt kinds (through the derivative of the Faddeeva
// function) and the polynomial background on a linear intensity scale.
// Every other kind, and these in configurations not covered, answer false;
// the fit then differentiates by finite differences.
//
// The formulas mirror the kinds' Compute: a change of a shape there must be
// followed here (the property test over every kind compares the two).
#include <climits>
#include <vector>

namespace kiv {

class ComponentBase;

struct ValueDerivatives {
    int First = 0, Last = -1;  // channels covered; the derivatives are 0 elsewhere
    // Columns[i][c - First]: d value(c) / d parameter i (effective value).
    std::vector<std::vector<double>> Columns;
};

// Fills `out` for the component as it was last computed (its channel range
// and parameter values), on the channels from `first` to `last` of that
// range (an empty window only answers whether the derivatives can be had).
// Answers false when the kind has no analytic derivatives in its present
// configuration.
bool AnalyticDerivatives(ComponentBase& component, ValueDerivatives& out, int first = INT_MIN,
                         int last = INT_MAX);

// Whether AnalyticDerivatives can answer for this component.
bool HasAnalyticDerivatives(const ComponentBase& component);

}  // namespace kiv
