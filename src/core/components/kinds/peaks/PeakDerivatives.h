#pragma once
// Analytic derivatives of the symmetric peak shapes in their parameters:
// Gauss and Lorentz (with the asymmetry step), pseudo-Voigt, the Voigt-2
// approximation and the Voigt profile (through the derivative of the
// Faddeeva function). Each kind passes its own shape; the formulas mirror
// the kinds' Compute, and the property test over every kind compares them.
#include "components/ValueDerivatives.h"
#include "components/kinds/Peak.h"

namespace kiv {

enum class PeakShape { Gauss, Lorentz, PseudoVoigt, Voigt2, Voigt4, Voigt6 };

bool PeakShapeDerivatives(Peak& peak, PeakShape shape, ValueDerivatives& out, int first, int last);

}  // namespace kiv
