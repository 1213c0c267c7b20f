// Replays that once gave other numbers than the session they recorded, each
// run as a user would: commands given, their lines recorded, the recording
// executed in a fresh session.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <tuple>
#include <sstream>

#include "../batch/BatchTestSupport.h"
#include "../support/FakeUi.h"
#include "ReplayFolder.h"
#include "app/Session.h"
#include "batch/Fields.h"
#include "commands/model/UndoHistory.h"
#include "commands/spectrum/ResultFiles.h"
#include "commands/SpectrumFrameModel.h"
#include "components/Component1Dim.h"
#include "menus/CommandIds.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

// Drives a session by batch lines or scripted dialog answers, then checks what it recorded and, in
// most tests, what those lines do when executed again. Headless owns one session and its scripted
// UI, but the batch runner with its log, the settings and the default context are shared by the
// whole process. Building a second Headless therefore resets the settings and empties the log, so
// a test has to copy out the first session's lines, and any setting it compares, before that.
// Execute takes the batch path, while HandleCommand and MouseZoom take the interactive one; both
// write to the same log.
std::string Data(const std::string& name) { return std::string(KIV_TEST_DATA) + "/" + name; }

// A session like kiv-batch's, result files in its own folder.
class Headless {
public:
    // The session gets a reference to ui, which is declared above it and so is built first and
    // destroyed last. Keep that member order.
    explicit Headless(const fs::path& dir) : dir_(dir), session_(ui, DefaultContext()) {
        fs::create_directories(dir);
        ResetSettings();
        Batch().ClearProblems();
        // Emptied rather than deleted, as the recorder goes on writing to this file. Afterwards it
        // holds this session's lines only, which Recorded relies on. resize_file throws if the
        // file does not exist.
        fs::resize_file(Batch().LogFilePath(), 0);
        session_.spectrumOpener = [this](const std::string& path, Session& s) {
            auto frames = OpenSpectrumFrames(s.Context(), path, s.GetUi(), &s.MainFrame());
            for (auto& f : frames) {
                f->resultDirectory = dir_.string();
                // The plain pointer has to be taken before the move below hands the frame to the
                // session. frames_ owns nothing; its pointers are good only while the session
                // keeps the frames.
                frames_.push_back(f.get());
                s.AddFrame(std::move(f));
            }
            // The moved-from entries still count, so this reports whether the file gave at least
            // one frame.
            return !frames.empty();
        };
    }
    // Runs the lines to their end before it returns, so a test can look at the model straight
    // away. The starting target is the frame opened last, or the main frame while none is open,
    // which is how a first call can begin with a load. A failed ASSERT here leaves only this
    // function, not the test that called it.
    void Execute(std::vector<std::string> lines) {
        Batch().SetTarget(frames_.empty() ? static_cast<CommandFrame*>(&session_.MainFrame()) : frames_.back());
        ASSERT_TRUE(Batch().PushInput("test.lrn", std::move(lines)));
        session_.RunBatchToEnd();
    }
    // The lines this session recorded.
    std::vector<std::string> Recorded() const {
        // The log is read afresh at each call and returned as a copy, so later commands do not
        // change a result already taken.
        std::vector<std::string> lines;
        std::istringstream in(test::ReadFile(Batch().LogFilePath()));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    std::string File(const std::string& name) const { return test::ReadFile((dir_ / name).string()); }
    // Counts from the first frame opened, whereas Execute starts at the last; the two differ once
    // a file opens several windows. With no such frame, at() throws.
    SpectrumFrameModel& Frame(std::size_t k = 0) { return *frames_.at(k); }
    Session& GetSession() { return session_; }

    test::FakeUi ui;

private:
    fs::path dir_;
    Session session_;
    std::vector<SpectrumFrameModel*> frames_;
};

class ReplayCases : public ::testing::Test {
protected:
    void SetUp() override {
        // The first call of ReplayFolder also makes that folder the working directory, so it has
        // to come before a Headless touches the log.
        root = test::ReplayFolder() / "cases";
        fs::create_directories(root);
    }
    fs::path Dir(const std::string& name) {
        // The test's name is part of the folder's name, so "a" in one test never meets "a" in
        // another. Within a test the same name gives the same path, which lets a later session
        // read files an earlier one saved.
        return root / (::testing::UnitTest::GetInstance()->current_test_info()->name() + name);
    }
    fs::path root;
};

// Has to stay above kLinkedModel, which copies it: globals of one source file are initialised in
// the order they are written.
const std::string kLoad = "File|Spectrum|Load...|" + Data("columns/C1s_sample.csv");

// Two peaks; the second's area is linked to the first's by Add.
const std::vector<std::string> kLinkedModel = {
    kLoad,
    "Component|Change|New|1",
    "Settings|Display|Zoom...|300|275|0|4000",
    "Settings|Display|Marker...|290|280",
    "Component|Change|Peak|Gauss|0x0|0x0",
    "Component|Change|New|2",
    "Settings|Display|Zoom...|300|275|0|4000",
    "Settings|Display|Marker...|286|283",
    "Component|Change|Peak|Gauss|0x0|0x0",
    "Component|Link|Parameter...|1|+|1|1",
};

TEST_F(ReplayCases, AdjustOfAnAddLinkedParameterReplaysToTheSameValue) {
    std::string recording;
    double shown = 0;
    {
        Headless first(Dir("a"));
        first.Execute(kLinkedModel);
        // The dialog sets the linked intensity as the user sees it.
        double wanted = 0;
        // Stands in for the dialog. SetValue is given the effective value, link included, so the
        // recorded line has to carry enough to reach the same effective value through the link
        // again. The factor and the offset move it away from the old value, so a replay that
        // ignored the line would show.
        first.ui.adjust = [&wanted](ParameterSet& set, AdjustHost*, const std::string&) {
            wanted = set[1].EffectiveValue() * 1.1 + 0.5;
            set[1].SetValue(wanted);
            return DialogOk;
        };
        ASSERT_TRUE(first.Frame().HandleCommand(kIdAdjust));
        shown = first.Frame().Current()[1].EffectiveValue();
        // A relative tolerance, since taking the link out of the value and putting it back may
        // round. The replay further down is compared exactly, because it has to repeat the same
        // rounding.
        EXPECT_NEAR(shown, wanted, 1e-9 * std::fabs(wanted));
        for (const std::string& l : first.Recorded()) recording += l + "\n";
    }
    Headless again(Dir("b"));
    std::vector<std::string> lines;
    std::istringstream in(recording);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    again.Execute(lines);
    EXPECT_EQ(again.Frame().Current()[1].EffectiveValue(), shown);
    EXPECT_TRUE(Batch().Problems().empty());
}

TEST_F(ReplayCases, SettingsFromABatchAreRecordedAndAMultiModeLinkReplays) {
    std::vector<std::string> recorded;
    {
        Headless first(Dir("a"));
        // The settings come before the model so that Multi mode is already on when the link line
        // is read; that line has one field more than its counterpart in kLinkedModel.
        std::vector<std::string> lines = {"Settings|Evaluate|Mode|2", "Settings|Evaluate|Uncertainty mode|1"};
        lines.insert(lines.end(), kLinkedModel.begin(), kLinkedModel.end());
        lines.back() = "Component|Link|Parameter...|1|+|0|1|1";  // dataset entry 0 in Multi mode
        first.Execute(lines);
        ASSERT_TRUE(first.Frame().Current()[1].IsLinked());
        recorded = first.Recorded();
        EXPECT_EQ(recorded[0], "Settings|Evaluate|Mode|2");
    }
    Headless again(Dir("b"));
    again.Execute(recorded);
    // The constructor of the second session reset the settings, so these values can only have come
    // from the recorded lines.
    EXPECT_EQ(Settings().EvaluationMode, 2);
    EXPECT_EQ(Settings().UncertaintyMode, 1);
    EXPECT_TRUE(again.Frame().Current()[1].IsLinked());
    // Replaying a recording records it again unchanged, so a replayed session can itself be
    // replayed.
    EXPECT_EQ(again.Recorded(), recorded);
}

TEST_F(ReplayCases, EmptyAndBarHoldingFieldsReadBack) {
    Headless first(Dir("a"));
    first.Execute({kLoad, "Component|Change|New|1"});
    // Each label is awkward in its own way: nothing at all, a separator inside, a lone quote, and
    // quotes followed by a separator.
    for (const std::string label : {"", "a|b", "\"", "\"\"|"}) {
        first.ui.texts.push_back(label);
        ASSERT_TRUE(first.Frame().HandleCommand(kIdLabel));
    }
    first.ui.texts.push_back(std::string(""));
    ASSERT_TRUE(first.Frame().HandleCommand(kIdLabel));
    // Taken as a copy before the loop, whose own Execute calls add further lines to the log.
    const std::vector<std::string> recorded = first.Recorded();
    EXPECT_EQ(recorded.back(), "Component|Change|Label|\"\"");
    // Each label line replays to its label, and the line after an empty
    // label is not taken as its answer.
    for (const std::string& line : recorded) {
        if (line.rfind("Component|Change|Label|", 0) != 0) continue;
        first.Execute({line, "Component|Change|New|2"});
        // Three are the root, window 1 and window 2. The first line replayed holds the empty
        // label: had it swallowed the next line as its answer, window 2 would be missing and the
        // count would be 2. Later rounds name window 2 again and the count stays at 3.
        EXPECT_EQ(first.Frame().Spectrum().CurrentComponents().size(), 3u) << line;
        // Back to window 1, so that the next label does not land on window 2.
        first.Execute({"Component|Advance|Select...|1"});
    }
    EXPECT_EQ(first.Frame().Current().Label, "");
    // Inside a quoted field a bar is plain text and a doubled quote stands for one, so "a|b""c"
    // reads as a|b"c.
    first.Execute({"Component|Change|Label|\"a|b\"\"c\""});
    EXPECT_EQ(first.Frame().Current().Label, "a|b\"c");
    // Old files read as before: a field without quotes is taken as it is.
    first.Execute({"Component|Change|Label|plain \"text\""});
    EXPECT_EQ(first.Frame().Current().Label, "plain \"text\"");
}

TEST_F(ReplayCases, AQuoteThatDoesNotCloseStopsTheBatchAndChangesNothing) {
    Headless first(Dir("a"));
    first.Execute({kLoad, "Component|Change|New|1", "Component|Change|Label|Kept"});
    Batch().ClearProblems();
    // The opening quote takes in the rest of its line, bars included, and never finds its end.
    // Neither the New|2 inside it nor the line after it may run, which leaves the root and window
    // 1.
    first.Execute({"Component|Change|Label|\"open|Component|Change|New|2", "Component|Change|New|3"});
    EXPECT_EQ(first.Frame().Current().Label, "Kept");
    EXPECT_EQ(first.Frame().Spectrum().CurrentComponents().size(), 2u);
    ASSERT_EQ(Batch().Problems().size(), 1u);
    EXPECT_NE(Batch().Problems()[0].find("Quoted field not closed"), std::string::npos) << Batch().Problems()[0];
}

TEST_F(ReplayCases, ALoadOfAFileWithABarInItsNameReplays) {
    const fs::path odd = root / "odd|name.csv";
    fs::copy_file(Data("columns/C1s_sample.csv"), odd, fs::copy_options::overwrite_existing);
    std::vector<std::string> recorded;
    {
        Headless first(Dir("a"));
        first.ui.files.push_back(odd.string());
        first.GetSession().MainFrame().HandleCommand(kIdSpectrumLoad);
        recorded = first.Recorded();
        ASSERT_EQ(recorded.size(), 1u);
        // The bar in the name forces the quotes; without them the path would be read as two
        // fields.
        EXPECT_EQ(recorded[0], "File|Spectrum|Load...|\"" + odd.string() + "\"");
    }
    Headless again(Dir("b"));
    again.Execute(recorded);
    EXPECT_TRUE(Batch().Problems().empty());
    EXPECT_EQ(again.Frame().sourcePath, odd.string());
}

TEST_F(ReplayCases, AMouseZoomIsOneCommandRecordedOnce) {
    Headless first(Dir("a"));
    first.Execute({kLoad, "Component|Change|New|1", "Settings|Display|Marker...|295|290"});
    // Drops the setup lines, so that the count below covers the zoom alone.
    fs::resize_file(Batch().LogFilePath(), 0);
    ASSERT_TRUE(first.Frame().MouseZoom(298.25, 280.5, 1200, 5000));
    const std::vector<std::string> recorded = first.Recorded();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0], "Settings|Display|Zoom...|298.25|280.5|1200|5000");
    const Component1Dim& c = *first.Frame().Current1D();
    // The tuple holds copies. The markers are in it as well as the axes, so a zoom that moved them
    // differently on replay would be noticed.
    const auto state = std::tuple(c.FirstMarker, c.LastMarker, c.FirstShown, c.LastShown, c.EnergyAxisStart,
                                  c.EnergyAxisEnd, c.IntensityAxisStart, c.IntensityAxisEnd);
    Headless again(Dir("b"));
    again.Execute({kLoad, "Component|Change|New|1", "Settings|Display|Marker...|295|290", recorded[0]});
    const Component1Dim& r = *again.Frame().Current1D();
    EXPECT_EQ(std::tuple(r.FirstMarker, r.LastMarker, r.FirstShown, r.LastShown, r.EnergyAxisStart, r.EnergyAxisEnd,
                         r.IntensityAxisStart, r.IntensityAxisEnd),
              state);
}

TEST_F(ReplayCases, NumbersAreRecordedWithEveryDigitAndOverflowIsRefused) {
    Headless first(Dir("a"));
    first.Execute({kLoad, "Spectrum|Correct|Energy scale|Adjust|0.123456|1.0001234", "Component|Change|New|1",
                   "Component|Change|Peak|Gauss|0x0|0x0", "Component|Change|Adjust|1|0|270|1.234567|310|0|0|8|2"});
    const std::vector<std::string> recorded = first.Recorded();
    EXPECT_EQ(recorded[1], "Spectrum|Correct|Energy scale|Adjust|0.123456|1.0001234");
    EXPECT_EQ(recorded.back(), "Component|Change|Adjust|1|0|270|1.234567|310|0|0|8|2");
    // Answers from a dialog too: the shortest text of the exact value.
    first.ui.adjust = [](ParameterSet& set, AdjustHost*, const std::string&) {
        // As a double this sum is 0.30000000000000004. The recorded 0.3 is the shortest text that
        // reads back as the float 0.3f.
        set[0].Value = 0.1 + 0.2;
        return DialogOk;
    };
    ASSERT_TRUE(first.GetSession().MainFrame().HandleCommand(kIdUncertaintyPercentage));
    EXPECT_EQ(first.Recorded().back(), "Settings|Evaluate|Uncertainty percentage|0.3");
    EXPECT_FLOAT_EQ(Settings().UncertaintyPercentage, 0.3f);
    first.ui.messages.clear();
    // Beyond the range of a double, so a plain conversion would give infinity. The setting has to
    // keep its old value and the log its old last line.
    first.Execute({"Settings|Evaluate|Uncertainty percentage|1e999"});
    EXPECT_FLOAT_EQ(Settings().UncertaintyPercentage, 0.3f);
    ASSERT_EQ(first.ui.messages.size(), 1u);  // refused
    EXPECT_NE(first.Recorded().back().find("0.3"), std::string::npos);  // nothing recorded as inf
}

TEST_F(ReplayCases, EveryRegionOfAVamasFileIsReachable) {
    Headless h(Dir("a"));
    h.Execute({"File|Spectrum|Load...|" + Data("vamas/0-150W.vms")});
    const auto& frames = DefaultContext().SpectrumFrames();
    ASSERT_GE(frames.size(), 2u);
    std::set<std::string> titles;
    for (const SpectrumFrameModel* f : frames) titles.insert(f->Title());
    EXPECT_EQ(titles.count("0-150W.vms: C 1s"), 1u);
    EXPECT_EQ(titles.size(), frames.size());  // every window told apart
    // By number and by title; the lines that follow reach that window.
    h.Execute({"File|Spectrum|Select...|2", "Component|Change|New|5", "File|Spectrum|Select...|" + frames[0]->Title(),
               "Component|Change|New|7"});
    EXPECT_EQ(frames[1]->Current().WindowNumber, 5);
    EXPECT_EQ(frames[0]->Current().WindowNumber, 7);
    EXPECT_TRUE(Batch().Problems().empty());
    // A window chosen with the mouse is recorded as its Select... line just
    // before the next line; focus passing to and fro records nothing.
    const std::size_t before = h.Recorded().size();
    // The last selection recorded was frames[0]. Going to frames[1] and back ends where the log
    // already stands, so no line is due.
    SpectrumFrameActivated(Batch(), *frames[1]);
    SpectrumFrameActivated(Batch(), *frames[0]);
    EXPECT_EQ(h.Recorded().size(), before);
    SpectrumFrameActivated(Batch(), *frames[1]);
    SpectrumFrameActivated(Batch(), *frames[1]);  // focus back after a dialog: nothing new
    h.Execute({"Component|Change|New|3"});
    const std::vector<std::string> recorded = h.Recorded();
    const std::vector<std::string> tail(recorded.begin() + static_cast<std::ptrdiff_t>(before), recorded.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"File|Spectrum|Select...|2", "Component|Change|New|3"}));
}

TEST_F(ReplayCases, SelectingAWindowThatIsNotOpenStopsTheBatch) {
    Headless h(Dir("a"));
    h.Execute({kLoad});
    // One number past the open windows, one below the first, and a title nobody has. The count of
    // 1 in each round is the root alone: the New line after the failed selection did not run.
    for (const std::string which : {"20", "0", "no such window"}) {
        Batch().ClearProblems();
        h.ui.messages.clear();
        h.Execute({"File|Spectrum|Select...|" + which, "Component|Change|New|4"});
        EXPECT_EQ(h.Frame().Spectrum().CurrentComponents().size(), 1u) << which;
        ASSERT_FALSE(Batch().Problems().empty()) << which;
        EXPECT_EQ(Batch().Problems()[0], "No open spectrum window '" + which + "'");
        ASSERT_FALSE(h.ui.messages.empty());
    }
}

// The whole model: windows, kinds, labels, attachments, links, every
// parameter record and the excluded ranges.
TEST_F(ReplayCases, ModelFileRebuildsTheIdenticalModel) {
    std::vector<std::string> lines = kLinkedModel;
    // The label's last bar ends the field and is not part of it, so the label is: first "peak".
    // Selecting window 1 afterwards makes it the current one, which the model file has to restore
    // too.
    lines.insert(lines.end(), {"Component|Change|Label|first \"peak\"|", "Component|Change|Adjust|2|0|0.5|1.75|3|0|0|8|3",
                               "Component|Advance|Select...|1", "Component|Change|Label|C 1s",
                               "Spectrum|Evaluate|Exclude|299|298", "Spectrum|Save|Components", "Spectrum|Save|Model"});
    std::string comps, model;
    {
        Headless first(Dir("a"));
        first.Execute(lines);
        comps = first.File("comps.dat");
        model = first.File("model.lrn");
        ASSERT_FALSE(model.empty());
    }
    Headless again(Dir("b"));
    // The load comes first because the model needs an open spectrum to act on. The save lines wait
    // until the executed file has run, and write into this session's own folder.
    std::vector<std::string> rebuild = {kLoad, "Batch|Execute|" + (Dir("a") / "model.lrn").string(),
                                        "Spectrum|Save|Components", "Spectrum|Save|Model"};
    again.Execute(rebuild);
    EXPECT_TRUE(Batch().Problems().empty());
    EXPECT_EQ(again.File("comps.dat"), comps);
    EXPECT_EQ(again.File("model.lrn"), model);
    EXPECT_EQ(again.Frame().Current().Label, "C 1s");
    auto& list = again.Frame().Spectrum().CurrentComponents();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2]->Label, "first \"peak\"");
    EXPECT_TRUE((*list[2])[1].IsLinked());
    EXPECT_EQ(again.Frame().Spectrum().CurrentExclusions().size(), 1u);

    // On another spectrum it is the starting point.
    Headless other(Dir("c"));
    other.Execute({"File|Spectrum|Load...|" + Data("columns/0-150W_NiWC1s_C1s.txt"),
                   "Batch|Execute|" + (Dir("a") / "model.lrn").string()});
    EXPECT_TRUE(Batch().Problems().empty());
    EXPECT_EQ(other.Frame().Spectrum().CurrentComponents().size(), 3u);
}

// After a fit, a label and an adjusted parameter, undo and redo: the log
// replays to the model on screen, every number and the label included.
TEST_F(ReplayCases, UndoAndRedoReplayToTheModelOnScreen) {
    std::vector<std::string> recorded;
    std::string comps, model;
    {
        Headless first(Dir("a"));
        first.Execute({kLoad, "Component|Change|New|1", "Settings|Display|Zoom...|300|275|0|4000",
                       "Settings|Display|Marker...|290|280", "Component|Change|Peak|Gauss|0x0|0x0",
                       "Spectrum|Evaluate|Fit"});
        SpectrumFrameModel& frame = first.Frame();
        UndoHistory history;
        // Brackets a command with Begin and End, so that each call makes one undo step. The setup
        // above was run outside it and cannot be undone.
        auto step = [&](std::vector<std::string> lines) {
            history.Begin(frame);
            first.Execute(std::move(lines));
            history.End(frame);
        };
        step({"Component|Change|Label|C 1s fitted"});
        step({"Component|Change|Adjust|0|0|100|1000|5000|0|0|8|3"});
        step({"Settings|Display|Marker...|286|284"});
        // Of the steps label, adjust and markers, the first two undos take back the markers and
        // the adjustment, the redo brings the adjustment back, and the last undo removes it again.
        // Only the label is left.
        ASSERT_TRUE(history.Undo(frame));
        ASSERT_TRUE(history.Undo(frame));
        ASSERT_TRUE(history.Redo(frame));
        ASSERT_TRUE(history.Undo(frame));
        EXPECT_EQ(frame.Current().Label, "C 1s fitted");
        first.Execute({"Spectrum|Save|Components", "Spectrum|Save|Model"});
        EXPECT_TRUE(Batch().Problems().empty()) << Batch().Problems().front();
        comps = first.File("comps.dat");
        model = first.File("model.lrn");
        // Read after the saves, so the recording holds the save lines too and the replay writes
        // the files compared below.
        recorded = first.Recorded();
    }
    Headless again(Dir("b"));
    again.Execute(recorded);
    EXPECT_TRUE(Batch().Problems().empty()) << Batch().Problems().front();
    EXPECT_EQ(again.File("comps.dat"), comps);
    EXPECT_EQ(again.File("model.lrn"), model);
}

// A correction has no line that takes it back: the history ends there, and
// undo does nothing rather than show data the log cannot give.
TEST_F(ReplayCases, UndoStopsAtADataCorrection) {
    Headless first(Dir("a"));
    first.Execute({kLoad, "Component|Change|New|1"});
    SpectrumFrameModel& frame = first.Frame();
    UndoHistory history;
    history.Begin(frame);
    first.Execute({"Component|Change|Label|before"});
    history.End(frame);
    ASSERT_TRUE(history.CanUndo());
    history.Begin(frame);
    first.Execute({"Spectrum|Correct|Energy scale|Adjust|0.1|1"});
    history.End(frame);
    // The label step could be undone a moment ago; the correction closes off that earlier step as
    // well as itself.
    EXPECT_FALSE(history.CanUndo());
}

}  // namespace
}  // namespace kiv
