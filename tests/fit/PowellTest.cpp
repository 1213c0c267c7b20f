/*
 * Runs the Powell minimiser on small objectives with known minima, then checks its line-search
 * helpers directly. The multi-dimensional tests go through a local wrapper that supplies one scale
 * for all variables and gathers the final point, value, iteration and status into an Outcome. A
 * Recorder passed as the hooks captures the events reported along the way, so a test can compare
 * where the run ended with how it got there. Status and log are checked separately because they
 * can disagree, as when a code set before the call is kept. The last tests call the bracketing,
 * Brent and value-clamping functions on their own.
 */
#include "fit/Powell.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kiv {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

// Records what the iteration tells its caller; can ask for an abort after a
// given number of line minimisations.
struct Recorder : MinimiserHooks {
    std::vector<int> iterations;
    std::vector<double> values;
    std::vector<int> directions;
    std::vector<std::string> log;
    // Negative means no abort is requested. Otherwise the hook returns true from that line
    // minimisation onwards, so with 2 the first call returns false and the second true.
    int abortAfterLines = -1;
    int linesDone = 0;

    void IterationStarted(int iteration, double value) override {
        iterations.push_back(iteration);
        values.push_back(value);
    }
    void BeforeLineMinimisation(int direction) override { directions.push_back(direction); }
    bool AfterLineMinimisation() override {
        ++linesDone;
        return abortAfterLines >= 0 && linesDone >= abortAfterLines;
    }
    void Log(const std::string& text) override { log.push_back(text); }
};

struct Outcome {
    std::vector<double> p;
    double value = 0;
    // Starts at -1 because 0 is a real result, the index of the first iteration; a run that never
    // wrote it would otherwise pass the tests expecting 0.
    int iteration = -1;
    int status = 0;
    int evaluations = 0;
};

Outcome Minimise(std::vector<double> start, const Objective& f, double scale, int maximum,
             Recorder& hooks, int presetStatus = 0) {
    Outcome run;
    run.p = std::move(start);
    run.status = presetStatus;
    // Sized from run.p, since start has already been moved from.
    std::vector<double> scales(run.p.size(), scale);
    Objective counted = [&](std::span<const double> x) {
        ++run.evaluations;
        return f(x);
    };
    // The qualifier selects the library function; this wrapper has the same name inside the
    // unnamed namespace. Point, iteration and status are passed from run itself, so the preset
    // status goes in and the final one comes out.
    run.value = kiv::Minimise(run.p, 1e-4, scales, maximum, run.iteration, run.status, counted,
                              hooks);
    return run;
}

double Quadratic(std::span<const double> x) {
    // Correlated bowl with its minimum 2 at (1, -2, 3).
    double a = x[0] - 1, b = x[1] + 2, c = x[2] - 3;
    return 2 + a * a + 2 * b * b + 3 * c * c + a * b + 0.5 * b * c;
}

double Rosenbrock(std::span<const double> x) {
    double a = 1 - x[0], b = x[1] - x[0] * x[0];
    return a * a + 100 * b * b;
}

TEST(Powell, FindsMinimumOfCorrelatedQuadratic) {
    Recorder hooks;
    Outcome run = Minimise({0, 0, 0}, Quadratic, 1e-5, 100, hooks);
    EXPECT_NEAR(run.p[0], 1, 1e-2);
    EXPECT_NEAR(run.p[1], -2, 1e-2);
    EXPECT_NEAR(run.p[2], 3, 1e-2);
    EXPECT_NEAR(run.value, 2, 1e-4);
    EXPECT_TRUE(run.status == kFitConverged || run.status == kFitNoDecrease) << run.status;
    // One start hook per iteration, counted from 0, values never rising.
    ASSERT_EQ(static_cast<int>(hooks.iterations.size()), run.iteration + 1);
    for (std::size_t i = 0; i < hooks.iterations.size(); ++i) {
        EXPECT_EQ(hooks.iterations[i], static_cast<int>(i));
        if (i > 0) {
            EXPECT_LE(hooks.values[i], hooks.values[i - 1]);
        }
    }
    // Directions are numbered from 1, so 3 shows that the last of the three variables was searched
    // too.
    EXPECT_THAT(hooks.directions, Contains(3));
}

TEST(Powell, FollowsTheRosenbrockValley) {
    Recorder hooks;
    Outcome run = Minimise({-1.2, 1.0}, Rosenbrock, 1e-7, 1000, hooks);
    EXPECT_NEAR(run.p[0], 1, 2e-2);
    // Along the valley x[1] = x[0]², so near 1 an error in x[0] appears doubled in x[1]; the
    // tolerance is doubled to match.
    EXPECT_NEAR(run.p[1], 1, 4e-2);
    EXPECT_LT(run.value, 1e-3);
}

TEST(Powell, OneVariableUsesTheSingleDirection) {
    Recorder hooks;
    Outcome run = Minimise({0}, [](std::span<const double> x) { return (x[0] - 3) * (x[0] - 3) + 1; },
                       1e-6, 10, hooks);
    EXPECT_NEAR(run.p[0], 3, 1e-3);
    EXPECT_NEAR(run.value, 1, 1e-5);
    for (int d : hooks.directions) EXPECT_EQ(d, 1);
    // With one variable, each iteration performs exactly one line minimisation.
    EXPECT_EQ(hooks.directions.size(), hooks.iterations.size());
}

// Which rule ends the iteration, and after how many iterations.
struct StopCase {
    const char* name;
    double scale;
    int maximum;
    // Status held before the call; a nonzero code here must survive whatever rule ends the run.
    int presetStatus;
    bool flat;          // constant objective
    int expectedStatus;
    const char* expectedLog;
    int expectedIteration;
};

class PowellStop : public ::testing::TestWithParam<StopCase> {};

TEST_P(PowellStop, EndsWithTheFirstRuleMet) {
    const StopCase& c = GetParam();
    Recorder hooks;
    Objective f = [&](std::span<const double> x) {
        // Must be 5.0, not 5: the lambda's return type is deduced, and both returns have to agree
        // on double.
        if (c.flat) return 5.0;
        return (x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2) * 4 + 1;
    };
    Outcome run = Minimise({0, 0}, f, c.scale, c.maximum, hooks, c.presetStatus);
    EXPECT_EQ(run.status, c.expectedStatus);
    EXPECT_EQ(run.iteration, c.expectedIteration);
    // Matches the whole log, so a second rule reporting its own end would fail the case.
    EXPECT_THAT(hooks.log, ElementsAre(c.expectedLog));
}

// From (0, 0) the bowl's minimum lies at (1, 2), moves of 1 and 2. A scale of 10 covers both,
// while 0.0 covers neither, which leaves the decision to another rule. The case name becomes part
// of the test name, so it must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PowellStop,
    ::testing::Values(
        // Nothing moved by more than its scale: converged even though the
        // objective fell a lot.
        StopCase{"ConvergedInFirstIteration", 10.0, 30, 0, false, kFitConverged, "Converged", 0},
        // A maximum of 0 runs exactly one iteration.
        StopCase{"MaximumZero", 0.0, 0, 0, false, kFitItersOver, "Iters over", 0},
        StopCase{"MaximumZeroButConverged", 10.0, 0, 0, false, kFitConverged, "Converged", 0},
        StopCase{"NoDecreaseOnFlatObjective", 0.0, 30, 0, true, kFitNoDecrease, "No decrease", 0},
        // An earlier code is kept.
        StopCase{"FirstCodeWins", 10.0, 30, kFitAborted, false, kFitAborted, "Converged", 0}),
    [](const ::testing::TestParamInfo<StopCase>& param) { return std::string(param.param.name); });

TEST(Powell, AbortEndsAfterTheCurrentLineMinimisation) {
    Recorder hooks;
    hooks.abortAfterLines = 2;
    Outcome run = Minimise({0, 0, 0}, Quadratic, 1e-9, 100, hooks);
    EXPECT_EQ(run.status, kFitAborted);
    EXPECT_THAT(hooks.log, ElementsAre("Aborted"));
    EXPECT_THAT(hooks.directions, ElementsAre(1, 2));
    EXPECT_EQ(run.iteration, 0);
    // The point reached so far is kept and matches the value returned.
    EXPECT_NEAR(Quadratic(run.p), run.value, 1e-5 * run.value);
    EXPECT_LT(run.value, Quadratic(std::vector<double>{0, 0, 0}));
}

TEST(Powell, LogsOnceWhenPassingIteration200) {
    // The minimum jumps between -100 and 100 and its floor keeps sinking, so
    // neither "Converged" nor "No decrease" ends the run before the maximum.
    struct Moving : Recorder {
        int current = 0;
        void IterationStarted(int iteration, double value) override {
            current = iteration + 1;
            Recorder::IterationStarted(iteration, value);
        }
    } hooks;
    Objective f = [&](std::span<const double> x) {
        double d = x[0] - (hooks.current % 2 ? 100 : -100);
        return d * d + 1000.0 / (hooks.current + 1);
    };
    Outcome run = Minimise({-100}, f, 1e-6, 205, hooks);
    EXPECT_EQ(run.status, kFitItersOver);
    // The maximum is the last index allowed, so 205 means 206 iterations, just as 0 means one.
    EXPECT_EQ(run.iteration, 205);
    EXPECT_THAT(hooks.log, ElementsAre("powell exceeding maximum iterations.", "Iters over"));
}

TEST(Powell, NonFiniteObjectiveCountsAsUphill) {
    // Beyond 2 the model cannot be evaluated; the search must stay finite and
    // still find the minimum at 1.5.
    Recorder hooks;
    Objective f = [](std::span<const double> x) {
        if (x[0] > 2) return std::numeric_limits<double>::quiet_NaN();
        if (x[0] < -1) return std::numeric_limits<double>::infinity();
        return (x[0] - 1.5) * (x[0] - 1.5) + (x[1] - 4) * (x[1] - 4);
    };
    Outcome run = Minimise({0, 0}, f, 1e-6, 50, hooks);
    EXPECT_TRUE(std::isfinite(run.p[0]) && std::isfinite(run.p[1]));
    EXPECT_NEAR(run.p[0], 1.5, 1e-2);
    EXPECT_NEAR(run.p[1], 4, 1e-2);
    EXPECT_NE(run.status, kFitNumericalError);
}

TEST(Powell, GivingUpOnTheLineKeepsTheBestPointAndGoesOn) {
    // Downhill without end: the bracket runs out of numbers and Brent cannot
    // settle in it.
    Recorder hooks;
    Outcome run = Minimise(
        {0, 0},
        [](std::span<const double> x) { return -std::log1p(std::fabs(x[0])) + x[1] * x[1]; },
        1e-6, 30, hooks);
    EXPECT_EQ(run.status, kFitNumericalError);
    EXPECT_THAT(hooks.log, ElementsAre("Too many iterations in brent"));
    EXPECT_TRUE(std::isfinite(run.p[0]) && std::isfinite(run.p[1]));
    // The objective is symmetric in x[0] and starts at 0, so a positive result shows the search
    // moved, and the value check below shows it did not end worse than the start.
    EXPECT_GT(run.p[0], 0);
    EXPECT_LE(run.value, 0);
}

TEST(Powell, SanitisedValuesStayRepresentable) {
    EXPECT_EQ(SanitiseObjective(std::numeric_limits<double>::quiet_NaN()), kHugeObjective);
    EXPECT_EQ(SanitiseObjective(std::numeric_limits<double>::infinity()), kHugeObjective);
    // Negative infinity is mapped to the huge value too; left alone, it would beat every real
    // minimum.
    EXPECT_EQ(SanitiseObjective(-std::numeric_limits<double>::infinity()), kHugeObjective);
    // Finite as a double but far beyond the float range of about 3.4e38.
    EXPECT_EQ(SanitiseObjective(1e200), kHugeObjective);
    EXPECT_EQ(SanitiseObjective(2.5), 2.5f);
}

TEST(LineSearch, BracketEnclosesTheMinimum) {
    struct Case {
        float a, b, minimum;
    };
    // The cases cover a minimum ahead of b, behind a, between the two, and far away with the
    // points given in descending order. For {2, 1, 1000}, f(2) = 996004 is below f(1) = 998001, so
    // the search has to turn round and go upwards.
    for (Case c : {Case{0, 1, 7.5f}, Case{0, 1, -3}, Case{0, 1, 0.4f}, Case{2, 1, 1000}}) {
        LineFunction f = [&](float x) { return (x - c.minimum) * (x - c.minimum); };
        BracketResult r = Bracket(c.a, c.b, f);
        EXPECT_LE(r.fb, r.fa) << c.minimum;
        EXPECT_LE(r.fb, r.fc) << c.minimum;
        // The bracket may run in either direction, so a and c are ordered before comparing.
        EXPECT_LE(std::min(r.a, r.c), c.minimum);
        EXPECT_GE(std::max(r.a, r.c), c.minimum);
    }
}

TEST(LineSearch, BrentReachesRequestedPrecisionOrReportsTheLimit) {
    // The absolute value puts a kink at the minimum, where a fitted parabola is a poor guide.
    LineFunction f = [](float x) { return std::fabs(x - 0.3f) + 2 * (x - 0.3f) * (x - 0.3f); };
    BrentResult found = Brent(-1, 0, 2, f, 2e-4f);
    EXPECT_TRUE(found.ok);
    // The requested precision is relative to x: 2 * 2e-4 * 0.3 allows 1.2e-4, plus a small
    // absolute margin.
    EXPECT_NEAR(found.x, 0.3, 2 * 2e-4 * 0.3 + 1e-6);

    // The last argument caps the iterations; 3 is too few for this precision.
    BrentResult cut = Brent(-1, 0, 2, f, 2e-4f, 3);
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.value, f(cut.x));  // the best point seen is still reported
}

}  // namespace
}  // namespace kiv
