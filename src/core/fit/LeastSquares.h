#pragma once
// Bounded Levenberg-Marquardt on weighted residuals (Ceres Solver's trust
// region), and the covariance of the solution. The fit driver supplies the
// residuals and their Jacobian; this module knows nothing of spectra.
#include <span>
#include <string>
#include <vector>

#include "fit/Powell.h"

namespace kiv {

// m residuals of n variables. Residuals and Jacobian answer false when they
// cannot be computed at p (the step is then refused, not the whole fit).
class ResidualModel {
public:
    virtual ~ResidualModel() = default;
    virtual bool Residuals(std::span<const double> p, std::span<double> r) = 0;
    // Row-major m x n: jacobian[i * n + k] = d r_i / d p_k. r holds the
    // residuals at p, computed just before.
    virtual bool Jacobian(std::span<const double> p, std::span<const double> r,
                          std::span<double> jacobian) = 0;
    // J^T J (row-major n x n) and J^T r at p, r the residuals at p computed
    // just before: all the solver needs of the Jacobian. This one forms the
    // whole Jacobian; a model of many rows may sum them in pieces instead
    // (an m x n matrix touched afresh costs more than computing it).
    virtual bool NormalEquations(std::span<const double> p, std::span<const double> r, std::span<double> normal,
                                 std::span<double> gradient);
};

// J^T J and J^T r summed over pieces of the rows of a Jacobian.
class NormalEquationsSum {
public:
    explicit NormalEquationsSum(int n);
    // `count` rows of the Jacobian (row-major, n columns) and their residuals.
    void Add(const double* rows, const double* r, int count);
    // J^T J (row-major n x n) and J^T r of the rows added so far.
    void Finish(std::span<double> normal, std::span<double> gradient) const;

private:
    int n_;
    std::vector<double> lower_;     // column-major lower triangle of J^T J
    std::vector<double> gradient_;
};

struct LeastSquaresOptions {
    int MaxIterations = 30;
    // Relative change of the sum of squares below which the iteration stops.
    // A peak's values end where they drop below the count resolution, so
    // the model moves in small steps wherever a width or height moves the
    // ends of a walk: about 1e-5 of the sum of squares on 10,000 channels.
    // Well below that a step's gain is lost in the steps and the solver only
    // refuses step after step; at 1e-5 it stops on spectra of a few hundred
    // channels while a slow valley still gains a tenth of a chi-square unit
    // (a C 1s of three Gaussians ended 1.6 above its minimum, 0.3 at 1e-6).
    double FunctionTolerance = 1e-6;
    double ParameterTolerance = 1e-10;
    double GradientTolerance = 1e-12;
};

struct LeastSquaresOutcome {
    int Status = kFitNone;     // FitStatusCode
    int Iterations = 0;        // number of the last iteration (0 = the start)
    double SumOfSquares = 0;   // at the returned point
    std::string Message;       // the solver's own words, for the log
};

// Minimises the sum of squared residuals over lower <= p <= upper (a bound
// that is not finite is absent), starting at p (moved inside the bounds
// first); on return p holds the best point. `hooks` sees the start and every
// iteration with the sum of squares divided by m, and is asked after each
// iteration whether to abort. `jacobianAtBest`, when given, receives the
// Jacobian at the returned point (empty when it cannot be had there); the
// solver itself works on the model's normal equations and keeps none.
LeastSquaresOutcome MinimiseLeastSquares(ResidualModel& model, int residualCount, std::span<double> p,
                                         std::span<const double> lower, std::span<const double> upper,
                                         const LeastSquaresOptions& options, MinimiserHooks& hooks,
                                         std::vector<double>* jacobianAtBest = nullptr);

// Covariance of the variables at a least-squares solution: (J^T J)^-1 scaled
// by sumOfSquares / (m - n) (by sumOfSquares when m <= n). Answers false, and
// leaves `covariance` empty, when J^T J is singular (a variable the data do
// not determine). `covariance` is row-major n x n.
bool CovarianceFromJacobian(std::span<const double> jacobian, int m, int n, double sumOfSquares,
                            std::vector<double>& covariance);

// J^T J of a row-major m x n Jacobian, row-major n x n.
std::vector<double> NormalMatrix(std::span<const double> jacobian, int m, int n);

// Covariance from the normal matrix J^T J: its inverse times `scale`
// (the sum of squares over the degrees of freedom). The rank test works on
// J^T J scaled to a unit diagonal: a pivot below 1e-8 (columns of J that
// agree to 1e-4) makes it singular, and the answer false.
bool CovarianceFromNormalMatrix(std::span<const double> normal, int n, double scale,
                                std::vector<double>& covariance);

// Correlation matrix of a covariance matrix (row-major n x n); a variable
// of zero variance correlates 0 with the others, 1 with itself.
std::vector<double> CorrelationFromCovariance(std::span<const double> covariance, int n);

}  // namespace kiv
