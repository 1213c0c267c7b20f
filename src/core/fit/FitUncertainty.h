#pragma once
// Uncertainties that follow from the covariance of the last least-squares
// fit of a dataset (kept on its root): a peak's area, and the correlation
// table of the spectrum report.
#include <span>
#include <string>
#include <vector>

namespace kiv {

class ComponentBase;
class Peak;
struct FitCovariance;

// Standard uncertainty of a quantity of the component's parameters, from its
// gradient in their effective values (one entry per parameter), through
// the covariance of the last least-squares fit; a linked value moves with its
// master's variable (and its own operand's). Negative when the dataset has no
// covariance or none of the values moves with a fitted variable.
double CovariancePropagated(const ComponentBase& component, std::span<const double> gradient);

// Standard uncertainty of the area the peak table lists (Peak::PeakArea),
// propagated through the covariance of the last least-squares fit: the
// gradient of the area in the peak's values, g^T C g. Negative when the
// dataset has no covariance or none of the peak's values was fitted.
double PeakAreaUncertainty(Peak& peak);

// The same with the parameters' stored uncertainties taken as independent:
// for a fit without covariance (Powell) or before any fit.
double IndependentAreaUncertainty(Peak& peak);

// The covariance-based uncertainty where there is one, else the independent one.
double AreaUncertainty(Peak& peak);

// The correlation matrix as report lines: the numbered variables, then one
// row per variable with the coefficients to three decimals.
std::vector<std::string> CorrelationLines(const FitCovariance& covariance);

}  // namespace kiv
