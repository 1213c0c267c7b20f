#pragma once
// The fit command's engine: collects the free parameters of the current
// dataset's components, lets the minimiser vary them to make the root's
// normalised chi-square smallest, writes the "Iter#" lines, and estimates an
// uncertainty per free parameter from the covariance at the best point. Afterwards every parameter,
// the envelope and the chi-square belong to the best point found.
#include <chrono>
#include <string>
#include <vector>

#include "fit/Powell.h"

namespace kiv {

class CommandFrame;
class Parameter;
class ComponentBase;
class SpectrumBase;
class Ui;

// One free parameter of the fit: record Index of Component, which is entry
// ComponentIndex of its spectrum's component list.
struct FreeParameter {
    ComponentBase* Component = nullptr;
    int Index = 0;
    int ComponentIndex = 0;
};

struct FitResult {
    int Status = kFitNone;       // FitStatusCode; kFitNone also for "Nothing to fit"
    bool NothingToFit = false;
    int FreeParameters = 0;      // n
    int Points = 0;              // M, channels the chi-square uses
    int Iterations = 0;          // number of the last iteration
    long Evaluations = 0;        // objective evaluations, minimisation and estimate
    long MinimiserEvaluations = 0;
    double ChiSquare = 0.0;      // at the best point, after the fit
};

// Runs the fit on the spectrum's current dataset: "Nothing to fit" unless
// the evaluation mode is single and some value is free. Log lines go to
// ui.AppendLog (the Log page only); progress to ui.FitBegin/FitUpdate/FitEnd;
// the view of `view` is redrawn by the display frequency and at the end.
// What the fit found stays with the dataset (its root's LastFit): values,
// uncertainties, covariance, status, iterations, the values on a limit.
// Records no batch line: the command does that after it returns.
FitResult RunFit(SpectrumBase& spectrum, Ui& ui, CommandFrame* view = nullptr);

// Levenberg-Marquardt's iteration cap: it stops on its own convergence
// tests long before; reaching the cap means trouble (Powell's cap is the
// "Max # of iterations" setting).
inline constexpr int kLeastSquaresIterationCap = 200;

// The finite-difference step of a parameter at a value: its DiffBase,
// held within 1e-7 to 1e-3 of the span of its limits (of the value where
// they do not span), so that no field can distort a derivative.
double DifferenceStep(const Parameter& parameter, double value);

// The free parameters in walk order (components in list order, then record
// index), skipping components without records.
std::vector<FreeParameter> CollectFreeParameters(SpectrumBase& spectrum);

// Channels the root's chi-square uses: the shown range minus the excluded
// ranges, walked as the chi-square walks them.
int CountUsedChannels(const SpectrumBase& spectrum);

// The chi-square an uncertainty reaches: best + best / (points - n), or twice
// best when there are not more points than free parameters.
double UncertaintyThreshold(double best, int points, int freeParameters);

// The application's start time printed on the "Iter#" lines; the start-up
// code may set it, otherwise the time this library was loaded is used.
void SetApplicationStartTime(std::chrono::system_clock::time_point start);

// "Iter#" + i + " @" + now + " /" + elapsed + " /" + application start, each
// as "%I:%M:%S %p" (local time; the elapsed time as a time of day after
// midnight).
std::string IterationLogLine(int iteration, std::chrono::system_clock::time_point now,
                             std::chrono::system_clock::duration elapsed,
                             std::chrono::system_clock::time_point applicationStart);

}  // namespace kiv
