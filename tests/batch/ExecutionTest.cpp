/*
 * Runs batch files through a real BatchProcessor, with fake frames for the windows and a fake user
 * interface that keeps messages, statuses and the log. A test writes its lines into a temporary
 * directory, hands the file to ExecuteFile and steps the processor until it stops executing. Lines
 * are looked up in the menus of the target frame and then of its parent, and handlers registered
 * on the frames read their fields back from the processor. The results are judged by the handled
 * ids, the fields read and the status texts.
 */
#include <gtest/gtest.h>

#include <random>

#include "../support/FakeUi.h"
#include "BatchTestSupport.h"
#include "settings/EvaluationSettings.h"

namespace kiv {
namespace {

class Execution : public ::testing::Test {
protected:
    // The order of these members matters: the processor is built from the directory's path, and
    // the spectrum frame takes the address of the main frame as its parent.
    test::TempDir dir;
    BatchProcessor batch{dir.Path()};
    test::FakeUi ui;
    test::FakeFrame main{batch, MainFrameMenuBar()};
    test::FakeFrame spectrum{batch, Spectrum1DimMenuBar(), &main};
    std::vector<double> excluded;

    void SetUp() override {
        ResetSettings();
        batch.SetUi(&ui);
        batch.SetMainFrame(&main);
        batch.SetTarget(&main);
        main.handlers[kIdAbout] = [] {};
        spectrum.handlers[kIdExclude] = [this] {
            // Each call takes the next field of the running batch, so the order of the two reads
            // is the order of the fields on the line.
            excluded.push_back(batch.ReadReal());
            excluded.push_back(batch.ReadReal());
        };
    }
    // True means that the file was accepted, not that its lines succeeded: a batch that is aborted
    // halfway still gives true. On a refusal no step is run.
    bool Run(const std::string& name, const std::string& content, CommandFrame& from) {
        test::WriteFile(dir.File(name), content);
        if (!batch.ExecuteFile(from, dir.File(name))) return false;
        test::RunToEnd(batch);
        return true;
    }
    int Count(const std::string& status) const {
        int n = 0;
        for (const std::string& s : ui.statuses) n += s == status;
        return n;
    }
};

TEST_F(Execution, FieldsOnTheLineOrOnTheNextLines) {
    ASSERT_TRUE(Run("a.lrn",
                    "Spectrum|Evaluate|Exclude|12|17\n"
                    "Spectrum|Evaluate|Exclude\n3|\n4\n"
                    "Spectrum|Evaluate|exclude|1|2\n",
                    spectrum));
    EXPECT_EQ(excluded, (std::vector<double>{12, 17, 3, 4}));
    // The lower-case line is unknown: one question, answered OK.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Batch error:");
    EXPECT_EQ(ui.messages[0].text,
              "Unknown command 'Spectrum|Evaluate|exclude|1|2'\n in file '" + dir.File("a.lrn") +
                  "', in line #5\nPress OK to continue");
    EXPECT_EQ(spectrum.status[0], "Batch processing finished ");
}

// A file started by a direct call is logged with a leading '#', so replaying the log would skip
// that line instead of running the file.
TEST_F(Execution, StatusAndTheExecuteRecordedAsAComment) {
    ASSERT_TRUE(Run("a.lrn", "Help|About\n", main));
    EXPECT_EQ(ui.statuses[0], "0:Changing to batch level 1");
    EXPECT_EQ(ui.statuses[1], "0:Help|About @1");
    EXPECT_EQ(ui.statuses[2], "1:Line 1");
    EXPECT_EQ(ui.statuses.back(), "0:Batch processing finished ");
    EXPECT_EQ(main.handled, std::vector<int>{kIdAbout});
    EXPECT_EQ(ui.log, "# Batch|Execute|" + dir.File("a.lrn") + "\n");
}

// Covers the three comment marks '#', '/' and ';', an empty line, and line ends with one or two
// carriage returns.
TEST_F(Execution, CommentsAndEmptyLinesOnly) {
    ASSERT_TRUE(Run("c.lrn", "# one\n\n/ two\r\n; three\r\r\n", main));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(main.handled.empty());
    EXPECT_EQ(Count("0:Batch processing finished "), 1);
}

// One About from the inner file and two from the outer make three. The finish is reported once,
// when the outermost file ends, not at each return to a lower level.
TEST_F(Execution, NestedFilesContinueWithTheOuterFile) {
    test::WriteFile(dir.File("inner.lrn"), "Help|About\n");
    ASSERT_TRUE(Run("outer.lrn",
                    "Batch|Execute|" + dir.File("inner.lrn") + "\nHelp|About\nHelp|About\n",
                    main));
    EXPECT_EQ(main.handled.size(), 3u);
    EXPECT_EQ(Count("0:Changing to batch level 2"), 1);
    EXPECT_EQ(Count("0:Batch processing finished "), 1);
    EXPECT_TRUE(batch.Problems().empty());
}

// The main frame has no handler for File|Execute here, so the id is missing from the handled list;
// a line that is found but not handled still raises no question.
TEST_F(Execution, HelpAboutFromASpectrumFrameReachesTheMainFrame) {
    ASSERT_TRUE(Run("a.lrn", "Help|About\nFile|Execute\n", spectrum));
    // Help|About is the spectrum frame's entry; the main frame handles it.
    // File|Execute is found only in the parent.
    EXPECT_EQ(main.handled, std::vector<int>{kIdAbout});
    EXPECT_TRUE(ui.messages.empty());
}

// The lookup goes from a frame up to its parent, not down to its children, so the main frame does
// not find an entry of the spectrum menu.
TEST_F(Execution, SpectrumLineWithTheMainFrameAsTargetIsUnknown) {
    ui.answers = {Answer::Cancel};
    ASSERT_TRUE(Run("a.lrn", "Component|Change|New\nHelp|About\n", main));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(main.handled.empty());  // Cancel stopped everything
    EXPECT_EQ(batch.Level(), 0);
    // A later Execute starts afresh at level 1.
    ASSERT_TRUE(Run("b.lrn", "Help|About\n", main));
    EXPECT_EQ(main.handled, std::vector<int>{kIdAbout});
    EXPECT_EQ(Count("0:Changing to batch level 1"), 2);
}

TEST_F(Execution, CheckItemsToggleBeforeTheCommand) {
    bool seen = false;
    // The handler looks at the check mark while it runs, which tells a toggle made before the
    // command from one made after it.
    spectrum.handlers[kIdAllComponents] = [&] { seen = spectrum.IsChecked(kIdAllComponents); };
    ASSERT_TRUE(Run("a.lrn", "Settings|Display|All components\n", spectrum));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(spectrum.IsChecked(kIdAllComponents));
}

// Each level starts the next with its first line until level 33 is refused, and the refusal ends
// all 32 levels at once. If it skipped just the one line, the second lines would run too, and two
// calls per level would grow to about 2^32 file runs.
TEST_F(Execution, SelfExecutionIsBounded) {
    const std::string self = dir.File("self.lrn");
    ASSERT_TRUE(Run("self.lrn", "Batch|Execute|" + self + "\nBatch|Execute|" + self + "\n", main));
    EXPECT_EQ(batch.Level(), 0);
    EXPECT_EQ(Count("0:Changing to batch level 32"), 1);
    EXPECT_EQ(Count("0:Changing to batch level 33"), 0);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "Batch files nested too deeply");
    EXPECT_EQ(main.status[0], "Batch processing aborted ");
    EXPECT_FALSE(batch.Problems().empty());
}

// The same missing file is reported in a message when the call comes from outside a batch, but
// passed over silently when a batch line names it; the next line then runs.
TEST_F(Execution, MissingFiles) {
    EXPECT_FALSE(batch.ExecuteFile(main, dir.File("none.lrn")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "No such file");
    EXPECT_EQ(batch.Level(), 0);
    ui.messages.clear();
    // From a batch line nothing is shown and the line is done.
    ASSERT_TRUE(Run("a.lrn", "Batch|Execute|" + dir.File("none.lrn") + "\nHelp|About\n", main));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(main.handled, std::vector<int>{kIdAbout});
}

TEST_F(Execution, FromTheMenuAsksForTheFile) {
    test::WriteFile(dir.File("m.lrn"), "Help|About\n");
    ui.files = {dir.File("m.lrn")};
    // With no target set, the command has to make the frame it came from the target.
    batch.SetTarget(nullptr);
    // The call returns with the file waiting; its lines run in the steps below.
    EXPECT_TRUE(main.HandleCommand(kIdBatchExecute));
    EXPECT_EQ(batch.Target(), &main);
    EXPECT_EQ(ui.prompts.back(), "Batch file to execute:*.BAT");
    test::RunToEnd(batch);
    EXPECT_EQ(main.handled, std::vector<int>{kIdAbout});
}

// The remark is stored before the answer counts, so LastRemark has the text although Cancel stops
// the batch before the next line.
TEST_F(Execution, RemarkQuestionCancelStops) {
    ui.answers = {Answer::Cancel};
    ASSERT_TRUE(Run("a.lrn", "Batch|Remark|look here\nHelp|About\n", main));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Batch Remark : ");
    EXPECT_EQ(ui.messages[0].text, "look here\nPress OK to continue");
    EXPECT_EQ(ui.messages[0].icon, Icon::Information);
    EXPECT_TRUE(main.handled.empty());
    EXPECT_EQ(batch.LastRemark(), "look here");
}

// The new file holds what was recorded between the two commands: neither Batch|New nor Batch|Close
// appears in it.
TEST_F(Execution, NewRemarkCloseFromABatch) {
    const std::string out = dir.File("out.lrn");
    ASSERT_TRUE(Run("a.lrn", "Batch|New|" + out + "\nBatch|Remark|made by a batch\nBatch|Close\n", main));
    EXPECT_EQ(test::ReadFile(out),
              "# \n# Batch|Remark|File prepared by KIV 0.27\n# \nBatch|Remark|made by a batch\n");
    EXPECT_TRUE(batch.Problems().empty());
}

TEST_F(Execution, NoTargetUsesTheMainFrame) {
    batch.SetTarget(nullptr);
    ASSERT_TRUE(batch.PushInput("mem", {"Help|About"}));
    // Cleared again after PushInput, so that the line runs without a target whatever PushInput did
    // to it.
    batch.SetTarget(nullptr);
    test::RunToEnd(batch);
    EXPECT_EQ(main.handled, std::vector<int>{kIdAbout});
}

// Deactivating a frame that is not the target changes nothing, and closing the target leaves none;
// its parent does not take over.
TEST_F(Execution, FrameEventsMoveTheTarget) {
    batch.FrameOpened(&spectrum);
    EXPECT_EQ(batch.Target(), &spectrum);
    batch.FrameActivated(&main);
    EXPECT_EQ(batch.Target(), &main);
    batch.FrameDeactivated(&spectrum);
    EXPECT_EQ(batch.Target(), &main);
    batch.FrameActivated(&spectrum);
    batch.FrameClosed(&spectrum);
    EXPECT_EQ(batch.Target(), nullptr);
}

// If the focus events moved the target to the main frame, the second line would be unknown there,
// because Exclude is an entry of the spectrum menu.
TEST_F(Execution, WindowFocusDoesNotMoveARunningBatch) {
    // Between two lines the window manager hands the focus around.
    main.handlers[kIdAbout] = [this] {
        batch.FrameDeactivated(&spectrum);
        batch.FrameActivated(&main);
    };
    ASSERT_TRUE(Run("a.lrn", "Help|About\nSpectrum|Evaluate|Exclude|1|2\n", spectrum));
    EXPECT_EQ(excluded, (std::vector<double>{1, 2}));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(batch.Target(), &spectrum);
    // After the batch the focus chooses again.
    batch.FrameActivated(&main);
    EXPECT_EQ(batch.Target(), &main);
}

// Nothing of a file runs when one of its lines is no batch line: a binary
// file, a line of a megabyte. The problem names the file and the line, and
// no message grows with the line.
TEST_F(Execution, GarbageAndLongLinesAreRefusedBeforeAnythingRuns) {
    // The fixed seed gives the same bytes on each run, as the standard defines this generator's
    // output exactly.
    std::mt19937 rng(7);
    std::string garbage = "Help|About\n";
    for (int i = 0; i < 20000; ++i) garbage += static_cast<char>(rng() & 0xff);
    const std::string longLine = "Help|About\nSpectrum|Evaluate|Exclude|" + std::string(1 << 20, '7') + "|x\n";
    // The length is given because the constructor would otherwise stop at the NUL, after 33 of the
    // 40 characters.
    const std::string nul = std::string("Help|About\n# a comment\nHelp|About\0|junk\n", 40);
    struct Case {
        const char* name;
        std::string content;
        const char* problem;
    } cases[] = {
        {"g.lrn", garbage, "NUL byte in file '"},
        {"long.lrn", longLine, "Line longer than 65536 bytes in file '"},
        {"nul.lrn", nul, "NUL byte in file '"},
    };
    for (const Case& c : cases) {
        batch.ClearProblems();
        ui.messages.clear();
        main.handled.clear();
        EXPECT_FALSE(Run(c.name, c.content, spectrum)) << c.name;
        EXPECT_EQ(batch.Level(), 0);
        EXPECT_TRUE(main.handled.empty()) << c.name;  // not even the first line ran
        ASSERT_EQ(batch.Problems().size(), 1u) << c.name;
        const std::string& problem = batch.Problems()[0];
        // Searching backwards from position 0 can match just at the start, so this tests for a
        // prefix.
        EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
        EXPECT_NE(problem.find(dir.File(c.name)), std::string::npos) << problem;
        EXPECT_NE(problem.find("line #"), std::string::npos) << problem;
        EXPECT_LT(problem.size(), 2000u);
        for (const auto& m : ui.messages) EXPECT_LT(m.text.size(), 2000u);
    }
    // The NUL is shown, not cut at: the message goes on to the line's end.
    EXPECT_NE(batch.Problems()[0].find("line #3"), std::string::npos) << batch.Problems()[0];
    EXPECT_NE(batch.Problems()[0].find("About\\0|junk"), std::string::npos) << batch.Problems()[0];
}

}  // namespace
}  // namespace kiv
