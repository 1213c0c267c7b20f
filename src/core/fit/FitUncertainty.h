#pragma once
// Uncertainties that follow from the covariance of the last least-squares
// fit of a dataset (kept on its root): a peak's area, and the correlation
// table of the spectrum report.
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace kiv {

class ComponentBase;
class Peak;
struct FitOutcome;

// Standard uncertainty of a quantity of the component's parameters, from its
// gradient in their effective values (one entry per parameter), through
// the covariance of the last least-squares fit; a linked value moves with its
// master's variable (and its own operand's). Negative when the dataset has no
// covariance or none of the values moves with a fitted variable.
double CovariancePropagated(const ComponentBase& component, std::span<const double> gradient);

// What the last fit of the component's dataset found, or null.
const FitOutcome* LastFitOutcome(const ComponentBase& component);

// Standard uncertainty of parameter `index`'s effective value after the
// last fit of its dataset: through the covariance (a linked value moves
// with its master), else the fit's own uncertainty of the variable (or of
// the master); 0 when that fit did not vary it or there was none.
double ParameterUncertainty(const ComponentBase& component, int index);

// Standard uncertainty of a quantity of the peak's parameters (its area,
// height, FWHM), through the covariance of the last fit, else from the
// values' uncertainties taken as independent; 0 without a fit.
double QuantityUncertainty(Peak& peak, const std::function<double()>& quantity);

// The uncertainty of the area the peak tables list (Peak::PeakArea).
double AreaUncertainty(Peak& peak);

// The correlation matrix as report lines: the numbered variables, then one
// row per variable with the coefficients to three decimals.
std::vector<std::string> CorrelationLines(const FitOutcome& covariance);

}  // namespace kiv
