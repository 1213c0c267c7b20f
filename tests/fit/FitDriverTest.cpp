#include "fit/FitDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FitTestSupport.h"
#include "components/ComponentTree.h"
#include "fit/FitDoubts.h"
#include "format/FormatNumber.h"
#include "menus/CommandFrame.h"
#include "settings/EvaluationSettings.h"

namespace kiv {
namespace {

using test::FitUi;

class NoFrame : public CommandFrame {
public:
    const MenuBar& Menus() const override { return bar; }
    bool HandleCommand(int) override { return false; }
    MenuBar bar;
};

SyntheticSpectrum OneGauss() {
    SyntheticSpectrum s;
    s.Seed = 21;
    s.Channels = 200;
    s.FirstEnergy = 100;
    s.EnergyStep = 0.1;
    s.Peaks.push_back({SyntheticShape::Gauss, 110.3, 5000, 2.0, 0});
    Synthesise(s);
    return s;
}

// A one-peak model whose Gauss starts from the program's own estimate.
struct Model {
    FitUi ui;
    std::unique_ptr<Spectrum1Dim> spectrum;
    Component1Dim* peak = nullptr;

    Model() {
        ResetSettings();
        // These cases check Powell's iteration, stopping and estimate.
        Settings().FitMethod = FitMethodPowell;
        spectrum = test::MakeSpectrum(OneGauss());
        // Markers at the window edges: the peak places them itself.
        peak = test::AddComponent(*spectrum, PeakKinds(), "Gauss", 0, 199, ui);
        ui.log.clear();
    }
    std::vector<float> Steps() const {
        std::vector<float> steps;
        for (int i = 0; i < peak->Count(); ++i) steps.push_back((*peak)[i].Step);
        return steps;
    }
    // The uncertainties the last fit left with the dataset (0 for those it
    // did not estimate, none without a fit).
    std::vector<double> Uncertainties() const {
        std::vector<double> u;
        if (const auto& fit = spectrum->CurrentComponents()[0]->LastFit)
            for (const FitOutcome::Variable& v : fit->Variables) u.push_back(v.Uncertainty);
        return u;
    }
    const FitOutcome* LastFit() const { return spectrum->CurrentComponents()[0]->LastFit.get(); }
    std::vector<double> Values() const {
        std::vector<double> v;
        for (int i = 0; i < peak->Count(); ++i) v.push_back((*peak)[i].Value);
        return v;
    }
    int IterLines() const {
        int n = 0;
        for (const auto& l : ui.log) n += l.rfind("Iter#", 0) == 0;
        return n;
    }
    // The envelope is the peak's values and the root's chi-square belongs
    // to the parameters as they stand.
    void ExpectModelConsistent(double chiSquare) {
        for (int c = 0; c < spectrum->PointCount; ++c)
            ASSERT_NEAR(spectrum->GetEnvelope(c), peak->GetValue(c), 1e-2) << c;
        ComponentBase& root = *spectrum->CurrentComponents()[0];
        EXPECT_DOUBLE_EQ(root.GetChiSquare(), chiSquare);
        EXPECT_DOUBLE_EQ(root.ComputeChiSquare(), chiSquare);
    }
};

TEST(FitDriver, FitsFromTheEstimateAndLeavesEverythingAtTheBestPoint) {
    Model m;
    ASSERT_NE(m.peak, nullptr);
    ASSERT_EQ(m.peak->Count(), 3);
    std::vector<float> before = m.Steps();
    NoFrame view;

    FitResult r = RunFit(*m.spectrum, m.ui, &view);

    EXPECT_TRUE(r.Status == kFitConverged || r.Status == kFitNoDecrease) << r.Status;
    ASSERT_NE(m.LastFit(), nullptr);
    EXPECT_EQ(m.LastFit()->Status, r.Status);
    EXPECT_EQ(m.LastFit()->Iterations, r.Iterations);
    EXPECT_EQ(r.FreeParameters, 3);
    EXPECT_EQ(r.Points, 200);
    EXPECT_NEAR((*m.peak)[0].Value, 110.3, 0.02);
    EXPECT_NEAR((*m.peak)[1].Value, 5000, 150);
    EXPECT_NEAR((*m.peak)[2].Value, 2.0, 0.03);
    EXPECT_GT(r.ChiSquare, 0.5);
    EXPECT_LT(r.ChiSquare, 1.6);
    m.ExpectModelConsistent(r.ChiSquare);

    // The steps stay steps; the uncertainties are the fit's, from the
    // covariance at the best point: small against the values, positive.
    EXPECT_EQ(m.Steps(), before);
    std::vector<double> u = m.Uncertainties();
    ASSERT_EQ(u.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_GT(u[i], 0) << i;
    EXPECT_LT(u[0], 0.05);
    EXPECT_LT(u[1], 150);
    EXPECT_TRUE(m.LastFit()->HasCovariance());

    // The setting stays what it was; one "Iter#" line (and its value line)
    // per iteration, then the reason for stopping.
    EXPECT_EQ(Settings().MaxIterations, 30);
    EXPECT_EQ(m.IterLines(), r.Iterations + 1);
    ASSERT_GE(m.ui.log.size(), 3u);
    EXPECT_EQ(m.ui.log[0].rfind("Iter#0 @", 0), 0u);
    EXPECT_EQ(m.ui.log[1], FormatNumber(m.ui.history[0], 3, 10, false));
    EXPECT_TRUE(m.ui.Has(r.Status == kFitConverged ? "Converged" : "No decrease"));
    EXPECT_EQ(m.ui.unterminated, 0);

    EXPECT_EQ(m.ui.begins, 1);
    EXPECT_EQ(m.ui.ends, 1);
    EXPECT_EQ(m.ui.titles, (std::vector<std::string>{"Optimizing parameters"}));
    EXPECT_EQ(m.ui.last.ParameterRange, 3);
    EXPECT_EQ(m.ui.last.ComponentRange, 2);
    EXPECT_EQ(m.ui.last.IterationRange, 30);
    // Display frequency 1: the view is redrawn every iteration and at the end.
    EXPECT_EQ(m.ui.redraws, r.Iterations + 2);
}

TEST(FitDriver, NothingToFitChangesNothing) {
    struct Case {
        const char* name;
        bool allFixed;
        int mode;
    };
    for (Case c : {Case{"all fixed", true, 0}, Case{"dataset mode", false, 1}}) {
        Model m;
        if (c.allFixed)
            for (int i = 0; i < m.peak->Count(); ++i) (*m.peak)[i].Flags |= FixedValue;
        Settings().EvaluationMode = c.mode;
        std::vector<double> values = m.Values();
        std::vector<float> steps = m.Steps();

        FitResult r = RunFit(*m.spectrum, m.ui);

        EXPECT_TRUE(r.NothingToFit) << c.name;
        EXPECT_EQ(m.ui.log, std::vector<std::string>{"Nothing to fit"}) << c.name;
        EXPECT_EQ(m.ui.unterminated, 0) << c.name;
        EXPECT_EQ(m.Values(), values) << c.name;
        EXPECT_EQ(m.Steps(), steps) << c.name;
        EXPECT_EQ(Settings().MaxIterations, 30) << c.name;
        EXPECT_EQ(m.LastFit(), nullptr) << c.name;
        EXPECT_EQ(m.ui.ends, 1) << c.name;
    }
}

TEST(FitDriver, MaximumZeroRunsOneIteration) {
    Model m;
    Settings().MaxIterations = 0;
    FitResult r = RunFit(*m.spectrum, m.ui);
    EXPECT_EQ(r.Status, kFitItersOver);
    EXPECT_EQ(m.IterLines(), 1);
    EXPECT_TRUE(m.ui.Has("Iters over"));
    EXPECT_EQ(Settings().MaxIterations, 0);
    ASSERT_NE(m.LastFit(), nullptr);
    EXPECT_EQ(m.LastFit()->Status, kFitItersOver);
    EXPECT_TRUE(m.ui.Has("Doubtful: the fit stopped at its iteration cap (0) before converging"));
    m.ExpectModelConsistent(r.ChiSquare);
}

TEST(FitDriver, AbortDuringMinimisationStillEstimates) {
    Model m;
    m.ui.abortOnPump = {1};  // right after the first line minimisation
    FitResult r = RunFit(*m.spectrum, m.ui);
    EXPECT_EQ(r.Status, kFitAborted);
    EXPECT_TRUE(m.ui.Has("Aborted"));
    EXPECT_FALSE(m.ui.Has("Uncert. skip"));
    std::vector<double> u = m.Uncertainties();
    ASSERT_EQ(u.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_GT(u[i], 0) << i;
    m.ExpectModelConsistent(r.ChiSquare);
}

TEST(FitDriver, AbortDuringTheScanLeavesTheRemainingUnestimated) {
    // A first run tells how often the minimisation pumps events and how it
    // ends; that first status is kept when the estimate is cut short. The
    // scan of the chi-square rise runs where the user chose it.
    int minimisationPumps = 0, minimisationStatus = 0;
    {
        Model m;
        Settings().UncertaintiesByScan = true;
        minimisationStatus = RunFit(*m.spectrum, m.ui).Status;
        minimisationPumps = m.ui.pumps - 3;
    }
    struct Case {
        std::vector<int> abortOnPump;
        int status;
        int estimated;  // parameters that got an uncertainty
    };
    for (const Case& c : {Case{{minimisationPumps + 2}, minimisationStatus, 1},
                          Case{{1, 2}, kFitAborted, 0}}) {
        Model m;
        Settings().UncertaintiesByScan = true;
        m.ui.abortOnPump = c.abortOnPump;
        FitResult r = RunFit(*m.spectrum, m.ui);
        EXPECT_EQ(r.Status, c.status);
        EXPECT_TRUE(m.ui.Has("Uncert. skip"));
        std::vector<double> u = m.Uncertainties();
        ASSERT_EQ(u.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            if (i < c.estimated)
                EXPECT_GT(u[i], 0) << i;
            else
                EXPECT_EQ(u[i], 0) << i;
        }
        m.ExpectModelConsistent(r.ChiSquare);
    }
}

// A width the data want beyond its limit ends on it, with either method;
// the result says so and the Log names the parameter.
TEST(FitDriver, AValueEndingOnItsLimitIsFlagged) {
    for (int method : {FitMethodPowell, FitMethodLevenbergMarquardt}) {
        Model m;
        Settings().FitMethod = method;
        (*m.peak)[2].HighLimit = 1.5f;  // the true FWHM is 2
        RemoveFromEnvelope(*m.peak);
        (*m.peak)[2].SetValue(1.4);
        m.peak->SetModified(true);
        AddToEnvelope(*m.peak);
        RunFit(*m.spectrum, m.ui);
        ASSERT_NE(m.LastFit(), nullptr);
        const FitOutcome& fit = *m.LastFit();
        const int width = fit.Find(m.peak->WindowNumber, 2), energy = fit.Find(m.peak->WindowNumber, 0);
        EXPECT_TRUE(fit.Variables[static_cast<std::size_t>(width)].AtLimit) << method;
        EXPECT_FALSE(fit.Variables[static_cast<std::size_t>(energy)].AtLimit) << method;
        std::vector<std::string> flags;
        for (const FitDoubt& d : FitDoubts(fit)) flags.push_back(d.Flag);
        EXPECT_NE(std::find(flags.begin(), flags.end(), "at_limit:Width"), flags.end()) << method;
        EXPECT_TRUE(m.ui.Has("Doubtful: " + m.peak->Label + ": Width ended on its limit")) << method;
    }
}

TEST(FitDriver, DisplayFrequencyZeroRedrawsOnlyAtTheEnd) {
    Model m;
    Settings().DisplayFrequency = 0;
    NoFrame view;
    RunFit(*m.spectrum, m.ui, &view);
    EXPECT_EQ(m.ui.redraws, 1);
}

TEST(FitDriver, UncertaintyThreshold) {
    EXPECT_DOUBLE_EQ(UncertaintyThreshold(2.0, 10, 3), 2.0 + 2.0 / 7);
    EXPECT_DOUBLE_EQ(UncertaintyThreshold(2.0, 3, 3), 4.0);
    EXPECT_DOUBLE_EQ(UncertaintyThreshold(2.0, 0, 3), 4.0);
}

TEST(FitDriver, UsedChannelsSkipExcludedRanges) {
    Model m;
    m.spectrum->CurrentExclusions() = {{0, 9}, {50, 59}, {55, 70}};
    EXPECT_EQ(CountUsedChannels(*m.spectrum), 200 - 10 - 21);
    // Matches what the chi-square itself walks.
    FitResult r = RunFit(*m.spectrum, m.ui);
    EXPECT_EQ(r.Points, 169);
}

TEST(FitDriver, IterationLineFormat) {
    using namespace std::chrono;
    system_clock::time_point t{};  // the epoch; local time depends on the zone
    std::string line = IterationLogLine(7, t, seconds(3725), t);
    EXPECT_EQ(line.rfind("Iter#7 @", 0), 0u);
    EXPECT_NE(line.find(" /01:02:05 AM /"), std::string::npos) << line;
    EXPECT_NE(IterationLogLine(0, t, seconds(5), t).find(" /12:00:05 AM /"), std::string::npos);
}

}  // namespace
}  // namespace kiv
