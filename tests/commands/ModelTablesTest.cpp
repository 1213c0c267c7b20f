/*
 * Builds a small peak model by replaying command lines on a spectrum frame, then checks what is
 * derived from it: parameter and peak tables, printed reports, summary rows, quantification, fit
 * warnings and undo steps. The fixture gives each test its own frame holding a background, a Gauss
 * peak and a Lorentz peak, and tests append further command lines where they need more peaks.
 * Uncertainty tests skip the fit and hang a handmade FitOutcome on component 0, where the tables
 * look for the last fit. Expected numbers are then worked out in the test itself and compared with
 * the text of the cells, so tolerances include the rounding of that text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "../support/FrameFixture.h"
#include "batch/BatchProcessor.h"
#include "commands/model/AdjustCommand.h"
#include "commands/model/ModelTables.h"
#include "commands/quant/QuantCommands.h"
#include "commands/spectrum/Reports.h"
#include "commands/spectrum/ResultFiles.h"
#include "commands/spectrum/SummaryTable.h"
#include "quant/Composition.h"
#include "commands/SpectrumFrameModel.h"
#include "commands/model/UndoHistory.h"
#include "components/ComponentBase.h"
#include "components/kinds/Peak.h"
#include "fit/Powell.h"
#include "menus/CommandIds.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/SpectrumBase.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;
using test::FakeUi;

// Replaying this leaves four components, because index 0 exists before the first New: 1 is the
// Shirley background, 2 the Gauss peak, 3 the Lorentz peak. The tests index the component list by
// these numbers, and added peaks go on from 4, so inserting a component here shifts them all.
const std::vector<std::string> kTwoPeaks = {
    "Component|Change|New|1",
    "Settings|Display|Zoom...|300|275|0|4000",
    "Component|Change|Background|Shirley|0x3|0x0",
    "Component|Change|New|2",
    "Settings|Display|Zoom...|300|275|0|4000",
    "Settings|Display|Marker...|290|280",
    "Component|Change|Peak|Gauss|0x0|0x0",
    "Component|Change|New|3",
    "Settings|Display|Zoom...|300|275|0|4000",
    "Settings|Display|Marker...|286|283",
    "Component|Change|Peak|Lorentz|0x0|0x0",
};

// Puts fields together the way a command line separates them: {"0", "1.5"} becomes "0|1.5", with
// no bar at the end.
std::string Join(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& f : fields) line += (line.empty() ? "" : "|") + f;
    return line;
}

class ModelTablesTest : public test::FrameFixture {
protected:
    // Runs once before the first test of the suite, whereas SetUp opens a new frame for each test.
    static void SetUpTestSuite() { EnterFolder("kiv_tables"); }

    void SetUp() override {
        FrameFixture::SetUp();
        frame = Open();
        // A fatal failure here returns before Run dereferences the frame, and gtest then skips the
        // test body.
        ASSERT_NE(frame, nullptr);
        Run(kTwoPeaks);
    }
    // gtest calls TearDown before it destroys the fixture, so the batch processor hears of the
    // closing while the frame is still alive.
    void TearDown() override { Batch().FrameClosed(frame.get()); }

    using FrameFixture::Run;
    // Declaring a Run here hides the base class's overloads; the using declaration above brings
    // them back, and without it the two-argument call in this body would not compile.
    void Run(std::vector<std::string> lines) { Run(*frame, std::move(lines)); }

    std::unique_ptr<SpectrumFrameModel> frame;
};

// Rows are tied to the model through their component and index fields, not through their place in
// the table, so a change of row order alone does not fail this test.
TEST_F(ModelTablesTest, ParameterTableListsEveryParameterWithUnits) {
    const std::vector<ParameterRow> rows = ParameterTable(frame->Spectrum());
    const ComponentBase& gauss = *frame->Spectrum().CurrentComponents()[2];
    int gaussRows = 0;
    for (const ParameterRow& r : rows) {
        if (r.component != 2) continue;
        ++gaussRows;
        EXPECT_EQ(r.name, gauss[r.index].Name);
        EXPECT_FALSE(r.value.empty());
        EXPECT_FALSE(r.uncertainty.empty());
        EXPECT_NE(r.value.front(), ' ');
    }
    // Also guards the loop above: with no rows for component 2 its checks would pass without
    // having run.
    EXPECT_EQ(gaussRows, gauss.Count());
    struct Case {
        const char* name;
        const char* unit;
    } cases[] = {{"Energy", "eV"}, {"Width", "eV"}};
    for (const Case& k : cases) {
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const ParameterRow& r) { return r.component == 2 && r.name == k.name; });
        // Fatal, because the iterator is dereferenced on the next line.
        ASSERT_NE(it, rows.end()) << k.name;
        EXPECT_EQ(it->unit, k.unit) << k.name;
    }
}

// A table edit runs the Adjust command on the edited component (selected
// for it and left again): it changes that field alone, and is recorded as
// the lines that replay it.
TEST_F(ModelTablesTest, AnEditRunsTheAdjustCommand) {
    // Component 3 is selected so that an edit of component 2 has to move the selection and bring
    // it back. The recording starts after that selection, which therefore is not among the
    // recorded lines.
    Run({"Component|Advance|Select...|3", "Batch|New|edit.lrn"});
    ComponentBase& gauss = *frame->Spectrum().CurrentComponents()[2];
    // A copy, not a reference: the edits below change gauss[0], and the old limit and step are
    // still needed for comparison.
    const Parameter before = gauss[0];
    // Moves the value by about 0.2 and leaves one decimal: 285.04 gives round(2852.4) / 10 =
    // 285.2. The result differs from the old value by at least 0.15, so an edit that did nothing
    // would be noticed.
    const double wanted = std::round(before.Value * 10 + 2) / 10;
    std::vector<std::string> refusals;
    const std::optional<AdjustArgs> args = EditedArgs(gauss, 0, FieldValue, wanted, refusals);
    ASSERT_TRUE(args);
    AdjustComponent(*frame, 2, *args);
    EXPECT_EQ(frame->Current().WindowNumber, 3);
    EXPECT_NEAR(gauss.ParameterValue(0), wanted, 1e-9);
    EXPECT_EQ(gauss[0].LowLimit, before.LowLimit);
    EXPECT_EQ(gauss[0].Step, before.Step);

    // A second edit, this time of the fixed state; the value set by the first must survive it.
    AdjustComponent(*frame, 2, FixedArgs(gauss, 0, true));
    EXPECT_TRUE(gauss[0].IsFixed());
    EXPECT_NEAR(gauss.ParameterValue(0), wanted, 1e-9);
    // Closed before reading, so that the file is complete when it is opened below.
    Run({"Batch|Close"});
    std::ifstream in("edit.lrn");
    std::vector<std::string> recorded;
    // Blank lines and lines starting with '#' are not commands and are left out. A trailing '\r'
    // is cut off, since getline removes just the '\n' and the comparisons below are exact.
    for (std::string l; std::getline(in, l);)
        if (!l.empty() && l[0] != '#') recorded.push_back(l.back() == '\r' ? l.substr(0, l.size() - 1) : l);
    // Two edits at three lines each: select 2, adjust, select 3 again. The texts of the first edit
    // are compared in full.
    ASSERT_EQ(recorded.size(), 6u);
    EXPECT_EQ(recorded[0], "Component|Advance|Select...|2");
    EXPECT_EQ(recorded[1], "Component|Change|Adjust|" + Join(args->ToFields()));
    EXPECT_EQ(recorded[2], "Component|Advance|Select...|3");
}

TEST_F(ModelTablesTest, PeakTableSharesAddUpAndCopiesAsTabs) {
    const PeakTableData t = PeakTable(frame->Spectrum());
    ASSERT_EQ(t.rows.size(), 2u);
    ASSERT_EQ(t.header.size(), 8u);
    EXPECT_EQ(t.header[1], "Position (eV)");
    double percent = 0;
    for (const PeakRow& r : t.rows) percent += std::stod(r.areaPercent);
    // The shares are added up from rounded text. With two decimals each of the two can be off by
    // 0.005, so the sum may miss 100 by 0.01 without anything being wrong.
    EXPECT_NEAR(percent, 100.0, 0.02);

    const std::string tsv = PeakTableTsv(t);
    std::istringstream in(tsv);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        // Seven tabs separate the eight columns counted above; a missing or extra cell would shift
        // a pasted table.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 7) << line;
        // The search for a space starts at the first tab, so a label in the first column may
        // contain one. The header line is exempt because its titles do, as in "Position (eV)".
        EXPECT_EQ(line.find(' ', line.find('\t')) == std::string::npos || lines == 1, true) << "numbers unpadded: " << line;
    }
    EXPECT_EQ(lines, 3);
}

// A Voigt peak's FWHM is the profile's, not its Lorentz width: against the
// half-maximum points of scipy.special.voigt_profile.
TEST_F(ModelTablesTest, PeakTableGivesAVoigtsOwnWidth) {
    Run({"Component|Change|New|4", "Settings|Display|Zoom...|300|275|0|4000", "Settings|Display|Marker...|294|291",
         "Component|Change|Peak|Voigt-4|0x0|0x0"});
    struct Case {
        double lorentz, gauss, exact;
    };
    for (const Case& c : {Case{0.43, 1.891, 2.130949264}, Case{1.0, 1.0, 1.637595360}, Case{2.0, 0.3, 2.047395975}}) {
        ComponentBase& voigt = frame->Current();
        ASSERT_EQ(voigt[2].Name, "Lorentz width");
        // Parameters 2 and 3 are the Lorentz and Gauss widths. Their limits are opened first so
        // that the widths of the cases, 0.3 to 2.0, all lie inside them.
        for (int k : {2, 3}) {
            voigt[k].LowLimit = 0.01f;
            voigt[k].HighLimit = 10.0f;
        }
        voigt[2].SetValue(c.lorentz, false, false);
        voigt[3].SetValue(c.gauss, false, false);
        const PeakTableData t = PeakTable(frame->Spectrum());
        ASSERT_EQ(t.rows.size(), 3u);
        // Allows 0.05 % for an approximate width formula and 0.001 for the rounding of the text.
        // For the first case the Olivero-Longbothum formula gives 2.1314 against the exact 2.1309,
        // within the 0.0021 allowed.
        EXPECT_NEAR(std::stod(t.rows[2].fwhm), c.exact, 5e-4 * c.exact + 0.001) << c.lorentz << " " << c.gauss;
        // A Gauss peak's width parameter is its FWHM.
        EXPECT_NEAR(std::stod(t.rows[0].fwhm), frame->Spectrum().CurrentComponents()[t.rows[0].component]->ParameterValue(2), 0.001);
    }
}

// The table's area uncertainty is the area's as the kind defines it, through
// the fit's covariance: a height and a width of a Gauss peak, correlated;
// and a Voigt's area depends on its Gauss width too, not on its Lorentz
// width alone.
TEST_F(ModelTablesTest, PeakTableAreaUncertaintyFollowsTheCovariance) {
    Run({"Component|Change|New|4", "Settings|Display|Zoom...|300|275|0|4000", "Settings|Display|Marker...|294|291",
         "Component|Change|Peak|Gauss|0x2|0x0"});
    ComponentBase& gauss = frame->Current();
    ASSERT_EQ(gauss[2].Name, "Width");
    const double h = gauss.ParameterValue(1), w = gauss.ParameterValue(2);
    const double k = std::sqrt(M_PI / (4 * std::log(2.0)));  // area / (height * FWHM)
    auto covariance = std::make_shared<FitOutcome>();
    // The order of the variables is the order of the matrix rows and columns: height first, then
    // width. WindowNumber and Index tie each one to a parameter of the peak.
    covariance->Variables = {{.WindowNumber = gauss.WindowNumber, .Index = 1, .Label = "h", .Name = "Intensity"}, {.WindowNumber = gauss.WindowNumber, .Index = 2, .Label = "w", .Name = "Width"}};
    const double sh = 0.05 * h, sw = 0.04 * w, rho = -0.7;
    // Two by two, with the variances on the diagonal and rho * sh * sw in both other places; the
    // matrix has to stay symmetric.
    covariance->Matrix = {sh * sh, rho * sh * sw, rho * sh * sw, sw * sw};
    frame->Spectrum().CurrentComponents()[0]->LastFit = covariance;
    // dA/dh = k w, dA/dw = k h
    const double expected = k * std::sqrt(w * w * sh * sh + 2 * w * h * rho * sh * sw + h * h * sw * sw);
    PeakTableData t = PeakTable(frame->Spectrum());
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_NEAR(std::stod(t.rows[2].area), k * h * w, 1e-3 * k * h * w);
    // The absolute 0.05 covers an area error printed with one decimal.
    EXPECT_NEAR(std::stod(t.rows[2].areaError), expected, 2e-3 * expected + 0.05);

    frame->Spectrum().CurrentComponents()[0]->LastFit.reset();
    Run({"Component|Change|New|5", "Settings|Display|Zoom...|300|275|0|4000", "Settings|Display|Marker...|279|277",
         "Component|Change|Peak|Voigt-4|0x2|0x0"});
    ComponentBase& voigt = frame->Current();
    ASSERT_EQ(voigt[3].Name, "Gauss width");
    // A fit without a matrix (the chi-square rise chosen): the values'
    // own uncertainties, taken as independent.
    auto scanned = std::make_shared<FitOutcome>();
    // The Gauss width is the single variable of this fit, with a 10 % uncertainty and no matrix
    // entry.
    FitOutcome::Variable g{.WindowNumber = voigt.WindowNumber, .Index = 3, .Label = "G", .Name = "Gauss width"};
    g.Uncertainty = 0.1 * voigt.ParameterValue(3);
    scanned->Variables = {g};
    frame->Spectrum().CurrentComponents()[0]->LastFit = scanned;
    t = PeakTable(frame->Spectrum());
    ASSERT_EQ(t.rows.size(), 4u);
    // Height and Lorentz width are not variables here, so an area error above 1 % can come only
    // from the Gauss width.
    EXPECT_GT(std::stod(t.rows[3].areaError), 0.01 * std::stod(t.rows[3].area));
}

// Two Voigt peaks sharing their widths by links: the linked one's FWHM moves
// with the fitted widths of the other, so both have the same uncertainty,
// through the covariance of those widths.
TEST_F(ModelTablesTest, PeakTableWidthUncertaintyFollowsLinks) {
    Run({"Component|Change|New|4", "Settings|Display|Zoom...|300|275|0|4000", "Settings|Display|Marker...|294|291",
         "Component|Change|Peak|Voigt-4|0x0|0x0", "Component|Change|New|5",
         "Settings|Display|Zoom...|300|275|0|4000", "Settings|Display|Marker...|279|277",
         "Component|Change|Peak|Voigt-4|0x0|0x0", "Component|Link|Parameter...|2|=|4|2",
         "Component|Link|Parameter...|3|=|4|3"});
    auto& list = frame->Spectrum().CurrentComponents();
    // Window 4, the last but one. Window 5 at the end of the list has its parameters 2 and 3
    // linked to the same parameters of window 4.
    ComponentBase& master = *list[list.size() - 2];
    ASSERT_EQ(master[3].Name, "Gauss width");
    ASSERT_TRUE(list.back()->operator[](2).IsLinked());
    const double L = master.ParameterValue(2), G = master.ParameterValue(3);
    auto covariance = std::make_shared<FitOutcome>();
    // Just the master's widths are listed, as a linked parameter is not fitted itself. The table
    // has to follow the link to find an uncertainty for window 5.
    covariance->Variables = {{.WindowNumber = master.WindowNumber, .Index = 2, .Label = "L", .Name = "Lorentz width"}, {.WindowNumber = master.WindowNumber, .Index = 3, .Label = "G", .Name = "Gauss width"}};
    const double sL = 0.1 * L, sG = 0.05 * G, rho = -0.8;
    covariance->Matrix = {sL * sL, rho * sL * sG, rho * sL * sG, sG * sG};
    list[0]->LastFit = covariance;
    // Olivero-Longbothum: f = 0.5346 L + sqrt(0.2166 L^2 + G^2)
    const double root = std::sqrt(0.2166 * L * L + G * G);
    // Partial derivatives of f. With L = G = 1 they are 0.731 and 0.907, and the expected error is
    // 0.0458; without the correlation it would be 0.0860.
    const double dL = 0.5346 + 0.2166 * L / root, dG = G / root;
    const double expected = std::sqrt(dL * dL * sL * sL + 2 * dL * dG * rho * sL * sG + dG * dG * sG * sG);
    const PeakTableData t = PeakTable(frame->Spectrum());
    ASSERT_EQ(t.rows.size(), 4u);
    EXPECT_NEAR(std::stod(t.rows[2].fwhmError), expected, 2e-3 * expected + 2e-5);
    // Compared as text without a tolerance: both rows rest on the same two variables, so even the
    // last digit must agree.
    EXPECT_EQ(t.rows[3].fwhmError, t.rows[2].fwhmError);
    EXPECT_EQ(t.rows[3].fwhm, t.rows[2].fwhm);
}

// Every view of the peaks formats the one peak report: after a fit of a
// model with a linked width, peaks.dat, the Print page, the Peaks page,
// summary.csv and the quantification give the same areas, FWHMs, shares
// and uncertainties.
TEST_F(ModelTablesTest, EveryPeakViewGivesTheReportsNumbers) {
    Run({"Component|Change|New|4", "Settings|Display|Zoom...|300|275|0|4000", "Settings|Display|Marker...|294|291",
         "Component|Change|Peak|Gauss|0x0|0x0", "Component|Link|Parameter...|2|=|2|2"});
    for (int window : {2, 3, 4})
        Run({"Component|Advance|Select...|" + std::to_string(window), "Component|Change|Assign...|C 1s"});
    Run({"Spectrum|Evaluate|Fit"});
    SpectrumBase& s = frame->Spectrum();
    ASSERT_NE(s.CurrentComponents()[0]->LastFit, nullptr);
    // The comparisons of uncertainties below mean something only if the fit left a covariance
    // matrix.
    ASSERT_TRUE(s.CurrentComponents()[0]->LastFit->HasCovariance());
    const PeakReport report = MakePeakReport(s);
    ASSERT_EQ(report.Rows.size(), 3u);
    const PeakReportRow& linked = report.Rows[2];
    ASSERT_TRUE(linked.Source->operator[](2).IsLinked());
    // The linked width moves with its master's variable: the same FWHM and
    // uncertainty, not none.
    EXPECT_EQ(linked.Fwhm.Value, report.Rows[0].Fwhm.Value);
    EXPECT_GT(linked.Fwhm.Uncertainty, 0);
    EXPECT_EQ(linked.Fwhm.Uncertainty, report.Rows[0].Fwhm.Uncertainty);

    // Texts carry as many digits as their columns give.
    auto near = [](const std::string& text, double value, double digits) {
        // Half a unit of the last printed digit, with 0.51 in place of 0.5 to leave room for
        // floating-point error: two digits allow 0.0051.
        return std::fabs(std::stod(text) - value) <= 0.51 * std::pow(10.0, -digits);
    };
    const PeakTableData page = PeakTable(s);
    std::vector<std::string> printed;
    SpectrumReport(s, "C1s_sample.csv", printed);
    const std::vector<std::string> dat = PeakTableLines(*frame->Data(), frame->Menus());
    std::vector<std::string> datRows;
    for (const std::string& l : dat)
        if (l[0] != '#') datRows.push_back(l);
    const std::vector<SummaryRow> summary = SummaryRows(*frame);
    const QuantResult quant = QuantifyFrame(*frame);
    // These sizes are fatal checks because the loop below indexes all the lists with one i. It
    // also relies on each view keeping the order of the report.
    ASSERT_EQ(page.rows.size(), 3u);
    ASSERT_EQ(datRows.size(), 3u);
    ASSERT_EQ(summary.size(), 3u);
    ASSERT_EQ(quant.Peaks.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PeakReportRow& r = report.Rows[i];
        const PeakRow& p = page.rows[i];
        EXPECT_TRUE(near(p.area, r.Area.Value, 1));
        EXPECT_TRUE(near(p.areaError, r.Area.Uncertainty, 1));
        EXPECT_TRUE(near(p.fwhmError, r.Fwhm.Uncertainty, 3));
        EXPECT_TRUE(near(p.areaPercent, r.AreaShare, 2));
        // The Print page shows the same cells.
        const auto line = std::find_if(printed.begin(), printed.end(), [&](const std::string& l) {
            // rfind with position 0 tests whether the line starts with the label. The cells are
            // searched for as text, so the printed line must use the same rounding as the table.
            return l.rfind(p.label, 0) == 0 && l.find(p.area) != std::string::npos &&
                   l.find(p.areaError) != std::string::npos && l.find(p.fwhm) != std::string::npos;
        });
        EXPECT_NE(line, printed.end());
        // peaks.dat: the share, and a Gauss's width column is its FWHM.
        std::istringstream fields(datRows[i]);
        std::string seq, share, energy, intensity, width;
        fields >> seq >> share >> energy >> intensity >> width;
        EXPECT_EQ(std::stoi(seq), r.Component);
        EXPECT_TRUE(near(share, r.AreaShare, 2));
        EXPECT_NEAR(std::stod(width), r.Fwhm.Value, 0.002);
        // summary.csv and quant.dat take the numbers themselves.
        EXPECT_EQ(summary[i].Area.Value, r.Area.Value);
        EXPECT_EQ(summary[i].Area.Uncertainty, r.Area.Uncertainty);
        EXPECT_EQ(summary[i].Fwhm.Value, r.Fwhm.Value);
        EXPECT_EQ(summary[i].Fwhm.Uncertainty, r.Fwhm.Uncertainty);
        EXPECT_EQ(quant.Peaks[i].Area, r.Area.Value);
        EXPECT_EQ(quant.Peaks[i].AreaUncertainty, r.Area.Uncertainty);
    }
    double shares = 0;
    for (const PeakReportRow& r : report.Rows) shares += r.AreaShare;
    // Much tighter than the check on the table's text, because these shares are unrounded doubles.
    EXPECT_NEAR(shares, 100.0, 1e-9);
}

// Each doubt about a fit reaches summary.csv's flags column (on the row of
// the peak it concerns, or on every row when it concerns the whole fit)
// and a warning sentence naming the parameter; a clean fit has neither.
TEST_F(ModelTablesTest, EachDoubtIsAFlagAndAWarning) {
    SpectrumBase& s = frame->Spectrum();
    const int gauss = s.CurrentComponents()[2]->WindowNumber;
    // One doubt: spoil changes a fit that is otherwise clean, and the remaining fields say what
    // the two peak rows and the warning must then show.
    struct Case {
        const char* name;
        std::function<void(FitOutcome&)> spoil;
        std::string gaussFlags, lorentzFlags;  // summary.csv's field on each row
        const char* warning;                  // a piece of the warning line; nullptr: none
    };
    // Variables[1] is the second entry of the list built in the loop, the Gauss width, and not
    // parameter 1. The last case repeats the chi-square of the one before it without Poisson
    // weights, showing that the value counts as a doubt only with them.
    const Case cases[] = {
        {"clean", [](FitOutcome&) {}, "", "", nullptr},
        {"width on a limit", [](FitOutcome& f) { f.Variables[1].AtLimit = true; }, "at_limit:Width", "",
         "Peak_Gauss2: Width ended on its limit"},
        {"iteration cap", [](FitOutcome& f) { f.Status = kFitItersOver; }, "iteration_cap", "iteration_cap",
         "iteration cap (200)"},
        {"no convergence", [](FitOutcome& f) { f.Status = kFitNumericalError; }, "not_converged", "not_converged",
         "did not converge"},
        {"singular", [](FitOutcome& f) { f.Singular = true; }, "singular_covariance", "singular_covariance",
         "singular"},
        {"ill-conditioned", [](FitOutcome& f) { f.IllConditioned = true; }, "ill_conditioned", "ill_conditioned",
         "ill-conditioned"},
        {"far worse than the noise", [](FitOutcome& f) { f.ChiSquare = 12.7; }, "poor_fit", "poor_fit",
         "chi-square 12.7"},
        {"worse, but no counting weights", [](FitOutcome& f) { f.ChiSquare = 12.7, f.PoissonWeights = false; }, "",
         "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that one case's doubt does not carry over into the next.
        FitOutcome fit;
        fit.Status = kFitConverged;
        fit.IterationCap = 200;
        fit.ChiSquare = 1.1;
        // Both variables belong to the Gauss peak, which is why a width on its limit flags that
        // row alone.
        fit.Variables = {{.WindowNumber = gauss, .Index = 0, .Label = "Peak_Gauss2: Energy", .Name = "Energy"},
                         {.WindowNumber = gauss, .Index = 2, .Label = "Peak_Gauss2: Width", .Name = "Width"}};
        c.spoil(fit);
        s.CurrentComponents()[0]->LastFit = std::make_shared<FitOutcome>(fit);
        const std::vector<SummaryRow> rows = SummaryRows(*frame);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].Flags, c.gaussFlags);
        EXPECT_EQ(rows[1].Flags, c.lorentzFlags);
        // The flags are the last field of the line, so the text after the final comma must be
        // exactly them, or empty for a clean fit.
        EXPECT_EQ(SummaryLine(rows[0]).substr(SummaryLine(rows[0]).rfind(',') + 1), c.gaussFlags);
        const std::vector<std::string> warnings = FitDoubtLines(*frame);
        if (!c.warning) {
            EXPECT_TRUE(warnings.empty());
            continue;
        }
        // A doubt about the whole fit flags both rows but is still told in one sentence.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        // The Print page says so too.
        std::vector<std::string> printed;
        SpectrumReport(s, "C1s_sample.csv", printed);
        EXPECT_NE(std::find(printed.begin(), printed.end(), "Doubtful: " + warnings[0]), printed.end());
    }
}

TEST_F(ModelTablesTest, ReportTablesAreAligned) {
    std::vector<std::string> lines;
    SpectrumReport(frame->Spectrum(), "C1s_sample.csv", lines);
    auto heading = std::find(lines.begin(), lines.end(), "\nPeak details");
    ASSERT_NE(heading, lines.end());
    // The heading, the header and two rows are read through this iterator, so four lines must
    // remain.
    ASSERT_GE(lines.end() - heading, 4);
    // Header and two rows end at the same column: numbers right-aligned.
    const std::size_t width = heading[1].size();
    EXPECT_EQ(heading[2].size(), width);
    EXPECT_EQ(heading[3].size(), width);
    // Decimal points of the position column line up.
    const std::size_t dot = heading[2].find('.');
    EXPECT_EQ(heading[3].find('.'), dot);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\nBackground details"), lines.end());
    const auto fit = std::find(lines.begin(), lines.end(), "\nFit details:");
    ASSERT_NE(fit, lines.end());
    EXPECT_EQ(fit[1], "No regions excluded from the fit");
    // No heading without content.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "\nPeak details" || lines[i] == "\nBackground details" || lines[i] == "\nFit details:") {
            EXPECT_FALSE(lines[i + 1].empty()) << lines[i];
            // A next line that begins with a line break would be another heading, meaning this
            // section is empty.
            EXPECT_NE(lines[i + 1][0], '\n') << lines[i];
        }
}

// Lists the values component by component in list order. Two such lists can be compared by index
// only while the model has the same components with the same parameters.
std::vector<double> Values(const SpectrumBase& s) {
    std::vector<double> v;
    for (const auto& c : s.CurrentComponents())
        for (const Parameter& p : c->Parameters) v.push_back(p.Value);
    return v;
}

// The case: a deleted fitted peak comes back, exactly, and goes
// again on redo.
TEST_F(ModelTablesTest, UndoBringsADeletedFittedPeakBack) {
    Run({"Spectrum|Evaluate|Fit"});
    const std::vector<double> fitted = Values(frame->Spectrum());
    const ModelSnapshot before = TakeSnapshot(*frame);
    UndoHistory history;
    // Begin and End enclose both command lines, so selecting and deleting form one step that a
    // single Undo takes back.
    history.Begin(*frame);
    Run({"Component|Advance|Select...|2", "Component|Change|Delete"});
    history.End(*frame);
    ASSERT_EQ(frame->Spectrum().CurrentComponents().size(), 3u);
    ASSERT_TRUE(history.CanUndo());

    ASSERT_TRUE(history.Undo(*frame));
    ASSERT_EQ(frame->Spectrum().CurrentComponents().size(), 4u);
    // Through the lines that rebuild it, as a replay of the log does: a value
    // fitted onto a limit comes back as the limit's decimal text reads.
    const std::vector<double> back = Values(frame->Spectrum());
    ASSERT_EQ(back.size(), fitted.size());
    // The tolerance is relative: a value of 285 may differ by 0.0000285, while a fitted value of
    // zero must come back exactly.
    for (std::size_t k = 0; k < back.size(); ++k) EXPECT_NEAR(back[k], fitted[k], 1e-7 * std::fabs(fitted[k])) << k;
    const ModelSnapshot now = TakeSnapshot(*frame);
    ASSERT_EQ(now.windows.size(), before.windows.size());
    for (std::size_t i = 0; i < now.windows.size(); ++i) EXPECT_EQ(now.windows[i].label, before.windows[i].label);

    ASSERT_TRUE(history.Redo(*frame));
    EXPECT_EQ(frame->Spectrum().CurrentComponents().size(), 3u);
    // The deletion was the one step recorded, so nothing is left to redo.
    EXPECT_FALSE(history.CanRedo());
}

TEST_F(ModelTablesTest, FiftyStepsAndMoreAreKept) {
    Run({"Component|Advance|Select...|2"});
    UndoHistory history;
    std::vector<double> seen;
    for (int k = 0; k < 60; ++k) {
        // Holds the value before step k, which is what undoing step k must restore.
        seen.push_back(frame->Current().ParameterValue(0));
        history.Begin(*frame);
        AdjustArgs args = AdjustArgs::Of(frame->Current(), 0);
        // Alternating +0.02 and -0.01 makes neighbouring steps differ and drifts by just 0.01 per
        // pair, 0.30 over all 60, unless clamp stops it at a limit.
        args.Value = std::clamp(args.Value + (k % 2 ? -0.01 : 0.02), args.Low, args.High);
        AdjustComponent(*frame, frame->CurrentIndex(), args);
        history.End(*frame);
    }
    EXPECT_GE(history.UndoDepth(), 50u);
    // Undoes 55 of the 60 steps, newest first, and so leaves some on the stack for the depth check
    // that follows.
    for (int k = 59; k >= 5; --k) {
        ASSERT_TRUE(history.Undo(*frame)) << k;
        EXPECT_NEAR(frame->Current().ParameterValue(0), seen[std::size_t(k)], 1e-7 * std::fabs(seen[std::size_t(k)])) << k;
    }
    // A change that changes nothing leaves no step.
    const std::size_t depth = history.UndoDepth();
    history.Begin(*frame);
    history.End(*frame);
    EXPECT_EQ(history.UndoDepth(), depth);
}

}  // namespace
}  // namespace kiv
