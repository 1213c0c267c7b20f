/*
 * Turns a finished fit's outcome into a list of doubts, checked independently so that several can
 * stand together: variables on limits, how the minimiser ended, the covariance, then the
 * chi-square. An empty list means none applied.
 */
#include "fit/FitDoubts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "components/FitOutcome.h"
#include "fit/Powell.h"

namespace kiv {

bool NearLimit(double value, double low, double high) {
    // With limits 0 and 10 the hair is 0.001, so 9.9995 counts as on the limit; the floor keeps it
    // positive when the limits coincide.
    const double hair = 1e-4 * std::max(high - low, 1e-30);
    return std::fabs(value - low) <= hair || std::fabs(high - value) <= hair;
}

std::vector<FitDoubt> FitDoubts(const FitOutcome& fit) {
    std::vector<FitDoubt> doubts;
    for (const FitOutcome::Variable& v : fit.Variables)
        if (v.AtLimit)
            doubts.push_back({"at_limit:" + v.Name, v.Label + " ended on its limit", v.WindowNumber});
    // Adds at most one doubt; a status not named here, kFitNone included, counts as not converged.
    switch (fit.Status) {
        case kFitItersOver:
            doubts.push_back({"iteration_cap",
                              "the fit stopped at its iteration cap (" + std::to_string(fit.IterationCap) +
                                  ") before converging"});
            break;
        case kFitConverged:
        case kFitNoDecrease:
        case kFitUncertaintySkipped: break;
        case kFitAborted: doubts.push_back({"not_converged", "the fit was stopped before it converged"}); break;
        default: doubts.push_back({"not_converged", "the fit did not converge"}); break;
    }
    if (fit.Singular)
        doubts.push_back({"singular_covariance",
                          "the covariance is singular: some values are not determined by the data"});
    else if (fit.IllConditioned)
        doubts.push_back({"ill_conditioned",
                          "the covariance is ill-conditioned: two values are correlated to within a hair of 1"});
    // Only counting-statistics weights give the chi-square an absolute scale near 1; a NaN
    // compares false and adds nothing.
    if (fit.PoissonWeights && fit.ChiSquare > kPoorFitChiSquare) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "the normalised chi-square %.3g is far above 1: the model does not describe the data",
                      fit.ChiSquare);
        doubts.push_back({"poor_fit", text});
    }
    return doubts;
}

}  // namespace kiv
