#pragma once
// Derivative-free minimiser: Powell's direction-set method with a golden
// bracket and Brent's parabolic line search. The variable vector and the
// objective are double precision; the directions and the line search work in
// single precision, which is what the fit's chi-square values need and keeps
// the evaluations of a line search few.
#include <functional>
#include <span>
#include <string>

namespace kiv {

// Outcome of a fit, written into the caller's status only while it is still 0
// (the first code set wins).
enum FitStatusCode : int {
    kFitNone = 0,
    kFitAborted = 1,
    kFitConverged = 2,
    kFitItersOver = 3,
    kFitNoDecrease = 4,
    kFitUncertaintySkipped = 5,
    // The line search gave up (too many iterations) or the work arrays could
    // not be allocated; the best point found so far is kept.
    kFitNumericalError = 6,
};

// Objective values that are not finite, or too large to survive the single
// precision of the line search, are replaced by this value so that a bad
// model region looks uphill instead of poisoning the search.
inline constexpr float kHugeObjective = 1e30f;

// Turns any double into a value the line search can handle safely.
float SanitiseObjective(double value);

using Objective = std::function<double(std::span<const double>)>;

// Callbacks of the iteration; the defaults do nothing.
class MinimiserHooks {
public:
    virtual ~MinimiserHooks() = default;
    // Start of iteration `iteration` (0-based) at objective value `value`.
    virtual void IterationStarted(int iteration, double value) {}
    // Before the line minimisation along direction `direction` (1-based).
    virtual void BeforeLineMinimisation(int direction) {}
    // After each line minimisation of the direction loop; lets the user
    // interface catch up. Answers true when the user asked to abort.
    virtual bool AfterLineMinimisation() { return false; }
    virtual void Log(const std::string& text) {}
    // Variable k (0-based) as the log names it.
    virtual std::string VariableName(int k) const { return "variable " + std::to_string(k + 1); }
};

// Minimises f starting at p; on return p holds the best point. `scale[j]` is
// the distance below which variable j counts as settled (all settled in one
// iteration = "Converged"). `iteration` counts the iterations from 0 and holds
// the number of the last one on return; at most maximum + 1 iterations run.
// `status` receives the FitStatusCode unless it is non-zero already.
// Returns the objective value at p.
double Minimise(std::span<double> p, double ftol, std::span<const double> scale, int maximum,
                int& iteration, int& status, const Objective& f, MinimiserHooks& hooks);

// The line search pieces, public so they can be checked on their own.
using LineFunction = std::function<float(float)>;

struct BracketResult {
    float a, b, c;
    float fa, fb, fc;
};
// Expands from (a, b) downhill until f(b) is not above f(a) and f(c).
BracketResult Bracket(float a, float b, const LineFunction& f);

struct BrentResult {
    float value;   // f at x, the lowest value seen
    float x;
    bool ok;       // false when the iteration limit was reached first
};
// Brent's search for a minimum bracketed by a, b, c (b between them), to a
// relative precision tol in the abscissa.
BrentResult Brent(float a, float b, float c, const LineFunction& f, float tol,
                  int maxIterations = 100);

}  // namespace kiv
