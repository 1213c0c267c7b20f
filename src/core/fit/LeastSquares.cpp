#include "fit/LeastSquares.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <Eigen/Dense>
#include <ceres/ceres.h>

namespace kiv {

namespace {

// The model's residuals and normal equations at the point last asked for.
class SharedModel {
public:
    SharedModel(ResidualModel& model, int m, int n)
        : model_(model), n_(n), r_(static_cast<std::size_t>(m)),
          normal_(static_cast<std::size_t>(n) * static_cast<std::size_t>(n)), gradient_(static_cast<std::size_t>(n)) {}

    // The residuals at p, all finite, or false.
    const double* Residuals(const double* p) {
        if (!Same(rAt_, p)) {
            rAt_.assign(p, p + n_);
            rOk_ = model_.Residuals(rAt_, r_) && std::all_of(r_.begin(), r_.end(), [](double v) { return std::isfinite(v); });
        }
        return rOk_ ? r_.data() : nullptr;
    }

    // J^T J (row-major n x n) at p, all finite, or false; Gradient() is J^T r there.
    const double* Normal(const double* p) {
        if (!Residuals(p)) return nullptr;
        if (!Same(nAt_, p)) {
            nAt_ = rAt_;
            auto finite = [](double v) { return std::isfinite(v); };
            nOk_ = model_.NormalEquations(rAt_, r_, normal_, gradient_) &&
                   std::all_of(normal_.begin(), normal_.end(), finite) &&
                   std::all_of(gradient_.begin(), gradient_.end(), finite);
        }
        return nOk_ ? normal_.data() : nullptr;
    }
    const double* Gradient() const { return gradient_.data(); }

    // The Jacobian (row-major m x n) at p, all finite, or false. The solver
    // keeps only J^T J: this one is made for the caller who asks.
    bool TakeJacobian(std::span<const double> p, std::vector<double>& jacobian) {
        if (!Residuals(p.data())) return false;
        jacobian.assign(r_.size() * static_cast<std::size_t>(n_), 0.0);
        return model_.Jacobian(rAt_, r_, jacobian) &&
               std::all_of(jacobian.begin(), jacobian.end(), [](double v) { return std::isfinite(v); });
    }

private:
    bool Same(const std::vector<double>& at, const double* p) const {
        return static_cast<int>(at.size()) == n_ && std::equal(at.begin(), at.end(), p);
    }

    ResidualModel& model_;
    int n_;
    std::vector<double> r_, normal_, gradient_, rAt_, nAt_;
    bool rOk_ = false, nOk_ = false;
};

// The model as one residual block of n + 1 rows with the same sum of squares,
// gradient J^T r and normal matrix J^T J as its m rows: R = L^1/2 V^T from
// the eigenvectors V and values L of J^T J, residuals t = L^-1/2 V^T J^T r
// and one row that carries the rest of the sum of squares. The Levenberg-
// Marquardt step of Ceres's dense normal Cholesky solver depends on nothing
// else (its trust region, its scaling by column norms and its model of the
// cost change all go through them), so the steps are those of the m rows;
// but Ceres no longer keeps an m x n Jacobian of its own, copies it block by
// block, and forms J^T J over all channels for every trial step. A point
// without a Jacobian only needs its sum of squares: all of it in the last row.
class CompressedCost : public ceres::CostFunction {
public:
    CompressedCost(SharedModel& model, int m, int n) : model_(model), m_(m), n_(n) {
        set_num_residuals(n + 1);
        mutable_parameter_block_sizes()->push_back(n);
    }

    bool Evaluate(double const* const* parameters, double* residuals, double** jacobians) const override {
        const double* r = model_.Residuals(parameters[0]);
        if (!r) return false;
        using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
        const Eigen::Map<const Eigen::VectorXd> rv(r, m_);
        const double sum = rv.squaredNorm();
        Eigen::Map<Eigen::VectorXd> t(residuals, n_ + 1);
        if (!jacobians || !jacobians[0]) {
            t.setZero();
            t(n_) = std::sqrt(sum);
            return std::isfinite(t(n_));
        }
        const double* normal = model_.Normal(parameters[0]);
        if (!normal) return false;
        const Eigen::Map<const Eigen::VectorXd> gradient(model_.Gradient(), n_);
        const Eigen::SelfAdjointEigenSolver<Matrix> eigen(Eigen::Map<const Matrix>(normal, n_, n_));
        if (eigen.info() != Eigen::Success) return false;
        const Eigen::VectorXd& values = eigen.eigenvalues();
        const Matrix& vectors = eigen.eigenvectors();
        Eigen::Map<Matrix> R(jacobians[0], n_ + 1, n_);
        R.setZero();
        t.setZero();
        // Directions J^T J does not resolve above rounding carry neither
        // gradient nor curvature (a column of zeros stays one).
        const double floor = 1e-14 * std::max(values.maxCoeff(), 0.0);
        double explained = 0.0;
        for (int i = 0; i < n_; ++i) {
            if (!(values(i) > floor)) continue;
            const double root = std::sqrt(values(i));
            R.row(i) = root * vectors.col(i).transpose();
            t(i) = vectors.col(i).dot(gradient) / root;
            explained += t(i) * t(i);
        }
        t(n_) = std::sqrt(std::max(sum - explained, 0.0));
        return t.allFinite() && R.allFinite();
    }

private:
    SharedModel& model_;
    int m_, n_;
};

// Two refused steps in a row that change the sum of squares by less than
// this share of it end the fit as converged (see Progress).
constexpr double kFloorChange = 1e-5;

// Reports each accepted step to the hooks and passes an abort on to the
// solver. "Max # of iterations" counts accepted steps, as Powell's
// iterations are: a rejected Levenberg-Marquardt step only shrinks the trust
// region, and a run of them near a kink (a Shirley column by differences, a
// parameter at a limit) must not use up the iterations.
class Progress : public ceres::IterationCallback {
public:
    Progress(MinimiserHooks& hooks, int m, int maximum) : hooks_(hooks), m_(m), maximum_(maximum) {}

    ceres::CallbackReturnType operator()(const ceres::IterationSummary& summary) override {
        // A later round of the active set starts where the last one ended:
        // its iteration 0 is no new iteration. A restart's steps are
        // reported only once they are below reportBelow, the best sum of
        // squares so far: steps are accepted only downhill, so from there on
        // the restart's point is the fit's best.
        if ((summary.iteration == 0 && !started_) || (summary.iteration > 0 && summary.step_is_successful)) {
            if (summary.iteration > 0) ++accepted;
            // Ceres's cost is half the sum of squares.
            const double sum = 2.0 * summary.cost;
            if (!started_ || sum < reportBelow) {
                if (!announce.empty()) hooks_.Log(announce);
                announce.clear();
                if (started_) ++reported;
                reportedPoint.assign(state.begin(), state.end());
                reportedSum = sum;
                hooks_.IterationStarted(reported, sum / std::max(m_, 1));
            }
            started_ = true;
        }
        if (hooks_.AfterLineMinimisation()) {
            aborted = true;
            return ceres::SOLVER_ABORT;
        }
        // The values are single precision: near the minimum a step of a
        // position moves it by whole steps of the float, each of which costs
        // more than the step gains, so the solver would refuse step after
        // step, however small its trust region. Two refused steps in a row
        // that change the sum of squares by less than 1e-5 of it end the fit
        // as converged.
        if (summary.iteration > 0 && !summary.step_is_successful &&
            std::fabs(summary.cost_change) <= kFloorChange * summary.cost) {
            if (++floorSteps_ >= 2) {
                converged = true;
                return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
            }
        } else {
            floorSteps_ = 0;
        }
        if (accepted >= maximum_) {
            itersOver = true;
            return ceres::SOLVER_TERMINATE_SUCCESSFULLY;
        }
        return ceres::SOLVER_CONTINUE;
    }

    int accepted = 0;  // over the whole fit, restarts included
    int reported = 0;  // the number of the last iteration the hooks saw
    double reportBelow = std::numeric_limits<double>::infinity();
    std::string announce;  // logged before the first step reported
    // The variables as the solver updates them before each callback; the
    // last reported point and its sum of squares, which an abort keeps (the
    // solver puts back the start of its run).
    std::span<const double> state;
    std::vector<double> reportedPoint;
    double reportedSum = 0.0;
    bool aborted = false, itersOver = false, converged = false;

private:
    MinimiserHooks& hooks_;
    int m_, maximum_;
    bool started_ = false;
    int floorSteps_ = 0;
};

// The variables on a bound whose gradient of the sum of squares points out
// of the box (a step down the gradient would leave it). Empty when the
// Jacobian at p cannot be had.
std::vector<int> HeldOnBounds(SharedModel& shared, std::span<const double> p, std::span<const double> lower,
                              std::span<const double> upper, int m) {
    std::vector<int> held;
    const int n = static_cast<int>(p.size());
    std::vector<int> onBound;
    for (int k = 0; k < n; ++k)
        if (p[k] <= lower[k] || p[k] >= upper[k]) onBound.push_back(k);
    if (onBound.empty()) return held;
    if (!shared.Normal(p.data())) return held;
    for (int k : onBound) {
        // d(sum of squares)/dp_k / 2
        const double g = shared.Gradient()[k];
        if (lower[k] >= upper[k] || (p[k] <= lower[k] && g >= 0.0) || (p[k] >= upper[k] && g <= 0.0))
            held.push_back(k);
    }
    return held;
}

// A restart: variable k, held on its low or high limit, moved to the
// opposite limit or to the middle of its limits.
struct Restart {
    int Variable = 0;
    bool FromLow = false, ToMiddle = false;
    bool operator==(const Restart&) const = default;
};

// The restarts from the values held at p that have two finite limits
// apart, less those already tried: each to its opposite limit first, then
// each to the middle. The opposite limit reaches the other corner of the
// limits where a small peak ends (PEG C 1s); the middle finds the minimum
// from some corners that a jump to the opposite limit overshoots.
std::vector<Restart> Restarts(const std::vector<int>& held, std::span<const double> p, std::span<const double> lower,
                              std::span<const double> upper, const std::vector<Restart>& tried) {
    std::vector<Restart> restarts;
    for (bool toMiddle : {false, true})
        for (int k : held) {
            if (!(std::isfinite(lower[k]) && std::isfinite(upper[k]) && lower[k] < upper[k])) continue;
            const Restart r{k, p[k] <= lower[k], toMiddle};
            if (std::find(tried.begin(), tried.end(), r) == tried.end()) restarts.push_back(r);
        }
    return restarts;
}

}  // namespace

LeastSquaresOutcome MinimiseLeastSquares(ResidualModel& model, int residualCount, std::span<double> p,
                                         std::span<const double> lower, std::span<const double> upper,
                                         const LeastSquaresOptions& options, MinimiserHooks& hooks,
                                         std::vector<double>* jacobianAtBest) {
    LeastSquaresOutcome outcome;
    const int n = static_cast<int>(p.size());
    const int m = residualCount;
    for (int k = 0; k < n; ++k) {
        if (std::isfinite(lower[k])) p[k] = std::max(p[k], lower[k]);
        if (std::isfinite(upper[k])) p[k] = std::min(p[k], upper[k]);
    }

    // Outlive the problem, which only borrows them.
    std::vector<std::unique_ptr<ceres::Manifold>> manifolds;
    ceres::Problem::Options problemOptions;
    problemOptions.cost_function_ownership = ceres::TAKE_OWNERSHIP;
    problemOptions.manifold_ownership = ceres::DO_NOT_TAKE_OWNERSHIP;
    ceres::Problem problem(problemOptions);
    SharedModel shared(model, m, n);
    problem.AddResidualBlock(new CompressedCost(shared, m, n), nullptr, p.data());
    for (int k = 0; k < n; ++k) {
        if (std::isfinite(lower[k])) problem.SetParameterLowerBound(p.data(), k, lower[k]);
        if (std::isfinite(upper[k])) problem.SetParameterUpperBound(p.data(), k, upper[k]);
    }

    const int maximum = std::max(options.MaxIterations, 0);
    Progress progress(hooks, m, maximum);
    progress.state = p;
    ceres::Solver::Options solverOptions;
    solverOptions.minimizer_type = ceres::TRUST_REGION;
    solverOptions.trust_region_strategy_type = ceres::LEVENBERG_MARQUARDT;
    // The compressed block is square (plus a row): J^T J of it is small.
    solverOptions.linear_solver_type = ceres::DENSE_NORMAL_CHOLESKY;
    // Rejected steps count here too: a bound on them, well above any run of
    // them a sound fit needs.
    solverOptions.max_num_iterations = maximum > 0 ? maximum + std::max(maximum, 50) : 0;
    // A step that leaves the limits is projected back onto them. Ceres would
    // also search along the projected gradient, with a full Jacobian at every
    // trial point: two thirds of the time of a bounded fit, for steps the next
    // iteration finds as well.
    solverOptions.max_num_line_search_step_size_iterations = 0;
    solverOptions.function_tolerance = options.FunctionTolerance;
    solverOptions.parameter_tolerance = options.ParameterTolerance;
    solverOptions.gradient_tolerance = options.GradientTolerance;
    solverOptions.num_threads = 1;
    solverOptions.logging_type = ceres::SILENT;
    solverOptions.minimizer_progress_to_stdout = false;
    solverOptions.update_state_every_iteration = true;
    solverOptions.callbacks.push_back(&progress);

    // Ceres hands back the best point it accepted, whatever ended the run.
    ceres::Solver::Summary summary;
    ceres::Solve(solverOptions, &problem, &summary);

    // A variable on a bound still takes part in every Levenberg-Marquardt
    // step, which wants it beyond the bound; projected back, the step is
    // short or no better, and the solver stops with the others short of
    // their minimum. So the variables held on their bound by the gradient
    // are fixed there and the others fitted again, and again with the set
    // found at the new point (a variable the gradient now pulls inward is
    // free again), until the set stays.
    auto converged = [&progress](const ceres::Solver::Summary& run) {
        return run.termination_type == ceres::CONVERGENCE ||
               (run.termination_type == ceres::USER_SUCCESS && progress.converged);
    };
    // From the end of `run` (the problem's point, all variables free);
    // answers whether it converged.
    auto settle = [&](ceres::Solver::Summary& run) {
        bool done = converged(run);
        std::vector<int> held;
        for (int round = 0; round < 4 && done && !progress.aborted && !progress.itersOver; ++round) {
            std::vector<int> next = HeldOnBounds(shared, p, lower, upper, m);
            if (next == held || static_cast<int>(next.size()) >= n) break;
            held = std::move(next);
            manifolds.push_back(std::make_unique<ceres::SubsetManifold>(n, held));
            problem.SetManifold(p.data(), manifolds.back().get());
            progress.converged = false;
            ceres::Solver::Summary again;
            ceres::Solve(solverOptions, &problem, &again);
            if (again.termination_type == ceres::FAILURE) break;
            run = again;
            done = converged(run);
        }
        return done;
    };
    bool done = settle(summary);

    // A value held on its limit can pin the fit in a corner of the limits
    // whose minimum is only local: a small peak whose intensity ends on its
    // floor hardly feels its position and widths, and the gradient drives
    // those onto limits of their own. So each held value in turn is moved
    // off its limit and the whole fit started again from there; a minimum
    // lower by more than the floor change becomes the best, and its held
    // values are tried in turn. A restart that ends no lower is forgotten:
    // its steps count towards the maximum but are not reported, and running
    // out of steps there leaves the best converged.
    if (done && !progress.aborted && !progress.itersOver) {
        std::vector<double> best(p.begin(), p.end());
        std::vector<Restart> tried;
        std::vector<Restart> queue = Restarts(HeldOnBounds(shared, p, lower, upper, m), p, lower, upper, tried);
        for (std::size_t next = 0; next < queue.size() && static_cast<int>(tried.size()) < n && !progress.aborted;) {
            const Restart r = queue[next++];
            tried.push_back(r);
            const int k = r.Variable;
            std::copy(best.begin(), best.end(), p.begin());
            p[k] = r.ToMiddle ? 0.5 * (lower[k] + upper[k]) : r.FromLow ? upper[k] : lower[k];
            problem.SetManifold(p.data(), nullptr);
            progress.reportBelow = 2.0 * summary.final_cost * (1.0 - kFloorChange);
            progress.announce = "Restart with " + hooks.VariableName(k) + " off its " + (r.FromLow ? "low" : "high") +
                                " limit: lower minimum";
            progress.converged = false;
            const int reportedBefore = progress.reported;
            ceres::Solver::Summary run;
            ceres::Solve(solverOptions, &problem, &run);
            const bool runDone = run.termination_type != ceres::FAILURE && settle(run);
            if (progress.reported > reportedBefore) {
                summary = run;
                summary.final_cost = 0.5 * progress.reportedSum;
                done = runDone;
                std::copy(progress.reportedPoint.begin(), progress.reportedPoint.end(), p.begin());
                best.assign(p.begin(), p.end());
                if (!done || progress.itersOver) break;
                queue = Restarts(HeldOnBounds(shared, p, lower, upper, m), p, lower, upper, tried);
                next = 0;
            } else {
                std::copy(best.begin(), best.end(), p.begin());
                if (progress.itersOver) {
                    progress.itersOver = false;
                    break;
                }
            }
        }
    }
    if (progress.aborted && static_cast<int>(progress.reportedPoint.size()) == n) {
        std::copy(progress.reportedPoint.begin(), progress.reportedPoint.end(), p.begin());
        summary.final_cost = 0.5 * progress.reportedSum;
    }

    outcome.Iterations = progress.reported;
    if (jacobianAtBest && !shared.TakeJacobian(p, *jacobianAtBest)) jacobianAtBest->clear();
    outcome.SumOfSquares = 2.0 * summary.final_cost;
    outcome.Message = summary.message;
    if (progress.aborted)
        outcome.Status = kFitAborted;
    else if (progress.itersOver || summary.termination_type == ceres::NO_CONVERGENCE)
        outcome.Status = kFitItersOver;
    else if (done)
        outcome.Status = kFitConverged;
    else
        outcome.Status = kFitNumericalError;
    return outcome;
}

bool ResidualModel::NormalEquations(std::span<const double> p, std::span<const double> r, std::span<double> normal,
                                    std::span<double> gradient) {
    const int n = static_cast<int>(p.size()), m = static_cast<int>(r.size());
    std::vector<double> jacobian(static_cast<std::size_t>(m) * static_cast<std::size_t>(n));
    if (!Jacobian(p, r, jacobian)) return false;
    NormalEquationsSum sum(n);
    sum.Add(jacobian.data(), r.data(), m);
    sum.Finish(normal, gradient);
    return true;
}

NormalEquationsSum::NormalEquationsSum(int n)
    : n_(n), lower_(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0), gradient_(static_cast<std::size_t>(n), 0.0) {}

void NormalEquationsSum::Add(const double* rows, const double* r, int count) {
    using Rows = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    // Pieces of a few hundred rows: Eigen packs each on the stack instead
    // of allocating (and first touching) a copy of the whole Jacobian.
    constexpr int kPiece = 256;
    Eigen::Map<Eigen::MatrixXd> L(lower_.data(), n_, n_);
    Eigen::Map<Eigen::VectorXd> g(gradient_.data(), n_);
    for (int first = 0; first < count; first += kPiece) {
        const int rowsHere = std::min(kPiece, count - first);
        const Eigen::Map<const Rows> J(rows + static_cast<std::size_t>(first) * static_cast<std::size_t>(n_), rowsHere, n_);
        L.selfadjointView<Eigen::Lower>().rankUpdate(J.transpose());
        if (r) g.noalias() += J.transpose() * Eigen::Map<const Eigen::VectorXd>(r + first, rowsHere);
    }
}

void NormalEquationsSum::Finish(std::span<double> normal, std::span<double> gradient) const {
    for (int i = 0; i < n_; ++i)
        for (int k = 0; k <= i; ++k)
            normal[static_cast<std::size_t>(i * n_ + k)] = normal[static_cast<std::size_t>(k * n_ + i)] =
                lower_[static_cast<std::size_t>(k * n_ + i)];
    std::copy(gradient_.begin(), gradient_.end(), gradient.begin());
}

std::vector<double> NormalMatrix(std::span<const double> jacobian, int m, int n) {
    std::vector<double> normal(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0), gradient(static_cast<std::size_t>(std::max(n, 0)));
    if (n <= 0 || m <= 0) return normal;
    NormalEquationsSum sum(n);
    sum.Add(jacobian.data(), nullptr, m);
    sum.Finish(normal, gradient);
    return normal;
}

bool CovarianceFromNormalMatrix(std::span<const double> normal, int n, double scale, std::vector<double>& covariance) {
    covariance.clear();
    if (n <= 0) return false;
    using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    // Unit diagonal first (columns of J of unit length), so that the rank
    // test compares directions, not the units of the parameters.
    Matrix N = Eigen::Map<const Matrix>(normal.data(), n, n);
    Eigen::VectorXd norms = N.diagonal().cwiseSqrt();
    for (int k = 0; k < n; ++k)
        if (!(norms(k) > 0) || !std::isfinite(norms(k))) return false;
    const Eigen::VectorXd inverse = norms.cwiseInverse();
    N = inverse.asDiagonal() * N * inverse.asDiagonal();
    // The model values are single precision and some columns are difference
    // quotients of them: columns of J that agree to 1e-4 (a correlation
    // beyond 1 - 5e-9) count as dependent. A pivot of the symmetric
    // decomposition is the square of that distance.
    const Eigen::LDLT<Matrix> ldlt(N);
    if (ldlt.info() != Eigen::Success) return false;
    if (!(ldlt.vectorD().minCoeff() > 1e-8)) return false;
    const Matrix C = ldlt.solve(Matrix::Identity(n, n));
    covariance.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            covariance[static_cast<std::size_t>(i * n + k)] = C(i, k) * scale * inverse(i) * inverse(k);
    for (double v : covariance)
        if (!std::isfinite(v)) {
            covariance.clear();
            return false;
        }
    return true;
}

bool CovarianceFromJacobian(std::span<const double> jacobian, int m, int n, double sumOfSquares,
                            std::vector<double>& covariance) {
    covariance.clear();
    if (n <= 0 || m <= 0) return false;
    return CovarianceFromNormalMatrix(NormalMatrix(jacobian, m, n), n, sumOfSquares / (m > n ? m - n : 1),
                                      covariance);
}

std::vector<double> CorrelationFromCovariance(std::span<const double> covariance, int n) {
    std::vector<double> correlation(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    auto at = [n](int i, int k) { return static_cast<std::size_t>(i * n + k); };
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            if (i == k) {
                correlation[at(i, k)] = 1.0;
                continue;
            }
            const double d = covariance[at(i, i)] * covariance[at(k, k)];
            correlation[at(i, k)] = d > 0 ? covariance[at(i, k)] / std::sqrt(d) : 0.0;
        }
    return correlation;
}

}  // namespace kiv
