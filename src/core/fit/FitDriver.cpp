#include "fit/FitDriver.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <memory>

#include "components/Component1Dim.h"
#include "components/ComponentBase.h"
#include "fit/FitDoubts.h"
#include "fit/KindDerivatives.h"
#include "fit/LeastSquares.h"
#include "format/FormatNumber.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/SpectrumBase.h"
#include "ui/Ui.h"

namespace kiv {

namespace {

std::chrono::system_clock::time_point applicationStart = std::chrono::system_clock::now();

constexpr int kCrossingExpansions = 50;
constexpr int kCrossingBisections = 19;
constexpr int kMaxBisections = 60;

std::string ClockText(std::time_t t, bool local) {
    std::tm parts{};
    if (local)
        localtime_r(&t, &parts);
    else
        gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%I:%M:%S %p", &parts);
    return text;
}

// One fit in progress: the objective, the minimiser's hooks and the state the
// progress dialog shows.
class FitRun : public MinimiserHooks, public ResidualModel {
public:
    FitRun(SpectrumBase& spectrum, Ui& ui, CommandFrame* view)
        : spectrum_(spectrum), ui_(ui), view_(view) {}

    std::vector<FreeParameter> free;
    ComponentBase* root = nullptr;
    long evaluations = 0;
    bool chargeLimits = true;  // while minimising; the estimate probes the model alone
    bool abort = false;
    int iteration = 0;  // number of the current iteration
    // Per free parameter: its uncertainty, from the covariance or the scan.
    std::vector<double> uncertainties;
    FitProgressInfo info;
    std::vector<float> chiSquareHistory;
    std::vector<float> autocorrelationHistory;
    std::chrono::system_clock::time_point start = std::chrono::system_clock::now();

    // Sets every free parameter to p, keeping the envelope up to date around
    // each changed value, and answers the root's normalised chi-square.
    double Evaluate(std::span<const double> p) {
        ++evaluations;
        modelAt_.assign(p.begin(), p.end());
        // The walk lists a component's parameters together; a component
        // whose values change is taken out of the envelope once, gets all
        // its new values, and is added again (recomputed) once.
        const std::size_t n = free.size();
        for (std::size_t k = 0; k < n;) {
            ComponentBase& component = *free[k].Component;
            std::size_t end = k;
            while (end < n && free[end].Component == &component) ++end;
            bool removed = false;
            for (; k < end; ++k) {
                // A point the search could not compute keeps the value it had.
                if (std::isnan(p[k])) continue;
                if (!component[free[k].Index].SetValue(p[k], false, false) || removed) continue;
                // The component's values are still those of its old
                // parameters (it is not yet marked modified): take them out.
                visited_.clear();  // keeps its capacity: no allocation per evaluation
                RemoveFromEnvelope(component, visited_);
                removed = true;
            }
            if (removed) {
                component.SetModified(true);
                visited_.clear();
                AddToEnvelope(component, visited_);
            }
        }
        double f = root ? root->ComputeChiSquare() : 0.0;
        return chargeLimits ? f * (1.0 + DistanceOutsideLimits(p)) : f;
    }

    // Beyond a limit the model sees the clamped value, so the objective is
    // flat there and the minimiser's point can drift far outside; the
    // parameter then stays stuck at its limit for the rest of the fit. A
    // charge growing with the distance outside (in units of the limits'
    // span) leads the point back. Inside the limits nothing changes.
    double DistanceOutsideLimits(std::span<const double> p) const {
        double outside = 0.0;
        for (std::size_t k = 0; k < free.size(); ++k) {
            const Parameter& parameter = (*free[k].Component)[free[k].Index];
            const double span = parameter.HighLimit - parameter.LowLimit;
            if (!(span > 0)) continue;
            if (p[k] < parameter.LowLimit)
                outside += (parameter.LowLimit - p[k]) / span;
            else if (p[k] > parameter.HighLimit)
                outside += (p[k] - parameter.HighLimit) / span;
        }
        return outside;
    }

    void Update() {
        info.ChiSquareHistory = chiSquareHistory;
        info.AutocorrelationHistory = autocorrelationHistory;
        info.IterationCount = iteration;
        info.DisplayFrequency = Settings().DisplayFrequency;
        ui_.FitUpdate(info);
    }

    void IterationStarted(int iteration, double value) override {
        auto index = static_cast<std::size_t>(iteration);
        if (index >= chiSquareHistory.size()) {
            chiSquareHistory.resize(index + 1, 0.0f);
            autocorrelationHistory.resize(index + 1, 0.0f);
        }
        chiSquareHistory[index] = static_cast<float>(value);
        auto& list = spectrum_.CurrentComponents();
        int current = spectrum_.CurrentComponent;
        autocorrelationHistory[index] =
            current >= 0 && current < static_cast<int>(list.size()) && list[current]
                ? static_cast<float>(list[current]->GetAutocorrelation())
                : 0.0f;
        info.Iteration = iteration;
        this->iteration = iteration;

        auto now = std::chrono::system_clock::now();
        Log(IterationLogLine(iteration, now, now - start, applicationStart));
        Log(FormatNumber(value, 3, 10, false));

        Update();
        int frequency = Settings().DisplayFrequency;
        if (frequency != 0 && iteration % frequency == 0 && view_) ui_.Redraw(view_);
    }

    void BeforeLineMinimisation(int direction) override {
        if (direction >= 1 && direction <= static_cast<int>(free.size()))
            info.Component = free[direction - 1].ComponentIndex + 1;
        info.Parameter = direction;
        Update();
    }

    bool AfterLineMinimisation() override {
        if (!ui_.PumpEvents()) abort = true;
        return abort;
    }

    // Each message is a line of its own on the Log page.
    void Log(const std::string& text) override { ui_.AppendLog(text + "\n"); }

    // As the covariance record labels it.
    std::string VariableName(int k) const override {
        const FreeParameter& f = free[static_cast<std::size_t>(k)];
        return f.Component->GetLabel() + ": " + (*f.Component)[f.Index].Name;
    }

    // -- the weighted residuals for Levenberg-Marquardt --------------------

    // Calls f(channel, weight) for every channel the chi-square uses, in the
    // order of the residual vector; weight is 1 / uncertainty, 0 without one.
    template <class F>
    void ForEachUsedChannel(F f) const {
        const Spectrum1Dim* s = data();
        if (!s || !root) return;
        s->ForEachFittedRun(root->FirstShown, root->LastShown, [&](int from, int to) {
            for (int c = from; c < to; ++c) {
                const double u = s->GetUncertainty(c);
                f(c, u != 0.0 ? 1.0 / u : 0.0);
            }
        });
    }

    bool Residuals(std::span<const double> p, std::span<double> r) override {
        // The solver asks again for the residuals of a point it has just
        // accepted, now with the Jacobian: the model is still there.
        if (!std::equal(p.begin(), p.end(), modelAt_.begin(), modelAt_.end())) Evaluate(p);
        const Spectrum1Dim* s = data();
        if (!s) return false;
        UsedChannelTables();
        if (channels_.size() != r.size()) return false;
        SumModel();
        bool finite = true;
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            const double value = (static_cast<double>(s->GetCount(channels_[i])) - model_[i]) * weights_[i];
            finite = finite && std::isfinite(value);
            r[i] = value;
        }
        return finite;
    }

    // The envelope, summed afresh in double precision over the rows. The
    // single-precision envelope is kept up to date by subtracting a
    // component's old values and adding its new ones, so its rounding
    // depends on the path the fit took: the same point could cost a few
    // hundredths more on a second visit, more than a step near the
    // minimum gains, and the solver would reject its steps there.
    void SumModel() {
        model_.assign(channels_.size(), 0.0);
        auto& list = spectrum_.CurrentComponents();
        for (std::size_t i = 1; i < list.size(); ++i) {
            Component1Dim* c = list[i] ? list[i]->As1Dim() : nullptr;
            if (!c || !c->Contributes || !c->HasParameters()) continue;
            ComponentBase::ValueSpan span;
            if (c->DirectValues(span)) {
                for (int ch = std::max(span.First, 0); ch <= span.Last && ch < static_cast<int>(rowOf_.size()); ++ch) {
                    const int row = rowOf_[static_cast<std::size_t>(ch)];
                    if (row >= 0) model_[static_cast<std::size_t>(row)] += span.Data[ch - span.First];
                }
            } else {
                c->GetValue(c->FirstChannel);
                for (int ch = std::max(c->FirstChannel, 0); ch <= c->LastChannel && ch < static_cast<int>(rowOf_.size()); ++ch) {
                    const int row = rowOf_[static_cast<std::size_t>(ch)];
                    if (row >= 0) model_[static_cast<std::size_t>(row)] += c->GetValue(ch);
                }
            }
        }
    }

    // The channels the chi-square uses, their rows and weights: the same for
    // the whole fit, made at its first use.
    void UsedChannelTables() {
        const Spectrum1Dim* s = data();
        if (tablesMade_ || !s) return;
        tablesMade_ = true;
        rowOf_.assign(static_cast<std::size_t>(s->PointCount), -1);
        ForEachUsedChannel([&](int c, double weight) {
            rowOf_[static_cast<std::size_t>(c)] = static_cast<int>(channels_.size());
            channels_.push_back(c);
            weights_.push_back(weight);
        });
    }

    bool Jacobian(std::span<const double> p, std::span<const double>, std::span<double> jacobian) override {
        const std::size_t n = free.size();
        UsedChannelTables();
        if (channels_.size() * n != jacobian.size()) return false;
        return JacobianInRows(p, [&](std::size_t first, std::size_t count, const double* rows) {
            std::copy(rows, rows + count * n, jacobian.begin() + static_cast<std::ptrdiff_t>(first * n));
        });
    }

    bool NormalEquations(std::span<const double> p, std::span<const double> r, std::span<double> normal,
                         std::span<double> gradient) override {
        UsedChannelTables();
        if (channels_.size() != r.size()) return false;
        // The covariance after the fit asks at the best point, where the
        // solver's last accepted step asked already.
        if (std::equal(p.begin(), p.end(), normalAt_.begin(), normalAt_.end())) {
            std::copy(normal_.begin(), normal_.end(), normal.begin());
            std::copy(gradient_.begin(), gradient_.end(), gradient.begin());
            return true;
        }
        normalAt_.clear();
        NormalEquationsSum sum(static_cast<int>(free.size()));
        if (!JacobianInRows(p, [&](std::size_t first, std::size_t count, const double* rows) {
                sum.Add(rows, r.data() + first, static_cast<int>(count));
            }))
            return false;
        sum.Finish(normal, gradient);
        normalAt_.assign(p.begin(), p.end());
        normal_.assign(normal.begin(), normal.end());
        gradient_.assign(gradient.begin(), gradient.end());
        return true;
    }

    // The Jacobian at p (the model computed there just before) in pieces of
    // rows: f(first row, row count, the rows row-major with n columns). The
    // pieces are all J^T J needs, and a few hundred rows stay in the cache
    // where a whole m x n matrix would be touched afresh.
    template <class F>
    bool JacobianInRows(std::span<const double> p, F f) {
        const Spectrum1Dim* s = data();
        if (!s) return false;
        UsedChannelTables();
        const std::size_t n = free.size(), m = channels_.size();

        // The analytic columns: a component answers for all of its own (an
        // empty window only asks whether it can).
        std::vector<char> analytic(n, 0);
        for (std::size_t k = 0; k < n; ++k) {
            if (analytic[k] || !AnalyticallyDifferentiable(k)) continue;
            ComponentBase& component = *free[k].Component;
            if (!AnalyticDerivatives(component, derivatives_, 0, -1)) continue;
            for (std::size_t j = k; j < n; ++j)
                if (free[j].Component == &component && AnalyticallyDifferentiable(j)) analytic[j] = 1;
        }

        // Finite differences for the rest, whole columns first: they move the
        // model, which the analytic columns then read at p again. Central
        // where both sides lie inside the limits, one-sided otherwise.
        std::vector<std::size_t> differenced;
        for (std::size_t k = 0; k < n; ++k)
            if (!analytic[k]) differenced.push_back(k);
        differences_.assign(differenced.size() * m, 0.0);
        if (!differenced.empty()) {
            std::vector<double> q(p.begin(), p.end());
            std::vector<double> plus(m), minus(m);
            for (std::size_t d = 0; d < differenced.size(); ++d) {
                const std::size_t k = differenced[d];
                const Parameter& parameter = (*free[k].Component)[free[k].Index];
                const double h = DifferenceStep(parameter, p[k]);
                const bool up = p[k] + h <= parameter.HighLimit, down = p[k] - h >= parameter.LowLimit;
                const double a = down ? p[k] - h : p[k], b = up ? p[k] + h : p[k];
                if (b == a) continue;
                q[k] = b;
                if (!Residuals(q, plus)) return false;
                q[k] = a;
                if (!Residuals(q, minus)) return false;
                q[k] = p[k];
                for (std::size_t i = 0; i < m; ++i) differences_[d * m + i] = (plus[i] - minus[i]) / (b - a);
            }
            Evaluate(p);
        }

        constexpr std::size_t kRows = 256;
        rows_.resize(kRows * n);
        std::vector<char> done(n);
        for (std::size_t first = 0; first < m; first += kRows) {
            const std::size_t count = std::min(kRows, m - first);
            std::fill(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(count * n), 0.0);
            const auto [low, high] = std::minmax_element(channels_.begin() + static_cast<std::ptrdiff_t>(first),
                                                         channels_.begin() + static_cast<std::ptrdiff_t>(first + count));
            auto put = [&](std::size_t k, int channel, double dModel) {
                if (channel < 0 || channel >= s->PointCount) return;
                const int r = rowOf_[static_cast<std::size_t>(channel)];
                if (r < static_cast<int>(first) || r >= static_cast<int>(first + count)) return;
                // residual = count - model
                rows_[(static_cast<std::size_t>(r) - first) * n + k] = -dModel * weights_[static_cast<std::size_t>(r)];
            };
            std::fill(done.begin(), done.end(), 0);
            for (std::size_t k = 0; k < n; ++k) {
                if (!analytic[k] || done[k]) continue;
                ComponentBase& component = *free[k].Component;
                if (!AnalyticDerivatives(component, derivatives_, *low, *high)) return false;
                for (std::size_t j = k; j < n; ++j) {
                    if (free[j].Component != &component || !analytic[j]) continue;
                    const auto& column = derivatives_.Columns[static_cast<std::size_t>(free[j].Index)];
                    for (int c = derivatives_.First; c <= derivatives_.Last; ++c)
                        put(j, c, column[static_cast<std::size_t>(c - derivatives_.First)]);
                    done[j] = 1;
                }
            }
            for (std::size_t d = 0; d < differenced.size(); ++d)
                for (std::size_t i = 0; i < count; ++i) rows_[i * n + differenced[d]] = differences_[d * m + first + i];
            f(first, count, rows_.data());
        }
        return true;
    }

    // The analytic derivative of a kind holds for the envelope only when
    // nothing else moves with the value: the parameter is neither linked nor
    // a master, and its component has no dependents or attachments.
    bool AnalyticallyDifferentiable(std::size_t k) const {
        const ComponentBase& component = *free[k].Component;
        const Parameter& parameter = component[free[k].Index];
        if (parameter.IsLinked() || parameter.SlaveCount != 0 || parameter.IsIntegerValued()) return false;
        if (!component.Contributes || !component.Dependents.empty() || !component.Attachments.empty())
            return false;
        return HasAnalyticDerivatives(component);
    }

    Spectrum1Dim* data() const { return dynamic_cast<Spectrum1Dim*>(&spectrum_); }

    void EstimateUncertainties(std::span<double> p, double best, int points, int& status) {
        const int n = static_cast<int>(free.size());
        double threshold = UncertaintyThreshold(best, points, n);
        info.Title = "Estimating errors";
        Update();
        abort = false;

        std::vector<double> q(p.begin(), p.end());
        for (int k = 0; k < n; ++k) {
            if (!ui_.PumpEvents()) abort = true;
            if (abort) {
                Log("Uncert. skip");
                if (status == kFitNone) status = kFitUncertaintySkipped;
                break;
            }
            info.Parameter = k + 1;
            info.Component = free[k].ComponentIndex;
            Update();

            Parameter& parameter = (*free[k].Component)[free[k].Index];
            double u = parameter.EffectiveValue();
            double s = parameter.Step;
            if (!(s > 0.0) || !std::isfinite(s)) s = DifferenceStep(parameter, u) * 100.0;
            auto g = [&](double x) {
                q[k] = x;
                return Evaluate(q) - threshold;
            };

            double a = 0, b = 0, ga = 0, gb = 0;
            bool crossed = false;
            for (int attempt = 0; attempt < 2 && !crossed; ++attempt) {
                if (attempt == 1) {
                    if (s < 0) break;
                    s = -s;
                }
                a = u;
                b = u + s;
                ga = g(a);
                gb = g(b);
                for (int i = 0; i < kCrossingExpansions && ga * gb >= 0; ++i) {
                    if (std::fabs(gb) > std::fabs(ga)) {
                        a = a + 1.6 * (a - b);
                        ga = g(a);
                    } else {
                        b = b + 1.6 * (b - a);
                        gb = g(b);
                    }
                }
                crossed = ga * gb < 0;
            }

            double uncertainty;
            if (crossed) {
                double low = ga < 0 ? a : b;
                double d = (ga < 0 ? b : a) - low;
                double previous = gb;
                // The resolution is a hundredth of the step, but never coarser
                // than a hundredth of the distance found so far: a crossing
                // much closer than the step would otherwise end at the best
                // value itself, an uncertainty of 0 that also leaves the next
                // fit without a convergence scale.
                for (int i = 0; i < kCrossingBisections || (low == u && i < kMaxBisections); ++i) {
                    d /= 2;
                    double m = low + d;
                    double gm = g(m);
                    double resolution = 0.01 * std::min<double>(std::fabs(s), std::fabs(low - u));
                    if (std::fabs(d) < resolution) break;
                    if (std::fabs(gm - previous) < gm * Settings().RequestedPrecision) break;
                    if (gm <= 0) low = m;
                    previous = gm;
                }
                uncertainty = std::fabs(u - low);
            } else {
                // The data do not bound this value inside its limits: it may
                // lie anywhere up to the farther limit.
                uncertainty = std::max(parameter.HighLimit - u, u - parameter.LowLimit);
            }

            // Back to the best point before the next parameter or the end.
            q[k] = u;
            Evaluate(q);
            uncertainties[static_cast<std::size_t>(k)] = uncertainty;
        }
    }

private:
    SpectrumBase& spectrum_;
    Ui& ui_;
    CommandFrame* view_;
    std::vector<ComponentBase*> visited_;
    std::vector<double> modelAt_;  // the point the model was last set to
    bool tablesMade_ = false;
    std::vector<int> rowOf_;        // per channel: its row, -1 when unused
    std::vector<int> channels_;     // per row: its channel
    std::vector<double> weights_;   // per row: 1 / uncertainty, 0 without one
    std::vector<double> model_;     // per row: the model's value
    ValueDerivatives derivatives_;
    std::vector<double> rows_;          // a piece of the Jacobian's rows
    std::vector<double> differences_;   // per differenced column: its m values
    std::vector<double> normalAt_, normal_, gradient_;  // the last normal equations and their point
};

}  // namespace

double DifferenceStep(const Parameter& parameter, double value) {
    const double span = static_cast<double>(parameter.HighLimit) - parameter.LowLimit;
    const double scale = span > 0.0 && std::isfinite(span) ? span : std::max(std::fabs(value), 1e-3);
    const double given = std::fabs(static_cast<double>(parameter.DiffBase));
    if (!(given > 0.0) || !std::isfinite(given)) return 1e-5 * scale;
    return std::clamp(given, 1e-7 * scale, 1e-3 * scale);
}

double UncertaintyThreshold(double best, int points, int freeParameters) {
    int degrees = points - freeParameters > 0 ? points - freeParameters : 1;
    return best + best / degrees;
}

void SetApplicationStartTime(std::chrono::system_clock::time_point start) {
    applicationStart = start;
}

std::string IterationLogLine(int iteration, std::chrono::system_clock::time_point now,
                             std::chrono::system_clock::duration elapsed,
                             std::chrono::system_clock::time_point start) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
    if (seconds < 0) seconds = 0;
    return "Iter#" + std::to_string(iteration) + " @" +
           ClockText(std::chrono::system_clock::to_time_t(now), true) + " /" +
           ClockText(static_cast<std::time_t>(seconds), false) + " /" +
           ClockText(std::chrono::system_clock::to_time_t(start), true);
}

std::vector<FreeParameter> CollectFreeParameters(SpectrumBase& spectrum) {
    std::vector<FreeParameter> free;
    auto& list = spectrum.CurrentComponents();
    for (std::size_t c = 0; c < list.size(); ++c) {
        ComponentBase* component = list[c].get();
        if (!component) continue;
        for (int i = 0; i < component->Count(); ++i)
            if (((*component)[i].Flags & FixedValue) == 0)
                free.push_back({component, i, static_cast<int>(c)});
    }
    return free;
}

int CountUsedChannels(const SpectrumBase& spectrum) {
    const auto& list = spectrum.CurrentComponents();
    if (list.empty() || !list[0] || spectrum.PointCount <= 0) return 0;
    const ComponentBase& root = *list[0];
    int used = 0;
    spectrum.ForEachFittedRun(root.FirstShown, root.LastShown, [&](int from, int to) { used += to - from; });
    return used;
}

namespace {

// A fit without channels, or with counts or uncertainties that are not
// numbers, would end at its first step or wander; either method refuses it
// with the reason and leaves the model at its start.
bool InputFits(FitRun& run, int points) {
    if (points <= 0) {
        run.Log("No channels to fit");
        return false;
    }
    bool finite = true;
    const Spectrum1Dim* s = run.data();
    run.ForEachUsedChannel([&](int c, double weight) {
        finite = finite && std::isfinite(s->GetCount(c)) && std::isfinite(weight);
    });
    if (!finite) run.Log("Counts or uncertainties that are not numbers: nothing fitted");
    return finite;
}

void LogStatus(FitRun& run, int status, const std::string& message = {}) {
    switch (status) {
        case kFitAborted: run.Log("Aborted"); break;
        case kFitConverged: run.Log("Converged"); break;
        case kFitItersOver: run.Log("Iters over"); break;
        case kFitNoDecrease: break;
        default: run.Log("Fit failed: " + message); break;
    }
}

// Levenberg-Marquardt on the weighted residuals.
void RunLeastSquares(FitRun& run, std::vector<double>& p, int maximum, FitResult& result, int& status) {
    const int n = static_cast<int>(p.size());
    const int m = result.Points;
    run.chargeLimits = false;
    std::vector<double> lower(static_cast<std::size_t>(n)), upper(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const Parameter& parameter = (*run.free[static_cast<std::size_t>(k)].Component)[run.free[static_cast<std::size_t>(k)].Index];
        lower[static_cast<std::size_t>(k)] = parameter.LowLimit;
        upper[static_cast<std::size_t>(k)] = parameter.HighLimit;
        if (!(lower[static_cast<std::size_t>(k)] <= upper[static_cast<std::size_t>(k)])) {
            lower[static_cast<std::size_t>(k)] = -std::numeric_limits<double>::infinity();
            upper[static_cast<std::size_t>(k)] = std::numeric_limits<double>::infinity();
        }
    }
    const std::vector<double> start = p;
    LeastSquaresOptions options;
    options.MaxIterations = maximum;
    const LeastSquaresOutcome outcome = MinimiseLeastSquares(run, m, p, lower, upper, options, run);
    for (double v : p)
        if (!std::isfinite(v)) {
            p = start;
            break;
        }
    status = outcome.Status;
    LogStatus(run, status, outcome.Message);
    result.MinimiserEvaluations = run.evaluations;
    result.Iterations = run.iteration;
}

// The covariance at the best point from the Jacobian there, whichever
// method found the point: (J^T J)^-1 times the sum of squares over the
// degrees of freedom. False (and the matrix empty) when it is singular.
bool CovarianceAtOptimum(FitRun& run, std::vector<double>& p, int m, FitOutcome& fit) {
    const int n = static_cast<int>(p.size());
    run.chargeLimits = false;
    // The solver's last evaluation need not be its best point.
    std::vector<double> r(static_cast<std::size_t>(m)), covariance;
    std::vector<double> normal(static_cast<std::size_t>(n) * static_cast<std::size_t>(n)), gradient(static_cast<std::size_t>(n));
    bool ok = run.Residuals(p, r) && run.NormalEquations(p, r, normal, gradient);
    double sum = 0.0;
    for (double v : r) sum += v * v;
    // A value that moves nothing (the operand of a replacing link) is no
    // variable of the data; the covariance is that of the others.
    std::vector<int> used;
    for (int k = 0; ok && k < n; ++k)
        if (normal[static_cast<std::size_t>(k * n + k)] != 0.0) used.push_back(k);
    const int u = static_cast<int>(used.size());
    std::vector<double> reduced(static_cast<std::size_t>(u) * static_cast<std::size_t>(u));
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < u; ++j)
            reduced[static_cast<std::size_t>(i * u + j)] = normal[static_cast<std::size_t>(used[static_cast<std::size_t>(i)] * n + used[static_cast<std::size_t>(j)])];
    ok = ok && u > 0 && CovarianceFromNormalMatrix(reduced, u, sum / (m > u ? m - u : 1), covariance);
    if (!ok) return false;
    // The matrix over every free parameter; one that moves nothing has none.
    fit.Matrix.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < u; ++j)
            fit.Matrix[static_cast<std::size_t>(used[static_cast<std::size_t>(i)] * n + used[static_cast<std::size_t>(j)])] =
                covariance[static_cast<std::size_t>(i * u + j)];
    for (int k = 0; k < n; ++k)
        run.uncertainties[static_cast<std::size_t>(k)] = std::sqrt(std::max(fit.Matrix[static_cast<std::size_t>(k * n + k)], 0.0));
    const std::vector<double> r2 = CorrelationFromCovariance(covariance, u);
    for (int i = 0; i < u; ++i)
        for (int j = 0; j < i; ++j)
            if (std::fabs(r2[static_cast<std::size_t>(i * u + j)]) > kIllConditionedCorrelation) fit.IllConditioned = true;
    return true;
}

// The result the dataset keeps: every free value with its uncertainty and
// whether it ended on a limit, and how the fit ended.
std::shared_ptr<FitOutcome> Outcome(FitRun& run, const std::vector<double>& p, FitOutcome fit) {
    for (std::size_t k = 0; k < run.free.size(); ++k) {
        const FreeParameter& f = run.free[k];
        const Parameter& parameter = (*f.Component)[f.Index];
        FitOutcome::Variable v;
        v.WindowNumber = f.Component->WindowNumber;
        v.Index = f.Index;
        v.Label = run.VariableName(static_cast<int>(k));
        v.Name = parameter.Name;
        v.Value = p[k];
        v.Uncertainty = run.uncertainties[k];
        v.AtLimit = parameter.LowLimit < parameter.HighLimit && NearLimit(p[k], parameter.LowLimit, parameter.HighLimit);
        fit.Variables.push_back(std::move(v));
    }
    return std::make_shared<FitOutcome>(std::move(fit));
}

}  // namespace

FitResult RunFit(SpectrumBase& spectrum, Ui& ui, CommandFrame* view) {
    FitResult result;
    FitRun run(spectrum, ui, view);
    auto& list = spectrum.CurrentComponents();
    run.root = list.empty() ? nullptr : list[0].get();
    if (Settings().EvaluationMode == 0 && run.root) run.free = CollectFreeParameters(spectrum);
    const int n = static_cast<int>(run.free.size());
    result.FreeParameters = n;
    result.Points = CountUsedChannels(spectrum);
    const bool powell = Settings().FitMethod == FitMethodPowell;
    // Powell's cap is the setting; Levenberg-Marquardt stops on its own
    // tests, and its cap is high enough that reaching it means trouble.
    const int maximum = powell ? Settings().MaxIterations : std::max(Settings().MaxIterations, kLeastSquaresIterationCap);

    run.info.Title = "Optimizing parameters";
    run.info.ParameterRange = n;
    run.info.ComponentRange = static_cast<int>(list.size());
    run.info.IterationRange = maximum;
    run.info.DisplayFrequency = Settings().DisplayFrequency;
    ui.FitBegin(run.info);
    run.start = std::chrono::system_clock::now();

    auto finish = [&]() {
        ui.FitEnd();
        if (view) ui.Redraw(view);
    };
    if (n == 0) {
        ui.AppendLog("Nothing to fit\n");
        result.NothingToFit = true;
        result.ChiSquare = run.root ? run.root->GetChiSquare() : 0.0;
        if (run.root) run.root->LastFit.reset();
        finish();
        return result;
    }

    std::vector<double> p(n), scale(n);
    for (int k = 0; k < n; ++k) {
        const Parameter& parameter = (*run.free[k].Component)[run.free[k].Index];
        p[k] = parameter.EffectiveValue();
        scale[k] = parameter.Step * static_cast<double>(Settings().RequestedPrecision);
    }
    run.uncertainties.assign(static_cast<std::size_t>(n), 0.0);
    run.chiSquareHistory.assign(static_cast<std::size_t>(std::max(maximum, 0)) + 1, 0.0f);
    run.autocorrelationHistory.assign(run.chiSquareHistory.size(), 0.0f);

    FitOutcome fit;
    fit.Method = powell ? FitMethodPowell : FitMethodLevenbergMarquardt;
    fit.IterationCap = maximum;
    fit.Points = result.Points;
    fit.PoissonWeights = Settings().UncertaintyMode == 0 || Settings().UncertaintyMode == 1;
    int status = kFitNone;
    if (!InputFits(run, result.Points)) {
        status = kFitNumericalError;
        run.Evaluate(p);
        result.Iterations = 0;
        run.root->LastFit.reset();
    } else {
        if (powell) {
            Objective objective = [&run](std::span<const double> x) { return run.Evaluate(x); };
            int iteration = 0;
            Minimise(p, Settings().PowellTolerance, scale, maximum, iteration, status, objective, run);
            result.MinimiserEvaluations = run.evaluations;
            result.Iterations = iteration;
            run.iteration = iteration;
        } else {
            RunLeastSquares(run, p, maximum, result, status);
        }
        // Uncertainties from the covariance at the best point for either
        // method; the chi-square rise, one value at a time, where the user
        // chose it or the matrix is singular.
        const bool covariance = CovarianceAtOptimum(run, p, result.Points, fit);
        if (!covariance || Settings().UncertaintiesByScan) {
            if (!covariance) {
                run.Log("Singular covariance: uncertainties by the chi-square rise");
                fit.Singular = true;
            }
            // The tables then read the scan's uncertainties, not the matrix.
            fit.Matrix.clear();
            std::fill(run.uncertainties.begin(), run.uncertainties.end(), 0.0);
            run.chargeLimits = false;
            const double best = run.Evaluate(p);
            run.EstimateUncertainties(p, best, result.Points, status);
        }
        run.chargeLimits = false;
        run.Evaluate(p);
        fit.Status = status;
        fit.Iterations = result.Iterations;
        fit.ChiSquare = run.root->GetChiSquare();
        run.root->LastFit = Outcome(run, p, std::move(fit));
        for (const FitDoubt& d : FitDoubts(*run.root->LastFit)) run.Log("Doubtful: " + d.Text);
    }

    result.Status = status;
    result.Evaluations = run.evaluations;
    result.ChiSquare = run.root->GetChiSquare();
    finish();
    return result;
}

}  // namespace kiv
