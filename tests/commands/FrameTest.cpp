/*
 * Drives a spectrum window without a screen, through the same two ways a user has: menu commands
 * by id and batch lines of text. A fake user interface supplies the answers to dialogs from
 * prepared lists and keeps the messages, prompts, print output and log for the checks. Most tests
 * first run a short model of a background and two peaks, then act on the window that is current. A
 * central rule is that an accepted command logs a line which does the same again when it is
 * replayed, while a refused one shows a message and leaves model and log alone. Several tests
 * replay logged or saved lines on a second frame and compare the two.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/FrameFixture.h"
#include "batch/BatchProcessor.h"
#include "commands/model/ComponentCommands.h"
#include "commands/spectrum/ResultFiles.h"
#include "commands/SpectrumFrameModel.h"
#include "components/Component1Dim.h"
#include "components/kinds/multilines/XSatellites.h"
#include "components/kinds/multilines/XSourceConfig.h"
#include "menus/CommandIds.h"
#include "settings/EvaluationSettings.h"
#include "components/ComponentTree.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/Spectrum2Dim.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;
using test::FakeUi;

using test::Slurp;

// The suite enters its own folder once, so the relative file names used below, such as peaks.dat,
// are found there. A new frame on the sample spectrum is opened for each test, and the window with
// number 0 is its root.
class FrameTest : public test::FrameFixture {
protected:
    static void SetUpTestSuite() { EnterFolder("kiv_frames"); }

    void SetUp() override {
        FrameFixture::SetUp();
        frame = Open();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use frame
        // without checking it.
        ASSERT_NE(frame, nullptr);
    }

    using FrameFixture::Run;
    // A Run declared here hides the inherited ones, which is why the using declaration stands
    // before it. This form runs the lines on the test's own frame; the inherited form names the
    // frame, as the replay tests need.
    void Run(std::vector<std::string> lines) { Run(*frame, std::move(lines)); }

    // Gives one entry per window in list order, such as 2:Peak|Gauss:Peak_Gauss2, with the root
    // first. Parameter values and links are not in it, so tests that care about those compare them
    // separately.
    std::vector<std::string> Windows(SpectrumFrameModel& f) {
        std::vector<std::string> out;
        for (auto& c : f.Spectrum().CurrentComponents())
            out.push_back(std::to_string(c->WindowNumber) + ":" + c->KindName + ":" + c->Label);
        return out;
    }

    std::unique_ptr<SpectrumFrameModel> frame;
};

// A small model: Shirley background in window 1, two peaks, a satellite set.
const std::vector<std::string> kModel = {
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

// A run's windows are those of its context: another context (another
// session's batch processor) neither sees them nor counts them in Select.
TEST_F(FrameTest, AContextCountsOnlyItsOwnFrames) {
    BatchProcessor batch(fs::current_path().string());
    CommandContext own(batch);
    auto frames = OpenSpectrumFrames(own, std::string(KIV_TEST_DATA) + "/columns/C1s_sample.csv", ui, nullptr);
    ASSERT_EQ(frames.size(), 1u);
    SpectrumFrameModel* mine = frames.front().get();
    EXPECT_EQ(&mine->GetBatch(), &batch);
    // Frame numbers are counted from 1 within a context. The fixture's frame is already open in
    // the default context, yet this one is number 1 here and there is no number 2.
    EXPECT_EQ(FindSpectrumFrame(own, "1"), mine);
    EXPECT_EQ(FindSpectrumFrame(own, "2"), nullptr);
    EXPECT_EQ(SpectrumFrameNumber(*mine), 1);
    const auto others = DefaultContext().SpectrumFrames();
    EXPECT_EQ(std::count(others.begin(), others.end(), mine), 0);
    EXPECT_EQ(std::count(others.begin(), others.end(), frame.get()), 1);
    EXPECT_EQ(own.SpectrumFrames().size(), 1u);
}

TEST_F(FrameTest, NavigationWrapsAround) {
    Run({"Component|Change|New|1", "Component|Change|New|2"});
    ASSERT_EQ(frame->Spectrum().CurrentComponents().size(), 3u);
    EXPECT_EQ(frame->Current().WindowNumber, 2);
    struct Step {
        int id;
        int window;
    };
    // The steps follow on from one another, starting in window 2 of the windows 0, 1 and 2. Next
    // from the last window goes to the root, and Previous from the root goes to the last.
    for (Step s : {Step{kIdNext, 0}, Step{kIdPrevious, 2}, Step{kIdRoot, 0}, Step{kIdPrevious, 2},
                   Step{kIdLast, 2}, Step{kIdNext, 0}}) {
        ASSERT_TRUE(frame->HandleCommand(s.id));
        EXPECT_EQ(frame->Current().WindowNumber, s.window) << s.id;
    }
    EXPECT_EQ(LastLogLine(), "Component|Advance|Next");
}

TEST_F(FrameTest, NewTakesTheSmallestFreeNumberAfterTheCurrent) {
    Run({"Component|Change|New|1", "Component|Change|New|3", "Component|Advance|Root"});
    ASSERT_TRUE(frame->HandleCommand(kIdNewComponent));
    EXPECT_EQ(frame->Current().WindowNumber, 2);
    // The new window is put into the list directly behind the current one, here the root. The list
    // now runs 0, 2, 1, 3, so a position in it is not the same as a window number.
    EXPECT_EQ(frame->Spectrum().CurrentComponents()[1]->WindowNumber, 2);
    EXPECT_EQ(LastLogLine(), "Component|Change|New|2");
    // A batch New naming an existing window goes there instead of doubling it.
    Run({"Component|Change|New|3"});
    EXPECT_EQ(frame->Spectrum().CurrentComponents().size(), 4u);
    EXPECT_EQ(frame->Current().WindowNumber, 3);
}

TEST_F(FrameTest, DeleteRefusalsAndConfirmation) {
    // HandleCommand returns true for a refusal too, because the command was dealt with. The
    // refusal itself shows only in the message.
    ASSERT_TRUE(frame->HandleCommand(kIdDeleteComponent));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Cannot remove root component");

    Run(kModel);
    ASSERT_EQ(frame->Spectrum().CurrentComponents().size(), 4u);
    // Peak in window 3 follows the energy of the peak in window 2.
    Run({"Component|Link|Parameter...|0|+|2|0"});
    ASSERT_TRUE(frame->Current()[0].IsLinked());
    Run({"Component|Advance|Select...|2"});
    // Messages pile up in the fake interface, so they are cleared before each step whose messages
    // are counted.
    ui.messages.clear();
    ASSERT_TRUE(frame->HandleCommand(kIdDeleteComponent));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Cannot remove a master component");
    EXPECT_EQ(frame->Spectrum().CurrentComponents().size(), 4u);

    // At level 0 the deletion asks first. Window 3 is used because it is only a slave, so the
    // refusal for masters does not come before the question. The same command then runs twice,
    // once answered with Cancel and once with Ok.
    Settings().ConfirmationLevel = 0;
    Run({"Component|Advance|Last"});
    ui.messages.clear();
    ui.answers.push_back(Answer::Cancel);
    ASSERT_TRUE(frame->HandleCommand(kIdDeleteComponent));
    EXPECT_EQ(frame->Spectrum().CurrentComponents().size(), 4u);
    ui.answers.push_back(Answer::Ok);
    ASSERT_TRUE(frame->HandleCommand(kIdDeleteComponent));
    EXPECT_EQ(frame->Spectrum().CurrentComponents().size(), 3u);
    EXPECT_EQ(frame->Current().WindowNumber, 0);  // the last one went: the root is current
}

TEST_F(FrameTest, LinkRulesAndMessages) {
    // The model leaves window 3 current, so that is the slave's window in the cases below. The
    // fields of a line are slave parameter, link mode, master window and master parameter.
    Run(kModel);
    struct Case {
        const char* line;
        const char* message;  // nullptr: accepted
    };
    // The order of the cases matters. The second one links parameter 0 of window 3, and only
    // because of that does the third find a linked parameter as its target. The refusals after it
    // must leave that link standing, which the checks behind the loop confirm.
    const Case cases[] = {
        {"Component|Link|Parameter...|0|=|3|0", "Must not link to itself"},
        {"Component|Link|Parameter...|0|*|2|0", nullptr},
        {"Component|Link|Parameter...|1|=|3|0", "Must not link to a linked parameter"},
        {"Component|Link|Parameter...|9|=|2|0", "No such slave parameter"},
        {"Component|Link|Parameter...|1|=|7|0", "No master component with that window number"},
        {"Component|Link|Parameter...|1|=|2|9", "No such master parameter"},
        {"Component|Link|Parameter...|1|x|2|0", "Link mode must be one of @ = + *"},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        Run({c.line});
        if (c.message) {
            ASSERT_EQ(ui.messages.size(), 1u) << c.line;
            EXPECT_EQ(ui.messages[0].text, c.message) << c.line;
        } else {
            EXPECT_TRUE(ui.messages.empty()) << c.line;
        }
    }
    ComponentBase& peak3 = frame->Current();
    EXPECT_EQ(peak3[0].LinkMark(), '*');
    EXPECT_FALSE(peak3[1].IsLinked());
    // Four refused lines ran after this one, so its place at the end of the log shows that a
    // refused link is not recorded.
    EXPECT_EQ(LastLogLine(), "Component|Link|Parameter...|0|*|2|0");
    // Unlinking keeps the value shown and the fixed bit.
    const double shown = peak3[0].EffectiveValue();
    Run({"Component|Link|Parameter...|0|@"});
    EXPECT_FALSE(peak3[0].IsLinked());
    EXPECT_DOUBLE_EQ(peak3[0].Value, shown);
    EXPECT_TRUE(peak3[0].Flags & FixedValue);
}

TEST_F(FrameTest, BatchAdjustChangesTheParameterAndRecordsIt) {
    Run(kModel);
    // The first field is the parameter's index and the fourth its new value, so this sets
    // parameter 2 to 1.5.
    Run({"Component|Change|Adjust|2|0|0.1|1.5|3|0.05|0.005|8|3"});
    const ComponentBase& c = frame->Current();
    EXPECT_DOUBLE_EQ(c[2].Value, 1.5);
    // Recorded as read, every digit kept.
    EXPECT_EQ(LastLogLine(), "Component|Change|Adjust|2|0|0.1|1.5|3|0.05|0.005|8|3");
    // Out of range: nothing.
    Run({"Component|Change|Adjust|7|0|0|0|0|0|0|8|3"});
    EXPECT_DOUBLE_EQ(c[2].Value, 1.5);
}

TEST_F(FrameTest, ZoomRefusesTheRootAndRepeatsIdempotently) {
    Run({"Settings|Display|Zoom...|300|275|0|4000"});
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].caption, "Cannot zoom root window");
    Run({"Component|Change|New|1", "Settings|Display|Zoom...|300|275|0|4000"});
    const ComponentBase& c = frame->Current();
    // Zoom is given in energies but kept as channels. Repeating the line must land on the same
    // channels, or replaying a log would make the shown range drift.
    const int first = c.FirstShown, last = c.LastShown;
    EXPECT_GT(first, 0);
    Run({"Settings|Display|Zoom...|300|275|0|4000"});
    EXPECT_EQ(c.FirstShown, first);
    EXPECT_EQ(c.LastShown, last);
}

TEST_F(FrameTest, ExcludeMergesAndRecordsEnergies) {
    // The ranges are 11 and 20 channels long. 298 and 297.9 are neighbouring channels, so the two
    // merge into one of 31 channels, whose last minus first is 30. An energy rounded to the wrong
    // channel would leave a gap or change that number.
    Run({"Component|Change|New|1", "Spectrum|Evaluate|Exclude|299|298", "Spectrum|Evaluate|Exclude|297.9|296"});
    const auto& ranges = frame->Spectrum().CurrentExclusions();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].Last - ranges[0].First, 30);  // 296..299 in steps of 0.1
}

TEST_F(FrameTest, NotImplementedAndLabel) {
    ASSERT_TRUE(frame->HandleCommand(kIdEnergyCalibrate));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "SpectrumView : Very sorry, but ...");
    EXPECT_EQ(ui.messages[0].text, "this is not (yet) implemented");
    // False means that the frame has no handler for the id. The calibration command above does
    // have one, which only shows the message, and so returns true.
    EXPECT_FALSE(frame->HandleCommand(kIdConvolver));  // no handler

    Run({"Component|Change|New|1", "Component|Change|Label|Carbon"});
    EXPECT_EQ(frame->Current().Label, "Carbon");
    // A label may hold anything: its line quotes it and reads back whole.
    ui.texts.push_back(std::string("a|b"));
    ASSERT_TRUE(frame->HandleCommand(kIdLabel));
    EXPECT_EQ(frame->Current().Label, "a|b");
    EXPECT_EQ(LastLogLine(), "Component|Change|Label|\"a|b\"");
    Run({"Component|Change|Label|Carbon", LastLogLine()});
    EXPECT_EQ(frame->Current().Label, "a|b");
}

TEST_F(FrameTest, ReportListsComponentsAndExclusions) {
    Run(kModel);
    Run({"Spectrum|Evaluate|Exclude|299|298", "Spectrum|Correct|Smooth|Quadratic Classic|7"});
    frame->PrintSpectrum();
    // The list holds four entries, but the report leaves the root out of its number. The smoothing
    // line further down is the comment which the correction left on the spectrum.
    EXPECT_NE(ui.print.find("It contains 3 components, with "), std::string::npos);
    EXPECT_NE(ui.print.find("\nExcluded regions:"), std::string::npos);
    EXPECT_NE(ui.print.find("Classic 7 point quadratic smoothing"), std::string::npos) << ui.print;
    EXPECT_NE(ui.print.find("2 Peak_Gauss2"), std::string::npos);
}

TEST_F(FrameTest, ResultFilesAreWholeWithCrLfAndStable) {
    Run(kModel);
    Run({"Spectrum|Save|Peaks", "Spectrum|Save|Components", "Spectrum|Save|Parameters"});
    const std::string peaks = Slurp("peaks.dat"), comps = Slurp("comps.dat"), params = Slurp("params.lrn");
    EXPECT_NE(peaks.find("#Seq     Area(%) Energy  Intensity      Width      Label\r\n"), std::string::npos);
    EXPECT_EQ(comps.rfind("Energy\tMeasured\tFitted", 0), 0u);
    // Equal numbers of both characters show that no line ends in a bare line feed.
    EXPECT_EQ(std::count(params.begin(), params.end(), '\n'), std::count(params.begin(), params.end(), '\r'));
    // The temporary name must be gone once the save is complete.
    EXPECT_FALSE(fs::exists("peaks.dat.tmp"));
    // The second save has to match the first byte for byte, so nothing that differs between two
    // saves of the same model, such as the time of day, may enter these files.
    Run({"Spectrum|Save|Peaks", "Spectrum|Save|Parameters"});
    EXPECT_EQ(Slurp("peaks.dat"), peaks);
    EXPECT_EQ(Slurp("params.lrn"), params);
    // The save commands are what the log holds, not the files' lines.
    EXPECT_EQ(LastLogLine(), "Spectrum|Save|Parameters");
    EXPECT_EQ(ui.log.find("#Seq"), std::string::npos);
}

TEST_F(FrameTest, PlotExportWritesTheFileAndRecordsIt) {
    Run(kModel);
    Run({"Spectrum|Export plot...|plot.svg"});
    EXPECT_TRUE(fs::exists("plot.svg"));
    EXPECT_EQ(LastLogLine(), "Spectrum|Export plot...|plot.svg");
    // An ending that is not known gives a message and no log line, so the last line is still that
    // of the export that worked.
    Run({"Spectrum|Export plot...|plot.unknown"});
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(LastLogLine(), "Spectrum|Export plot...|plot.svg");
}

TEST_F(FrameTest, ParameterFileRebuildsTheComponents) {
    Run(kModel);
    // The label is changed on purpose. The saved lines do not carry it, so the rebuilt window has
    // the name it got at its creation, and the expected list is corrected for that below.
    Run({"Component|Advance|Select...|2", "Component|Change|Label|Main"});
    ASSERT_TRUE(frame->HandleCommand(kIdSaveParameters));
    auto again = Open();
    ASSERT_NE(again, nullptr);
    std::ifstream in("params.lrn");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) {
        // The file ends its lines with carriage return and line feed. getline takes away only the
        // line feed, and a carriage return left behind would become part of the last field.
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    Run(*again, lines);
    std::vector<std::string> want = Windows(*frame), got = Windows(*again);
    want[2] = "2:Peak|Gauss:Peak_Gauss2";  // labels are not part of the structure
    EXPECT_EQ(got, want);
    // Starts at 1 because the root holds no component to compare. The number of parameters is
    // compared but not their values.
    for (std::size_t i = 1; i < got.size(); ++i) {
        const auto* a = frame->Spectrum().CurrentComponents()[i]->As1Dim();
        const auto* b = again->Spectrum().CurrentComponents()[i]->As1Dim();
        EXPECT_EQ(a->Terms, b->Terms);
        EXPECT_EQ(a->FirstMarker, b->FirstMarker);
        EXPECT_EQ(a->FirstShown, b->FirstShown);
        EXPECT_EQ(a->Count(), b->Count());
    }
}

TEST_F(FrameTest, PeakTableWithZeroAreasListsZeroShares) {
    Run(kModel);
    // With the heights at zero, the total area is zero too, and a plain division would give 0 / 0.
    // The table must print 0.00 for such shares. Its last two lines are the peaks, in window
    // order.
    for (auto& c : frame->Spectrum().CurrentComponents())
        if (c->ComponentClass == ClassPeak) (*c)[1].Value = 0;
    const std::vector<std::string> lines = PeakTableLines(*frame->Data(), frame->Menus());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[5].substr(0, 13), "   2     0.00");
}

// The share is one of areas, not of heights: a Gauss and a Lorentz of equal
// height and width have the areas 1.064467 and pi / 2 times height x width.
TEST_F(FrameTest, PeakTableSharesAreAreaShares) {
    Run(kModel);
    for (auto& c : frame->Spectrum().CurrentComponents())
        if (c->ComponentClass == ClassPeak) {
            (*c)[1].Value = 1000;
            (*c)[2].Value = 1;
        }
    // The shares follow from 1.064467 / (1.064467 + 1.570796) = 0.4039 for the Gauss, which leaves
    // 0.5961 for the Lorentz. Shares of height would have been 50 each.
    const std::vector<std::string> lines = PeakTableLines(*frame->Data(), frame->Menus());
    ASSERT_EQ(lines.size(), 7u);
    // Shares of the summed area (a Lorentz's area to a Gauss's of the same
    // height and width is 1 : 0.6777).
    EXPECT_EQ(lines[5].substr(0, 13), "   2    40.39");
    EXPECT_EQ(lines[6].substr(0, 13), "   3    59.61");
}

TEST_F(FrameTest, DisplayTogglesRecordTheirState) {
    Run({"Component|Change|New|1"});
    // The menu command flips the mode, but the log gets the resulting state. A replayed line
    // therefore sets the mode outright and does not depend on what it was before.
    ASSERT_TRUE(frame->HandleCommand(kIdTextMode));
    EXPECT_TRUE(frame->Current().TextMode);
    EXPECT_EQ(LastLogLine(), "Settings|Display|TextMode|1");
    Run({"Settings|Display|TextMode|0", "Settings|Display|Axis Mode...|0x43|0x82"});
    EXPECT_FALSE(frame->Current().TextMode);
    EXPECT_FALSE(frame->IsChecked(kIdTextMode));
    EXPECT_EQ(frame->Current().DisplayFlags, 0x43);
    EXPECT_EQ(LastLogLine(), "Settings|Display|Axis Mode...|0x43|0x82");
    // The two functions must undo each other for the four choices, so that a dialog opens on the
    // scale that is in use.
    for (int choice = 0; choice < 4; ++choice) EXPECT_EQ(AxisScaleChoice(AxisScaleBits(choice)), choice);
}

TEST_F(FrameTest, CorrectionRefusalShowsWhyAndRecordsNothing) {
    // Without a dwell time the correction has nothing to divide by and is refused. The whole log
    // is compared afterwards, so a line added at any place in it would be noticed.
    frame->Data()->Regions[0].DwellTime = 0;
    const std::string before = ui.log;
    Run({"Spectrum|Correct|Deadtime|Linear|0.5"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Press OK to continue");
    EXPECT_EQ(ui.log, before);
}

}  // namespace
}  // namespace kiv

namespace kiv {
namespace {

// Bad batch input leaves the model as it was.
TEST_F(FrameTest, BadBatchInputChangesNothing) {
    Run(kModel);
    // Takes in what a bad line could disturb: the windows with their kinds and labels, the current
    // one, and for each parameter its value, whether it is linked and its flags. The capture is by
    // reference, so each call reads the state of that moment.
    auto snapshot = [&] {
        std::vector<std::string> s = Windows(*frame);
        s.push_back(std::to_string(frame->Spectrum().CurrentComponent));
        for (auto& c : frame->Spectrum().CurrentComponents())
            for (const Parameter& p : c->Parameters)
                s.push_back(std::to_string(p.Value) + (p.Master ? "L" : "") + std::to_string(p.Flags));
        return s;
    };
    const std::vector<std::string> before = snapshot();
    const char* const lines[] = {
        "Component|Advance|Select...|42",           // no such window
        "Component|Link|MultiLine...|42",           // no such window
        "Component|Link|Tail...|2",                 // window 2 is no tail
        "Component|Link|Parameter...|17|=|2|0",     // no such slave
        "Component|Link|Parameter...|0|=|2|9",      // no such master parameter
        "Component|Change|Adjust|-1|0|0|1|2|0|0|8|3",  // no such parameter
        "Spectrum|Dataset|Select...|3",             // one dataset only
        "Component|Change|Peak|Gaussian|0x0|0x0",   // unknown subtype: batch error
    };
    // One snapshot serves for the whole list. A line that changed something would also fail the
    // lines after it, so look at the first failure.
    for (const char* line : lines) {
        Run({line});
        EXPECT_EQ(snapshot(), before) << line;
    }
}

// Creation asks the kind and its terms, then runs as its batch line does:
// the recorded line replayed on a fresh spectrum makes the same component.
TEST_F(FrameTest, CreationThroughTheDialogsRecordsTheLineThatReplaysIt) {
    // The recorded line names the kind and two masks but not the marker. The second frame is
    // therefore given the same window and marker first, so that the parameters start from the same
    // values.
    Run({"Component|Change|New|1", "Settings|Display|Marker...|290|280"});
    ui.choices = {2};  // pVoigt
    ASSERT_TRUE(frame->HandleCommand(kIdPeak));
    EXPECT_EQ(ui.prompts.back(), "Select 'Peak' subtype:  ");
    const std::string created = LastLogLine();
    EXPECT_EQ(created, "Component|Change|Peak|pVoigt|0x10|0x0");
    const ComponentBase& made = frame->Current();

    auto again = Open();
    ASSERT_NE(again, nullptr);
    Run(*again, {"Component|Change|New|1", "Settings|Display|Marker...|290|280", created});
    const ComponentBase& replayed = again->Current();
    EXPECT_EQ(replayed.KindName, made.KindName);
    ASSERT_EQ(replayed.Count(), made.Count());
    for (int i = 0; i < made.Count(); ++i) EXPECT_EQ(replayed[i].Value, made[i].Value) << i;

    // A cancelled chooser changes and records nothing.
    Run({"Component|Change|New|2"});
    const std::string last = LastLogLine();
    // A choice of -1 stands for a cancelled dialog. The window must stay empty and the log must
    // end as before.
    ui.choices = {-1};
    ASSERT_TRUE(frame->HandleCommand(kIdPeak));
    EXPECT_EQ(frame->Current().KindName, "Nothing");
    EXPECT_EQ(LastLogLine(), last);
}

TEST_F(FrameTest, CreationRefusalsComeWithoutAQuestion) {
    ASSERT_TRUE(frame->HandleCommand(kIdPeak));  // the root
    // No prompt may have appeared: whether the window can take the component is settled before the
    // user is asked for a kind.
    EXPECT_TRUE(ui.prompts.empty());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "Cannot create component in the root window");
    Run(kModel);
    ui.messages.clear();
    ASSERT_TRUE(frame->HandleCommand(kIdBackground));  // window 3 holds a peak
    EXPECT_TRUE(ui.prompts.empty());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "Must be empty or the same type");
    EXPECT_EQ(frame->Current().KindName, "Peak|Lorentz");
    // An unknown kind in a batch stops it before its terms are read.
    Run({"Component|Change|New|4", "Component|Change|Peak|Gaussian", "Component|Change|Label|read"});
    EXPECT_EQ(frame->Current().KindName, "Nothing");
    EXPECT_NE(frame->Current().Label, "read");
    EXPECT_FALSE(Batch().Executing());
}

TEST_F(FrameTest, MenuStateFollowsTheCurrentComponent) {
    Run(kModel);
    struct Case {
        int window;
        bool del, peak, background, subtract, adjust;
    };
    // The root offers none of these commands. A window that holds a component offers only its own
    // class for a change, so a background window enables Background and a peak window Peak. An
    // empty window, tried after the loop, enables both but has nothing to subtract or adjust.
    for (Case c : {Case{0, false, false, false, false, false}, Case{1, true, false, true, true, true},
                   Case{3, true, true, false, true, true}}) {
        Run({"Component|Advance|Select...|" + std::to_string(c.window)});
        // The menu state is worked out only by this call, so it must follow each change of window
        // before IsEnabled is asked.
        UpdateComponentMenus(*frame, frame->Current());
        EXPECT_EQ(frame->IsEnabled(kIdDeleteComponent), c.del) << c.window;
        EXPECT_EQ(frame->IsEnabled(kIdPeak), c.peak) << c.window;
        EXPECT_EQ(frame->IsEnabled(kIdBackground), c.background) << c.window;
        EXPECT_EQ(frame->IsEnabled(kIdSubtract), c.subtract) << c.window;
        EXPECT_EQ(frame->IsEnabled(kIdAdjust), c.adjust) << c.window;
    }
    Run({"Component|Change|New|4"});
    UpdateComponentMenus(*frame, frame->Current());
    EXPECT_TRUE(frame->IsEnabled(kIdPeak));
    EXPECT_TRUE(frame->IsEnabled(kIdBackground));
    EXPECT_FALSE(frame->IsEnabled(kIdSubtract));
    EXPECT_FALSE(frame->IsEnabled(kIdAdjust));
    Run({"Component|Change|MultiLine|X-satel/Mg K-1234|0x3f|0x0"});
    UpdateComponentMenus(*frame, frame->Current());
    EXPECT_FALSE(frame->IsEnabled(kIdSubtract));  // a source set has nothing of its own
}

// Every button of the X source dialog runs as its own command with its own
// line (Adjust included), and the lines replay to the same set.
TEST_F(FrameTest, XSourceDialogButtonsRecordLinesThatReplay) {
    const std::vector<std::string> setUp = {"Component|Change|New|1",
                                            "Component|Change|MultiLine|X-satel/Mg K-1234|0x3f|0x0"};
    Run(setUp);
    // Remembering the length of the log cuts off the set-up lines, which are put in front again
    // for the replay.
    const std::size_t logged = ui.log.size();
    ui.texts = {std::string("Beta")};
    // Stands in for the user in the adjust dialog by raising parameter 1 by 0.25. The logged
    // Adjust line must carry the new value for the replay to arrive at it.
    ui.adjust = [](ParameterSet& set, AdjustHost*, const std::string&) {
        set[1].SetValue(set[1].Value + 0.25);
        return 5100;
    };
    ui.configure = [](XSourceConfig& dialog) {
        dialog.Selection = 0;
        dialog.OnInsert();
        dialog.Selection = 2;
        dialog.OnDelete();
        dialog.OnAdjust();
    };
    ASSERT_TRUE(frame->HandleCommand(kIdConfigureXSource));
    const std::string lines = ui.log.substr(logged);
    EXPECT_NE(lines.find("|Configure X source...|Insert|0|Beta\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("|Configure X source...|Delete|2\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("Component|Change|Adjust|1|"), std::string::npos) << lines;

    std::vector<std::string> replay = setUp;
    std::stringstream in(lines);
    for (std::string line; std::getline(in, line);) replay.push_back(line);
    auto again = Open();
    ASSERT_NE(again, nullptr);
    Run(*again, replay);
    // The cast to a reference throws if the window holds another kind, so the test fails here and
    // does not go on with a wrong object.
    const auto& made = dynamic_cast<const XSatellites&>(frame->Current());
    const auto& replayed = dynamic_cast<const XSatellites&>(again->Current());
    ASSERT_EQ(replayed.LineCount, made.LineCount);
    for (int k = 0; k < made.LineCount; ++k) EXPECT_EQ(replayed.LineName(k), made.LineName(k));
    for (int i = 0; i < made.Count(); ++i) EXPECT_EQ(replayed[i].Value, made[i].Value) << i;
    // On another kind the command refuses before reading anything.
    Run({"Component|Change|New|2", "Component|Change|Peak|Gauss|0x0|0x0",
         "Settings|XPS|Configure X source...|Delete|0"});
    EXPECT_EQ(ui.messages.back().caption, "Current component is no X source");
}

// A model file runs whole or not at all: one that does not fit the window
// it runs on (another kind of spectrum, windows or parameters the model
// does not have) is refused before its first line, with the reason.
TEST_F(FrameTest, ModelFileThatDoesNotFitChangesNothing) {
    Run(kModel);
    // Adds a link to the model, so that the saved file has to restore more than plain components.
    Run({"Component|Advance|Select...|2", "Component|Link|Parameter...|2|=|1|0"});
    ASSERT_TRUE(frame->HandleCommand(kIdSaveModel));
    std::vector<std::string> model;
    {
        std::ifstream in("model.lrn");
        for (std::string l; std::getline(in, l);) model.push_back(l.empty() || l.back() != '\r' ? l : l.substr(0, l.size() - 1));
    }
    // Returns a full path. The stream is closed when the lambda ends, so the file is complete
    // before the batch opens it.
    auto write = [](const std::string& name, const std::vector<std::string>& lines) {
        std::ofstream out(name);
        for (const std::string& l : lines) out << l << "\n";
        return (fs::current_path() / name).string();
    };
    // The model with one more line, given in window 2.
    auto with = [&](std::string line) {
        std::vector<std::string> l = model;
        l.insert(l.end() - 1, {"Component|Advance|Select...|2", std::move(line)});
        return l;
    };
    const struct {
        const char* name;
        std::vector<std::string> lines;
        const char* why;
    } cases[] = {
        {"window.lrn", with("Component|Advance|Select...|9"), "there is no window 9"},
        {"parameter.lrn", with("Component|Change|Adjust|7|0|0|1|2|0|0|8|3"), "has no parameter #7"},
        // Found before the first line runs, not half way through the model.
        {"number.lrn", with("Component|Change|Adjust|0|0|0|1x|2|0|0|8|3"), "no number"},
        {"master.lrn", with("Component|Link|Parameter...|0|=|8|0"), "no master window"},
        {"kind.lrn", with("Component|Change|Peak|Gaussian|0x0|0x0"), "no kind 'Gaussian'"},
    };
    for (const auto& c : cases) {
        auto fresh = Open();
        ASSERT_NE(fresh, nullptr);
        // Problems add up over runs, so they are cleared to make the expected number of one belong
        // to this file alone.
        Batch().ClearProblems();
        Run(*fresh, {"Batch|Execute|" + write(c.name, c.lines)});
        // One entry is the bare root, which proves that not even the first New of the model was
        // run.
        EXPECT_EQ(fresh->Spectrum().CurrentComponents().size(), 1u) << c.name;
        ASSERT_EQ(Batch().Problems().size(), 1u) << c.name;
        EXPECT_NE(Batch().Problems()[0].find("does not fit this window"), std::string::npos) << Batch().Problems()[0];
        EXPECT_NE(Batch().Problems()[0].find(c.why), std::string::npos) << Batch().Problems()[0];
        EXPECT_EQ(ui.messages.back().caption, "Model file does not fit");
    }

    // A two-dimensional spectrum has no such commands.
    auto matrix = std::make_unique<Spectrum2Dim>();
    matrix->PointCount = 4;
    matrix->Rows = matrix->Columns = 2;
    ASSERT_TRUE(matrix->Allocate(nullptr));
    SpectrumFrameModel flat(std::move(matrix), "matrix.bin", ui, nullptr, DefaultContext());
    Batch().ClearProblems();
    Run(flat, {"Batch|Execute|" + write("model1d.lrn", model)});
    EXPECT_EQ(flat.Spectrum().CurrentComponents().size(), 1u);
    ASSERT_EQ(Batch().Problems().size(), 1u);
    EXPECT_NE(Batch().Problems()[0].find("does not fit this window"), std::string::npos) << Batch().Problems()[0];

    // The file as saved rebuilds the model on a fresh window of the spectrum.
    auto fresh = Open();
    ASSERT_NE(fresh, nullptr);
    Batch().ClearProblems();
    Run(*fresh, {"Batch|Execute|" + write("model.lrn", model)});
    // The message text is evaluated only when the check fails, which means that the list has an
    // entry and front() is valid.
    EXPECT_TRUE(Batch().Problems().empty()) << Batch().Problems().front();
    EXPECT_EQ(Windows(*fresh), Windows(*frame));
}

// Like every result file, the model file never takes the place of the
// batch file being recorded.
TEST_F(FrameTest, ModelFileIsNotWrittenOverTheRecording) {
    // The recording gets the very name that saving the model uses. Saving over it would lose the
    // lines recorded so far.
    Run({"Batch|New|model.lrn"});
    ASSERT_TRUE(Batch().Recording());
    ASSERT_TRUE(frame->HandleCommand(kIdSaveModel));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "Cannot write model.lrn over the batch file being recorded");
    // The recording is closed before the file is read, so that what is searched is its final
    // content.
    Run({"Batch|Close"});
    EXPECT_FALSE(Batch().Recording());
    EXPECT_EQ(Slurp("model.lrn").find("Model prepared by"), std::string::npos);
}

TEST_F(FrameTest, TwoComponentsMayFollowEachOther) {
    Run(kModel);
    // Window 3 takes its energy from window 2, window 2 its width from window 3.
    Run({"Component|Link|Parameter...|0|+|2|0", "Component|Advance|Select...|2",
         "Component|Link|Parameter...|2|=|3|2", "Component|Change|Adjust|1|0|1|500|20000|10|1|8|1"});
    EXPECT_TRUE(ui.messages.empty());
    ComponentBase& two = frame->Current();
    ComponentBase& three = *frame->Spectrum().CurrentComponents()[3];
    EXPECT_DOUBLE_EQ(two[2].EffectiveValue(), three[2].Value);
    EXPECT_TRUE(three[0].IsLinked());
    EXPECT_DOUBLE_EQ(two[1].Value, 500);
}

TEST_F(FrameTest, SupplementsAttachOnceAndNeverInACircle) {
    Run(kModel);
    // The lines build the satellite set in window 4 and then attach it to the peak in window 2,
    // which is current when the link line runs. The peak's list holds a pointer to the set, not a
    // copy.
    Run({"Component|Change|New|4", "Component|Change|MultiLine|X-satel/Mg K-1234|0x3f|0x0",
         "Component|Advance|Select...|2", "Component|Link|MultiLine...|4"});
    ComponentBase* peak = frame->Spectrum().CurrentComponents()[2].get();
    ComponentBase* satellites = frame->Spectrum().CurrentComponents()[4].get();
    ASSERT_EQ(peak->Attachments.size(), 1u);
    EXPECT_EQ(peak->Attachments[0], satellites);
    EXPECT_EQ(LastLogLine(), "Component|Link|MultiLine...|4");
    // The satellite set acting on itself would recompute forever.
    ui.messages.clear();
    Run({"Component|Advance|Select...|4", "Component|Link|MultiLine...|4"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Link error");
    EXPECT_TRUE(satellites->Attachments.empty());
}

TEST_F(FrameTest, SubtractLowersTheCountsByThePeak) {
    Run(kModel);
    Run({"Component|Advance|Select...|2"});
    Spectrum1Dim& s = *frame->Data();
    // Subtract removes the component, so this reference is dead after the command. The channel
    // range and the peak's values are read beforehand for that reason.
    ComponentBase& peak = frame->Current();
    const int first = peak.FirstChannel, last = peak.LastChannel;
    std::vector<float> before(s.Counts(), s.Counts() + s.PointCount), values;
    for (int ch = first; ch <= last; ++ch) values.push_back(peak.GetValue(ch));
    Run({"Component|Change|Subtract"});
    EXPECT_EQ(frame->Spectrum().CurrentComponents().size(), 3u);
    for (int ch = first; ch <= last; ++ch)
        EXPECT_NEAR(s.GetCount(ch), before[ch] - values[ch - first], 1e-3) << ch;
    // Channels outside the peak's range must keep exactly the same count, while those inside allow
    // for float rounding.
    for (int ch = 0; ch < s.PointCount; ++ch) {
        if (ch < first || ch > last) {
            EXPECT_EQ(s.GetCount(ch), before[ch]) << ch;
        }
    }
}

TEST_F(FrameTest, ExcitationEnergyCommands) {
    Run({"Settings|XPS|Adjust X energy...|1486.6"});
    EXPECT_FLOAT_EQ(frame->Current1D()->Excitation, 1486.6f);
    // Only the start of the line is compared, as further fields may follow the energy.
    EXPECT_EQ(LastLogLine().rfind("Settings|XPS|Adjust X energy...|1486.6", 0), 0u);
    // Interactive selection of "None", then the list opens with "None" chosen.
    ui.choices.push_back(0);
    ASSERT_TRUE(frame->HandleCommand(kIdSelectXEnergy));
    EXPECT_FLOAT_EQ(frame->Current1D()->Excitation, -1.0f);
    // No choice is waiting in the fake interface this time, so the dialog counts as cancelled. It
    // is opened just to see which entry it preselects: entry 0, matching the stored energy of -1.
    ASSERT_TRUE(frame->HandleCommand(kIdSelectXEnergy));  // cancelled
    EXPECT_EQ(ui.lastInitial, 0);
    ASSERT_GE(ui.lastChoices.size(), 3u);
    EXPECT_EQ(ui.lastChoices[1], "Continuous");
    // A source name selects its photon energy; reopening preselects it.
    ui.choices.push_back(2);
    ASSERT_TRUE(frame->HandleCommand(kIdSelectXEnergy));
    EXPECT_GT(frame->Current1D()->Excitation, 1000.0f);
    ASSERT_TRUE(frame->HandleCommand(kIdSelectXEnergy));
    EXPECT_EQ(ui.lastInitial, 2);
    Run({"Settings|XPS|BindingE scale...|0"});
    EXPECT_EQ(frame->Current().ScaleFlags & ScaleFlagBinding, 0u);
    EXPECT_EQ(LastLogLine(), "Settings|XPS|BindingE scale...|0");
}

TEST_F(FrameTest, LinkAcrossSpectraInMultiMode) {
    Run(kModel);
    auto other = Open();
    ASSERT_NE(other, nullptr);
    Run(*other, {"Component|Change|New|1", "Settings|Display|Zoom...|300|275|0|4000",
                 "Settings|Display|Marker...|290|280", "Component|Change|Peak|Gauss|0x0|0x0"});
    // In this mode a link line has one more field, the dataset ahead of the master window, so
    // 0|=|0|2|0 means window 2, parameter 0 of dataset 0. The fixture's frame was opened first and
    // is therefore dataset 0.
    Settings().EvaluationMode = 2;
    // Datasets are numbered over the open frames: frame 0, then frame 1.
    Run(*other, {"Component|Link|Parameter...|0|=|0|2|0"});
    ComponentBase& slave = other->Current();
    ASSERT_TRUE(slave[0].IsLinked());
    EXPECT_EQ(slave[0].Master, frame->Spectrum().CurrentComponents()[2].get());
    EXPECT_EQ(LastLogLine(), "Component|Link|Parameter...|0|=|0|2|0");
    EXPECT_DOUBLE_EQ(slave[0].EffectiveValue(), frame->Spectrum().CurrentComponents()[2]->ParameterValue(0));
    // Slave and master know each other by pointer across two spectra. Destroying the slave's frame
    // must take it off the master's books, or the master would keep a pointer to a dead component
    // and could not be deleted. The reference slave is dead from here on.
    other.reset();  // closing the slave's spectrum releases the link
    EXPECT_FALSE(frame->Spectrum().CurrentComponents()[2]->IsMaster());
}

// A plain test without the fixture, so it installs the component hooks and the fake interface
// itself before it builds the frame. A matrix shares the window commands New and Previous with
// one-dimensional spectra. Commands outside its menus return false, while Peak is handled but only
// answers that it is not implemented.
TEST(TwoDimFrame, ComponentCommandsWithoutFunctions) {
    InstallComponentHooks();
    FakeUi ui;
    Batch().SetUi(&ui);
    auto s = std::make_unique<Spectrum2Dim>();
    s->PointCount = 4;
    s->Rows = s->Columns = 2;
    ASSERT_TRUE(s->Allocate(nullptr));
    SpectrumFrameModel frame(std::move(s), "matrix.bin", ui, nullptr, DefaultContext());
    EXPECT_FALSE(frame.IsOneDim());
    EXPECT_FALSE(frame.HandleCommand(kIdExclude));          // not in this frame's menus
    EXPECT_FALSE(frame.HandleCommand(kIdBindingEnergyScale));
    ASSERT_TRUE(frame.HandleCommand(kIdNewComponent));
    EXPECT_EQ(frame.Spectrum().CurrentComponents().size(), 2u);
    EXPECT_EQ(frame.Current().WindowNumber, 1);
    ASSERT_TRUE(frame.HandleCommand(kIdPeak));  // 2-D components hold no function
    EXPECT_EQ(ui.messages.back().text, "this is not (yet) implemented");
    ASSERT_TRUE(frame.HandleCommand(kIdPrevious));
    EXPECT_EQ(frame.Current().WindowNumber, 0);
    EXPECT_EQ(frame.StatusText(0).rfind("Component#0/2: ", 0), 0u) << frame.StatusText(0);
}

}  // namespace
}  // namespace kiv
