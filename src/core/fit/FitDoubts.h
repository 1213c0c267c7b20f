#pragma once
// What makes the result of a fit doubtful, as words for tables (the flags
// of summary.csv) and as sentences for people (the Log, the Print page,
// peaks.dat and kiv-batch's standard error). A doubtful fit is still a
// result: nothing here refuses or fails.
#include <string>
#include <vector>

namespace kiv {

struct FitOutcome;

struct FitDoubt {
    std::string Flag;      // "at_limit:Width", "iteration_cap", ...
    std::string Text;      // the sentence, naming the component and parameter
    int WindowNumber = -1; // the component a parameter flag belongs to; -1: the whole fit
};

// A normalised chi-square above this, with counting-statistics weights,
// says the model does not describe the data.
inline constexpr double kPoorFitChiSquare = 3.0;
// A correlation this close to +-1 leaves the two values undetermined.
inline constexpr double kIllConditionedCorrelation = 0.9999;

// The doubts of a fit, parameters on limits first, in variable order.
std::vector<FitDoubt> FitDoubts(const FitOutcome& fit);

// Whether a value lies within a hair of one of its limits (a millionth of
// the span between them, or of the value where they coincide).
bool NearLimit(double value, double low, double high);

}  // namespace kiv
