#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "FitTestSupport.h"
#include "components/kinds/Peak.h"
#include "fit/FitDriver.h"
#include "fit/FitUncertainty.h"
#include "fit/KindDerivatives.h"
#include "fit/LeastSquares.h"
#include "settings/EvaluationSettings.h"

namespace kiv {
namespace {

using test::FitUi;

SyntheticSpectrum TwoGauss() {
    SyntheticSpectrum s;
    s.Seed = 5;
    s.Channels = 300;
    s.FirstEnergy = 100;
    s.EnergyStep = 0.1;
    s.BaseLevel = 100;
    s.Peaks.push_back({SyntheticShape::Gauss, 110.0, 4000, 1.5, 0});
    s.Peaks.push_back({SyntheticShape::Gauss, 121.0, 2500, 2.0, 0});
    Synthesise(s);
    return s;
}

// A linear background and two Gauss peaks from the program's own estimates,
// fitted by Levenberg-Marquardt (the default of a new settings store).
struct Model {
    FitUi ui;
    std::unique_ptr<Spectrum1Dim> spectrum;
    Component1Dim* background = nullptr;
    Component1Dim* first = nullptr;
    Component1Dim* second = nullptr;

    explicit Model(const SyntheticSpectrum& synthetic = TwoGauss()) {
        ResetSettings();
        spectrum = test::MakeSpectrum(synthetic);
        // Offset and slope only.
        background = test::AddComponent(*spectrum, BackgroundKinds(), "Polynom", 0, 299, ui, 0x0c);
        first = test::AddComponent(*spectrum, PeakKinds(), "Gauss", 92, 108, ui);
        second = test::AddComponent(*spectrum, PeakKinds(), "Gauss", 200, 220, ui);
        ui.log.clear();
    }
    ComponentBase& Root() { return *spectrum->CurrentComponents()[0]; }
    // The envelope is the sum of the components' values at their parameters.
    void ExpectConsistent(const FitResult& r) {
        for (int c = 0; c < spectrum->PointCount; c += 7)
            ASSERT_NEAR(spectrum->GetEnvelope(c),
                        background->GetValue(c) + first->GetValue(c) + second->GetValue(c), 0.05)
                << c;
        EXPECT_DOUBLE_EQ(Root().ComputeChiSquare(), r.ChiSquare);
    }
    std::vector<double> Values() const {
        std::vector<double> v;
        for (const Component1Dim* c : {background, first, second})
            for (int i = 0; i < c->Count(); ++i) v.push_back((*c)[i].Value);
        return v;
    }
};

TEST(LevenbergMarquardt, IsTheDefaultAndReachesTheTruthWithCovarianceUncertainties) {
    Model m;
    ASSERT_NE(m.second, nullptr);
    EXPECT_EQ(Settings().FitMethod, FitMethodLevenbergMarquardt);
    FitResult r = RunFit(*m.spectrum, m.ui);

    EXPECT_EQ(r.Status, kFitConverged);
    EXPECT_TRUE(m.ui.Has("Converged"));
    EXPECT_NEAR((*m.first)[0].Value, 110.0, 0.02);
    EXPECT_NEAR((*m.second)[2].Value, 2.0, 0.05);
    EXPECT_GT(r.ChiSquare, 0.7);
    EXPECT_LT(r.ChiSquare, 1.3);
    m.ExpectConsistent(r);
    EXPECT_EQ(Settings().MaxIterations, 30);
    ASSERT_FALSE(m.ui.log.empty());
    EXPECT_EQ(m.ui.log[0].rfind("Iter#0 @", 0), 0u);

    // Each free value's uncertainty is the root of its covariance diagonal,
    // and the dataset keeps the matrix with a label per variable; the steps
    // stay the steps.
    const auto covariance = m.Root().LastFit;
    ASSERT_NE(covariance, nullptr);
    EXPECT_EQ(covariance->Iterations, r.Iterations);
    EXPECT_EQ(covariance->IterationCap, kLeastSquaresIterationCap);
    ASSERT_EQ(covariance->Size(), r.FreeParameters);
    const int k = covariance->Find(m.first->WindowNumber, 0);
    ASSERT_GE(k, 0);
    const double u = covariance->Variables[static_cast<std::size_t>(k)].Uncertainty;
    EXPECT_DOUBLE_EQ(u, std::sqrt(covariance->At(k, k)));
    EXPECT_DOUBLE_EQ(ParameterUncertainty(*m.first, 0), u);
    EXPECT_GT(u, 1e-4);
    EXPECT_LT(u, 0.01);
    EXPECT_NE(static_cast<double>((*m.first)[0].Step), u);
    EXPECT_NE(covariance->Variables[static_cast<std::size_t>(k)].Label.find(": Energy"), std::string::npos);
}

TEST(LevenbergMarquardt, LimitsFixedAndLinkedValuesAndExcludedRanges) {
    struct Case {
        const char* name;
        std::function<void(Model&)> setUp;
        std::function<void(Model&, const std::vector<double>&)> check;
    };
    const Case cases[] = {
        {"a limit below the truth holds the value at the limit",
         [](Model& m) { (*m.first)[2].HighLimit = 1.2f; },
         [](Model& m, const std::vector<double>&) { EXPECT_FLOAT_EQ((*m.first)[2].Value, 1.2); }},
        {"a fixed value does not move",
         [](Model& m) {
             (*m.first)[0].Value = 109.9;
             (*m.first)[0].Flags |= FixedValue;
         },
         [](Model& m, const std::vector<double>&) { EXPECT_DOUBLE_EQ((*m.first)[0].Value, 109.9); }},
        {"a replaced width follows its master",
         [](Model& m) { (*m.second)[2].SetLink(m.first, 2, LinkReplace, m.second); },
         [](Model& m, const std::vector<double>&) {
             EXPECT_DOUBLE_EQ((*m.second)[2].EffectiveValue(), (*m.first)[2].EffectiveValue());
             // One width for both peaks: between the two true widths.
             EXPECT_GT((*m.first)[2].Value, 1.5);
             EXPECT_LT((*m.first)[2].Value, 2.0);
         }},
        {"an excluded spike does not pull the fit",
         [](Model& m) {
             for (int c = 150; c < 160; ++c) m.spectrum->SetCount(c, 1e5f);
             m.spectrum->CurrentExclusions().push_back({145, 165});
         },
         [](Model& m, const std::vector<double>&) {
             EXPECT_NEAR((*m.first)[0].Value, 110.0, 0.02);
             EXPECT_NEAR((*m.second)[0].Value, 121.0, 0.02);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        c.setUp(m);
        const std::vector<double> before = m.Values();
        FitResult r = RunFit(*m.spectrum, m.ui);
        EXPECT_TRUE(r.Status == kFitConverged || r.Status == kFitItersOver) << r.Status;
        c.check(m, before);
        m.ExpectConsistent(r);
    }
}

TEST(LevenbergMarquardt, AbortKeepsTheBestPointSoFar) {
    Model m;
    const double start = m.Root().ComputeChiSquare();
    m.ui.abortOnPump = {2};
    FitResult r = RunFit(*m.spectrum, m.ui);
    EXPECT_EQ(r.Status, kFitAborted);
    EXPECT_TRUE(m.ui.Has("Aborted"));
    EXPECT_LE(r.ChiSquare, start);
    m.ExpectConsistent(r);
}

// Two peaks on the same place with the same width: only their sum of
// intensities is determined, the Jacobian has two equal columns.
void MakeSingular(Model& m) {
    RemoveFromEnvelope(*m.second);
    for (int i : {0, 2}) {
        (*m.second)[i].Value = (*m.first)[i].Value;
        (*m.second)[i].SetLink(m.first, i, LinkReplace, m.second);
    }
    m.second->SetModified(true);
    AddToEnvelope(*m.second);
}

TEST(LevenbergMarquardt, BadInputEndsWithAMessageAndTheModelIntact) {
    struct Case {
        const char* name;
        std::function<void(Model&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"no free parameter",
         [](Model& m) {
             for (Component1Dim* c : {m.background, m.first, m.second})
                 for (int i = 0; i < c->Count(); ++i) (*c)[i].Flags |= FixedValue;
         },
         "Nothing to fit"},
        {"all channels excluded", [](Model& m) { m.spectrum->CurrentExclusions().push_back({0, 299}); },
         "No channels to fit"},
        {"a count that is not a number",
         [](Model& m) { m.spectrum->SetCount(40, std::numeric_limits<float>::quiet_NaN()); },
         "Counts or uncertainties that are not numbers: nothing fitted"},
        {"an uncertainty that is not a number",
         [](Model& m) { m.spectrum->SetUncertainty(80, std::numeric_limits<float>::quiet_NaN()); },
         "Counts or uncertainties that are not numbers: nothing fitted"},
    };
    for (int method : {FitMethodLevenbergMarquardt, FitMethodPowell})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (method == FitMethodPowell ? ", Powell" : ", Levenberg-Marquardt"));
            Model m;
            Settings().FitMethod = method;
            c.spoil(m);
            const std::vector<double> before = m.Values();
            RunFit(*m.spectrum, m.ui);
            EXPECT_TRUE(m.ui.Has(c.message));
            EXPECT_EQ(m.Values(), before);
            EXPECT_EQ(m.Root().LastFit, nullptr);
        }
}

TEST(LevenbergMarquardt, ASingularProblemEndsAtAFiniteBestPointWithEitherMethod) {
    for (int method : {FitMethodLevenbergMarquardt, FitMethodPowell}) {
        Model m;
        Settings().FitMethod = method;
        MakeSingular(m);
        const double start = m.Root().ComputeChiSquare();
        FitResult r = RunFit(*m.spectrum, m.ui);
        EXPECT_NE(r.Status, kFitNumericalError) << method;
        EXPECT_LT(r.ChiSquare, start) << method;
        for (double v : m.Values()) EXPECT_TRUE(std::isfinite(v)) << method;
        for (Component1Dim* c : {m.background, m.first, m.second})
            for (int i = 0; i < c->Count(); ++i) EXPECT_TRUE(std::isfinite((*c)[i].Step)) << method;
        m.ExpectConsistent(r);
    }
}

TEST(LevenbergMarquardt, ASingularProblemFallsBackToTheChiSquareRise) {
    Model m;
    MakeSingular(m);
    FitResult r = RunFit(*m.spectrum, m.ui);
    EXPECT_NE(r.Status, kFitNumericalError);
    EXPECT_TRUE(m.ui.Has("Singular covariance: uncertainties by the chi-square rise"));
    ASSERT_NE(m.Root().LastFit, nullptr);
    EXPECT_TRUE(m.Root().LastFit->Singular);
    EXPECT_TRUE(m.ui.Has("Doubtful: the covariance is singular: some values are not determined by the data"));
    EXPECT_FALSE(m.Root().LastFit->HasCovariance());
    m.ExpectConsistent(r);
}

TEST(LevenbergMarquardt, PowellStaysSelectableAndItsToleranceIsASetting) {
    // A loose tolerance stops Powell earlier, with "No decrease".
    double chi[2];
    int i = 0;
    for (double tolerance : {1e-4, 0.5}) {
        Model m;
        Settings().FitMethod = FitMethodPowell;
        Settings().PowellTolerance = tolerance;
        FitResult r = RunFit(*m.spectrum, m.ui);
        // Powell's uncertainties come from the covariance at its best point too.
        ASSERT_NE(m.Root().LastFit, nullptr);
        EXPECT_TRUE(m.Root().LastFit->HasCovariance());
        if (tolerance == 0.5) {
            EXPECT_EQ(r.Status, kFitNoDecrease);
        }
        chi[i++] = r.ChiSquare;
    }
    EXPECT_LT(chi[0], chi[1]);
}

TEST(LevenbergMarquardt, AreaUncertaintyThroughTheCovariance) {
    Model m;
    auto* peak = static_cast<Peak*>(m.first);
    EXPECT_EQ(AreaUncertainty(*peak), 0);  // not fitted yet
    RunFit(*m.spectrum, m.ui);
    const FitOutcome& c = *m.Root().LastFit;
    const int energy = c.Find(peak->WindowNumber, 0), intensity = c.Find(peak->WindowNumber, 1),
              width = c.Find(peak->WindowNumber, 2);
    const double a = AreaUncertainty(*peak);
    {
        // A Gauss intensity is its height: area = k I W, so the relative
        // variances add, with the correlation term.
        const double I = (*peak)[1].Value, W = (*peak)[2].Value;
        const double expected = peak->PeakArea() * std::sqrt(c.At(intensity, intensity) / (I * I) +
                                                              c.At(width, width) / (W * W) +
                                                              2 * c.At(intensity, width) / (I * W));
        EXPECT_NEAR(a, expected, 0.02 * expected);
    }
    EXPECT_GE(energy, 0);
    // The values and the envelope are those of the fit still.
    EXPECT_NEAR(m.spectrum->GetEnvelope(100),
                m.background->GetValue(100) + m.first->GetValue(100) + m.second->GetValue(100), 0.05);

    const std::vector<std::string> lines = CorrelationLines(c);
    ASSERT_EQ(lines.size(), 2u + 2u * static_cast<std::size_t>(c.Size()));
    EXPECT_EQ(lines[1].substr(0, 4), "  1 ");
    // The diagonal is 1.
    EXPECT_NE(lines.back().find("  1.000"), std::string::npos);
}

// Rosenbrock's valley with a region the model refuses (the step into it
// fails): every reported iteration is an accepted step with a lower sum of
// squares, numbered up to the maximum, which ends the run as "Iters over".
TEST(LeastSquares, OnlyAcceptedStepsCountAsIterations) {
    struct Valley : ResidualModel {
        bool Residuals(std::span<const double> p, std::span<double> r) override {
            if (p[0] > 0.5) return false;
            r[0] = 10.0 * (p[1] - p[0] * p[0]);
            r[1] = 1.0 - p[0];
            return true;
        }
        bool Jacobian(std::span<const double> p, std::span<const double>, std::span<double> j) override {
            j[0] = -20.0 * p[0];
            j[1] = 10.0;
            j[2] = -1.0;
            j[3] = 0.0;
            return true;
        }
    };
    struct Hooks : MinimiserHooks {
        std::vector<int> iterations;
        std::vector<double> values;
        void IterationStarted(int iteration, double value) override {
            iterations.push_back(iteration);
            values.push_back(value);
        }
    };
    for (const int maximum : {0, 3, 8}) {
        SCOPED_TRACE(maximum);
        Valley model;
        Hooks hooks;
        std::vector<double> p = {-1.2, 1.0};
        const std::vector<double> lower(2, -10.0), upper(2, 10.0);
        LeastSquaresOptions options;
        options.MaxIterations = maximum;
        const LeastSquaresOutcome o = MinimiseLeastSquares(model, 2, p, lower, upper, options, hooks);
        EXPECT_EQ(o.Status, kFitItersOver);
        EXPECT_EQ(o.Iterations, maximum);
        std::vector<int> expected(static_cast<std::size_t>(maximum) + 1);
        for (int i = 0; i <= maximum; ++i) expected[static_cast<std::size_t>(i)] = i;
        EXPECT_EQ(hooks.iterations, expected);
        // Each reported iteration is an accepted step: a lower sum of squares.
        for (std::size_t i = 1; i < hooks.values.size(); ++i) EXPECT_LT(hooks.values[i], hooks.values[i - 1]) << i;
    }
}

// Two nearly equal columns and an offset, the first variable bounded below
// by 0. When the data want it negative the fit ends on the bound with the
// others at their least squares given that value; when they want it
// positive, a start on the bound does not keep it there.
TEST(LeastSquares, ReachesTheMinimumWithAVariableOnItsBound) {
    constexpr int m = 60;
    auto column0 = [](int i) { return i / (m - 1.0); };
    auto column1 = [&](int i) { return column0(i) + 0.02 * column0(i) * column0(i); };
    struct Line : ResidualModel {
        std::function<double(int)> f0, f1;
        std::vector<double> y;
        bool Residuals(std::span<const double> p, std::span<double> r) override {
            for (int i = 0; i < m; ++i) r[i] = p[0] * f0(i) + p[1] * f1(i) + p[2] - y[static_cast<std::size_t>(i)];
            return true;
        }
        bool Jacobian(std::span<const double>, std::span<const double>, std::span<double> j) override {
            for (int i = 0; i < m; ++i) {
                j[static_cast<std::size_t>(3 * i)] = f0(i);
                j[static_cast<std::size_t>(3 * i + 1)] = f1(i);
                j[static_cast<std::size_t>(3 * i + 2)] = 1.0;
            }
            return true;
        }
    };
    struct Case {
        double truth0, start0, expected0;
    };
    for (const Case c : {Case{-1.0, 0.5, 0.0}, Case{-1.0, 0.0, 0.0}, Case{1.0, 0.0, 1.0}}) {
        SCOPED_TRACE(c.truth0);
        SCOPED_TRACE(c.start0);
        Line model;
        model.f0 = column0;
        model.f1 = column1;
        for (int i = 0; i < m; ++i)
            model.y.push_back(c.truth0 * column0(i) + 2.0 * column1(i) + 0.5 + 0.01 * std::sin(7.0 * i));
        // The least squares of the free variables with p0 held at expected0.
        double s11 = 0, s12 = 0, s22 = m, b1 = 0, b2 = 0;
        for (int i = 0; i < m; ++i) {
            const double y = model.y[static_cast<std::size_t>(i)] - c.expected0 * column0(i);
            s11 += column1(i) * column1(i);
            s12 += column1(i);
            b1 += column1(i) * y;
            b2 += y;
        }
        const double det = s11 * s22 - s12 * s12;
        const double p1 = (b1 * s22 - b2 * s12) / det, p2 = (s11 * b2 - s12 * b1) / det;

        std::vector<double> p = {c.start0, 1.0, 0.0};
        const double inf = std::numeric_limits<double>::infinity();
        const std::vector<double> lower = {0.0, -inf, -inf}, upper(3, inf);
        MinimiserHooks hooks;
        LeastSquaresOptions options;
        options.MaxIterations = 200;
        const LeastSquaresOutcome o = MinimiseLeastSquares(model, m, p, lower, upper, options, hooks);
        EXPECT_EQ(o.Status, kFitConverged) << o.Message;
        if (c.expected0 == 0.0) {
            EXPECT_EQ(p[0], 0.0);
            EXPECT_NEAR(p[1], p1, 1e-6);
            EXPECT_NEAR(p[2], p2, 1e-6);
        } else {
            // Free of its bound: the unconstrained truth, to the noise.
            EXPECT_NEAR(p[0], c.expected0, 0.5);
            EXPECT_GT(p[0], 0.0);
        }
    }
}

// A double well in p0 within [0, 1]: a shallow minimum on the low limit
// (the sum of squares 0.0064, its gradient pushing out of the box) and the
// minimum 0 at p0 = 0.8; p1 follows p0. A start below the hump at 0.35 ends
// on the limit, and a restart from the opposite limit finds the lower
// minimum; a start beyond the hump needs no restart. The restart's steps
// are reported only once they are below the first minimum, an abort there
// keeps the restart's point, and the Jacobian handed back is that of the
// returned point.
TEST(LeastSquares, RestartsFromAHeldValueWhenThatFindsALowerMinimum) {
    struct Well : ResidualModel {
        bool Residuals(std::span<const double> p, std::span<double> r) override {
            r[0] = (p[0] - 0.8) * (p[0] + 0.1);
            r[1] = p[1] - 0.3 + 0.1 * p[0];
            return true;
        }
        bool Jacobian(std::span<const double> p, std::span<const double>, std::span<double> j) override {
            j[0] = 2.0 * p[0] - 0.7;
            j[1] = 0.0;
            j[2] = 0.1;
            j[3] = 1.0;
            return true;
        }
    };
    struct Hooks : MinimiserHooks {
        std::vector<int> iterations;
        std::vector<double> values;
        std::vector<std::string> log;
        void IterationStarted(int iteration, double value) override {
            iterations.push_back(iteration);
            values.push_back(value);
        }
        void Log(const std::string& text) override { log.push_back(text); }
        bool AfterLineMinimisation() override { return abortOnLog && !log.empty(); }
        bool abortOnLog = false;
    };
    struct Case {
        double start0;
        bool restarted, abortOnLog;
    };
    for (const Case c : {Case{0.2, true, false}, Case{0.95, false, false}, Case{0.2, true, true}}) {
        SCOPED_TRACE(c.start0);
        SCOPED_TRACE(c.abortOnLog);
        Well model;
        Hooks hooks;
        hooks.abortOnLog = c.abortOnLog;
        std::vector<double> p = {c.start0, 0.0};
        const double inf = std::numeric_limits<double>::infinity();
        const std::vector<double> lower = {0.0, -inf}, upper = {1.0, inf};
        LeastSquaresOptions options;
        options.MaxIterations = 200;
        std::vector<double> jacobian;
        const LeastSquaresOutcome o = MinimiseLeastSquares(model, 2, p, lower, upper, options, hooks, &jacobian);
        if (c.abortOnLog) {
            // Stopped at the restart's first step below the first minimum.
            EXPECT_EQ(o.Status, kFitAborted);
            EXPECT_GT(p[0], 0.35);
            EXPECT_LT(o.SumOfSquares, 0.0064);
        } else {
            EXPECT_EQ(o.Status, kFitConverged) << o.Message;
            EXPECT_NEAR(p[0], 0.8, 1e-4);
            EXPECT_NEAR(p[1], 0.22, 1e-4);
            EXPECT_LT(o.SumOfSquares, 1e-8);
        }
        EXPECT_EQ(hooks.log, c.restarted ? std::vector<std::string>{"Restart with variable 1 off its low limit: lower minimum"}
                                         : std::vector<std::string>{});
        // Iterations 0 .. o.Iterations, each lower than the one before.
        ASSERT_EQ(hooks.iterations.size(), static_cast<std::size_t>(o.Iterations) + 1);
        for (std::size_t i = 0; i < hooks.iterations.size(); ++i) EXPECT_EQ(hooks.iterations[i], static_cast<int>(i));
        for (std::size_t i = 1; i < hooks.values.size(); ++i) EXPECT_LT(hooks.values[i], hooks.values[i - 1]) << i;
        EXPECT_NEAR(hooks.values.back() * 2, o.SumOfSquares, 1e-12);
        std::vector<double> r(2), expected(4);
        model.Residuals(p, r);
        model.Jacobian(p, r, expected);
        EXPECT_NEAR(o.SumOfSquares, r[0] * r[0] + r[1] * r[1], 1e-12);
        ASSERT_EQ(jacobian.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_DOUBLE_EQ(jacobian[i], expected[i]) << i;
    }
}

TEST(LeastSquares, CovarianceOfAStraightLine) {
    // y = a + b x with unit weights: the textbook covariance of a and b.
    const double xs[] = {0, 1, 2, 3, 4};
    std::vector<double> j;
    for (double x : xs) {
        j.push_back(1.0);
        j.push_back(x);
    }
    std::vector<double> c;
    ASSERT_TRUE(CovarianceFromJacobian(j, 5, 2, 3.0, c));
    const double s2 = 3.0 / 3.0, sxx = 30, sx = 10, n = 5, d = n * sxx - sx * sx;
    EXPECT_NEAR(c[0], s2 * sxx / d, 1e-12);
    EXPECT_NEAR(c[3], s2 * n / d, 1e-12);
    EXPECT_NEAR(c[1], -s2 * sx / d, 1e-12);
    EXPECT_NEAR(CorrelationFromCovariance(c, 2)[1], -sx / std::sqrt(sxx * n), 1e-12);

    // A column that repeats another: no covariance.
    std::vector<double> twice = {1, 1, 1, 1, 1, 1};
    EXPECT_FALSE(CovarianceFromJacobian(twice, 3, 2, 1.0, c));
    EXPECT_TRUE(c.empty());
}

// J^T J and J^T r summed over pieces of rows, more than one piece holds,
// equal the sums over the whole Jacobian.
TEST(LeastSquares, NormalEquationsOfPiecesOfRowsAreThoseOfTheWhole) {
    constexpr int m = 700, n = 3;
    std::vector<double> j, r;
    for (int i = 0; i < m; ++i) {
        j.insert(j.end(), {1.0, i / (m - 1.0), std::sin(0.1 * i)});
        r.push_back(std::cos(0.3 * i));
    }
    NormalEquationsSum sum(n);
    sum.Add(j.data(), r.data(), 300);
    sum.Add(j.data() + 300 * n, r.data() + 300, m - 300);
    std::vector<double> normal(n * n), gradient(n);
    sum.Finish(normal, gradient);
    const std::vector<double> whole = NormalMatrix(j, m, n);
    for (int a = 0; a < n; ++a) {
        double g = 0;
        for (int i = 0; i < m; ++i) g += j[static_cast<std::size_t>(i * n + a)] * r[static_cast<std::size_t>(i)];
        EXPECT_NEAR(gradient[static_cast<std::size_t>(a)], g, 1e-10 * m);
        for (int b = 0; b < n; ++b) {
            double e = 0;
            for (int i = 0; i < m; ++i) e += j[static_cast<std::size_t>(i * n + a)] * j[static_cast<std::size_t>(i * n + b)];
            EXPECT_NEAR(normal[static_cast<std::size_t>(a * n + b)], e, 1e-10 * m) << a << " " << b;
            EXPECT_NEAR(whole[static_cast<std::size_t>(a * n + b)], e, 1e-10 * m) << a << " " << b;
        }
    }
}

// Every registered kind that claims analytic derivatives agrees with the
// difference quotients of its own values.
TEST(KindDerivatives, AnalyticDerivativesMatchDifferencesForEveryKind) {
    SyntheticSpectrum synthetic = TwoGauss();
    int checked = 0;
    RegisterKinds();
    for (KindList* registry : {&BackgroundKinds(), &PeakKinds()}) {
        // Names first: every spectrum made below registers the kinds anew.
        std::vector<std::string> subtypes;
        for (const Component1Dim* prototype : Prototypes(*registry))
            subtypes.push_back(prototype->KindName.substr(prototype->KindName.rfind('|') + 1));
        // Each kind as added, and the Voigt kinds with the other meaning of
        // their intensity (height against area).
        for (const std::string& subtype : subtypes)
        for (const bool otherIntensity : {false, true}) {
            SCOPED_TRACE(subtype + (otherIntensity ? " (other intensity)" : ""));
            FitUi ui;
            ResetSettings();
            auto s = test::MakeSpectrum(synthetic);
            s->MinCountStep = 1e-9f;  // the walk covers every channel
            Component1Dim* c = test::AddComponent(*s, *registry, subtype, 70, 130, ui);
            ASSERT_NE(c, nullptr);
            if (!HasAnalyticDerivatives(*c)) continue;
            if (otherIntensity) {
                if (subtype.rfind("Voigt-", 0) != 0) continue;
                c->Terms ^= PeakTermHeight;
            }
            ++checked;
            c->SetModified(true);
            c->Compute();
            ValueDerivatives d;
            ASSERT_TRUE(AnalyticDerivatives(*c, d));
            // A window of channels: the same numbers on the channels it shares.
            ValueDerivatives window;
            const int from = (d.First + d.Last) / 2 - 7, to = from + 20;
            ASSERT_TRUE(AnalyticDerivatives(*c, window, from, to));
            EXPECT_EQ(window.First, std::max(d.First, from));
            EXPECT_EQ(window.Last, std::min(d.Last, to));
            for (int i = 0; i < c->Count(); ++i)
                for (int ch = window.First; ch <= window.Last; ++ch)
                    EXPECT_EQ(window.Columns[static_cast<std::size_t>(i)][static_cast<std::size_t>(ch - window.First)],
                              d.Columns[static_cast<std::size_t>(i)][static_cast<std::size_t>(ch - d.First)]);
            for (int i = 0; i < c->Count(); ++i) {
                SCOPED_TRACE((*c)[i].Name);
                Parameter& p = (*c)[i];
                const double v = p.Value;
                const double span = p.HighLimit - p.LowLimit;
                const double h = 1e-4 * (span > 0 ? span : std::max(std::fabs(v), 1.0));
                auto values = [&](double x) {
                    p.Value = x;
                    c->SetModified(true);
                    c->Compute();
                    std::vector<double> out(static_cast<std::size_t>(s->PointCount));
                    for (int ch = 0; ch < s->PointCount; ++ch) out[static_cast<std::size_t>(ch)] = c->GetValue(ch);
                    return out;
                };
                const auto up = values(v + h), down = values(v - h);
                values(v);
                // Values are single precision: a difference of one unit in
                // the last place of the highest value is noise.
                double largest = 0, highest = 0;
                for (int ch = 0; ch < s->PointCount; ++ch) highest = std::max(highest, std::fabs(up[static_cast<std::size_t>(ch)]));
                const double noise = 2 * highest * 1.2e-7 / h;
                for (int ch = 0; ch < s->PointCount; ++ch)
                    largest = std::max(largest, std::fabs(up[static_cast<std::size_t>(ch)] - down[static_cast<std::size_t>(ch)]) / (2 * h));
                for (int ch = 0; ch < s->PointCount; ++ch) {
                    const double numeric = (up[static_cast<std::size_t>(ch)] - down[static_cast<std::size_t>(ch)]) / (2 * h);
                    const double analytic = ch >= d.First && ch <= d.Last
                                                ? d.Columns[static_cast<std::size_t>(i)][static_cast<std::size_t>(ch - d.First)]
                                                : 0.0;
                    ASSERT_NEAR(analytic, numeric, 2e-3 * largest + noise) << "channel " << ch;
                }
            }
        }
    }
    EXPECT_GE(checked, 10);  // Polynom, Gauss, Lorentz, pVoigt, Voigt-2, -4, -6 (twice each)
}

}  // namespace
}  // namespace kiv
