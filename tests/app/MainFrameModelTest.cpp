/*
 * Drives the main frame by batch lines and by direct menu commands, and checks the settings, the
 * boxes shown and the lines recorded to the log. The fixture joins a fake ui, a batch processor in
 * a temporary directory and a session; RunLines pushes lines and runs them to the end. Settings
 * are shared by the whole process, so SetUp resets them and tests that change them reset them
 * again. Later tests route lines through a stub spectrum frame, and the last ones check how
 * HeadlessUi counts and prints messages.
 */
#include "app/MainFrameModel.h"

#include <gtest/gtest.h>

#include <sstream>

#include "../batch/BatchTestSupport.h"
#include "../support/FakeUi.h"
#include "app/HeadlessUi.h"
#include "app/Session.h"
#include "settings/EvaluationSettings.h"

namespace kiv {
namespace {

// Lets a test choose the selected page and answers a text made from the label, so that a box shows
// which page was read.
class PageUi : public test::FakeUi {
public:
    std::string page = "Log";
    std::string SelectedPage() const override { return page; }
    std::string PageText(const std::string& label) const override { return label + " text"; }
};

// The order of the members matters: the batch needs the directory, the context needs the batch,
// the session needs ui and context, and main is only a reference into the session.
class MainFrame : public ::testing::Test {
protected:
    test::TempDir dir;
    BatchProcessor batch{dir.Path()};
    PageUi ui;
    CommandContext context{batch};
    Session session{ui, context};
    MainFrameModel& main = session.MainFrame();
    std::vector<std::string> commands;
    void SetUp() override {
        ResetSettings();
        // Notes each command instead of starting a shell, and reports success.
        main.runCommand = [this](const std::string& c) {
            commands.push_back(c);
            return 0;
        };
    }
    void RunLines(std::vector<std::string> lines) {
        // ASSERT_TRUE leaves only this helper when it fails; the test that called it goes on.
        ASSERT_TRUE(batch.PushInput("mem", std::move(lines)));
        test::RunToEnd(batch);
    }
};

TEST_F(MainFrame, ExecuteFromABatchLineAndInteractively) {
    // A field ends at the next bar, so "echo a|b" runs "echo a". The second line has an empty
    // command, which is neither run nor recorded.
    RunLines({"File|Execute|echo a|b", "File|Execute|"});
    EXPECT_EQ(commands, std::vector<std::string>{"echo a"});
    EXPECT_EQ(ui.log, "File|Execute|echo a\n");
    // The three answers are an empty text, Cancel and "ls", used up in that order; only the last
    // one runs a command.
    ui.texts = {std::string(""), std::nullopt, std::string("ls")};
    main.HandleCommand(kIdExecute);
    main.HandleCommand(kIdExecute);
    main.HandleCommand(kIdExecute);
    EXPECT_EQ(commands, (std::vector<std::string>{"echo a", "ls"}));
    EXPECT_EQ(ui.prompts[0], "Command to execute:");
}

TEST(ShellCommand, RunsThroughTheShellWholeAndWaits) {
    test::TempDir dir;
    const std::string out = dir.File("o.txt");
    // The exit status 3 comes back as the result. The two blanks in "a  b" show that the line
    // reaches the shell unsplit, and reading the file at once works only if the call has waited.
    EXPECT_EQ(RunShellCommand("printf '%s' \"a  b\" > '" + out + "'; exit 3"), 3);
    EXPECT_EQ(test::ReadFile(out), "a  b");
}

TEST_F(MainFrame, AboutShowsTheBoxAndRecords) {
    // This text is shared by the whole process, so it is put back at the end of the test;
    // otherwise later tests would see the changed toolkit.
    AboutToolkitText() = "wxWidgets 3.2.2";
    RunLines({"Help|About"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "About wxWin KIV");
    // Searching backwards from position 0 tests only how the text begins, so the rest of the box
    // may change freely.
    EXPECT_EQ(ui.messages[0].text.rfind("  This is KIV 0.27 (with wxWidgets 3.2.2)\n", 0), 0u);
    EXPECT_EQ(ui.log, "Help|About\n");
    AboutToolkitText() = "no GUI toolkit (headless)";
}

TEST_F(MainFrame, NotImplementedAndPrintPage) {
    main.HandleCommand(kIdColours);
    // Each of the two commands puts up one box; the wording is checked on the second.
    main.HandleCommand(1057);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].caption, "Very sorry, but ...");
    EXPECT_EQ(ui.messages[1].text, "this is not (yet) implemented");

    struct Case {
        const char* page;
        const char* caption;
        const char* text;
    };
    // Only the Log and Print pages show their real text. Batch has a fixed text, and a page of
    // another name is captioned "Unknown".
    const Case cases[] = {{"Log", "Log", "Log text"},
                          {"Print", "Print", "Print text"},
                          {"Batch", "Batch", "batch page"},
                          {"Other", "Unknown", "tab page"}};
    for (const Case& c : cases) {
        ui.page = c.page;
        main.HandleCommand(kIdPrintPage);
        EXPECT_EQ(ui.messages.back().caption, c.caption);
        EXPECT_EQ(ui.messages.back().text, c.text);
    }
    // None of these commands may leave a line in the log.
    EXPECT_EQ(ui.log, "");
}

TEST_F(MainFrame, SelectionSettings) {
    // Batch: stored as read, and recorded as read (a replay of the log must
    // evaluate in the same modes); a number that names no choice is refused
    // and not recorded.
    const std::vector<std::string> lines = {"Settings|Evaluate|Mode|2", "Settings|General|Confirmation level|0x2",
                                            "Settings|Evaluate|Uncertainty mode|7",
                                            "Settings|Evaluate|Peak Positioning method|3"};
    // All four lines go in one run, so the last one also shows that a refused setting does not
    // stop those after it.
    RunLines(lines);
    EXPECT_EQ(Settings().EvaluationMode, 2);
    // "0x2" is read as hexadecimal, yet the log check below expects it back as it was typed.
    EXPECT_EQ(Settings().ConfirmationLevel, 2);
    // 7 lies outside 0 to 3, so the value from the reset in SetUp stays.
    EXPECT_EQ(Settings().UncertaintyMode, 0);
    EXPECT_EQ(Settings().PeakPositioning, 3);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Uncertainty mode must be from 0 to 3");
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    ui.messages.clear();
    // The refused third line, lines[2], is missing from the log.
    EXPECT_EQ(ui.log, lines[0] + "\n" + lines[1] + "\n" + lines[3] + "\n");
    ui.log.clear();
    // Interactive: OK records the index, Cancel changes nothing.
    ui.choices = {0, -1};
    // The first of the two answers picks index 0, and the -1 left for the second call stands for
    // Cancel.
    main.HandleCommand(kIdConfirmationLevel);
    // The box opens on 2, the level that the batch line stored before.
    EXPECT_EQ(ui.lastInitial, 2);
    EXPECT_EQ(ui.prompts.back(), "Confirmation level:Current/requested");
    main.HandleCommand(kIdConfirmationLevel);
    EXPECT_EQ(Settings().ConfirmationLevel, 0);
    EXPECT_EQ(ui.log, "Settings|General|Confirmation level|0\n");
    // The mode is already 2 from the batch run; choosing it again is still recorded.
    ui.choices = {2};
    main.HandleCommand(kIdEvaluationMode);
    EXPECT_EQ(ui.log, "Settings|General|Confirmation level|0\nSettings|Evaluate|Mode|2\n");
    ResetSettings();
}

TEST_F(MainFrame, ValueSettingsFromBatch) {
    RunLines({"Settings|Evaluate|Uncertainty percentage|2.5",
              "Settings|Evaluate|Fit parameters|50|0|1e-4",
              "Settings|General|Datafile type|xps", "Settings|General|Batchfile type|BAT"});
    EXPECT_FLOAT_EQ(Settings().UncertaintyPercentage, 2.5f);
    EXPECT_EQ(Settings().MaxIterations, 50);
    // A display frequency of 0 is accepted as a value and not refused.
    EXPECT_EQ(Settings().DisplayFrequency, 0);
    EXPECT_FLOAT_EQ(Settings().RequestedPrecision, 1e-4f);
    EXPECT_EQ(Settings().DataExtension, "xps");
    // The batch file extension lives in the batch processor and not in the settings, and it keeps
    // its capitals.
    EXPECT_EQ(batch.DefaultExtension(), "BAT");
    // The numbers are recorded as typed: 1e-4 is not rewritten as 0.0001.
    EXPECT_EQ(ui.log,
              "Settings|Evaluate|Uncertainty percentage|2.5\n"
              "Settings|Evaluate|Fit parameters|50|0|1e-4\n"
              "Settings|General|Datafile type|xps\n"
              "Settings|General|Batchfile type|BAT\n");
    ResetSettings();
}

TEST_F(MainFrame, FitMethodAndPowellToleranceAreRecordedSettings) {
    // A new settings store fits by Levenberg-Marquardt.
    EXPECT_EQ(Settings().FitMethod, FitMethodLevenbergMarquardt);
    RunLines({"Settings|Evaluate|Fit method|Powell", "Settings|Evaluate|Powell tolerance|1e-9"});
    EXPECT_EQ(Settings().FitMethod, FitMethodPowell);
    EXPECT_DOUBLE_EQ(Settings().PowellTolerance, 1e-9);
    // The two methods exclude each other in the menu: checking one clears the other.
    EXPECT_TRUE(main.IsChecked(kIdFitMethodPowell));
    EXPECT_FALSE(main.IsChecked(kIdFitMethodLevenbergMarquardt));
    // A method chosen from the menu is recorded in the same form as a batch line, so the log can
    // be replayed.
    main.HandleCommand(kIdFitMethodLevenbergMarquardt);
    EXPECT_EQ(Settings().FitMethod, FitMethodLevenbergMarquardt);
    EXPECT_TRUE(main.IsChecked(kIdFitMethodLevenbergMarquardt));
    EXPECT_EQ(ui.log,
              "Settings|Evaluate|Fit method|Powell\n"
              "Settings|Evaluate|Powell tolerance|1e-9\n"
              "Settings|Evaluate|Fit method|Levenberg-Marquardt\n");
    ResetSettings();
}

TEST_F(MainFrame, ExtensionInteractively) {
    // The first answer sets the data file extension. The second is Cancel, so the batch file
    // command records nothing.
    ui.texts = {std::string("vms"), std::nullopt};
    main.HandleCommand(kIdDatafileType);
    main.HandleCommand(kIdBatchfileType);
    EXPECT_EQ(Settings().DataExtension, "vms");
    EXPECT_EQ(ui.prompts[1], "Datafile extension:Type in new extension");
    EXPECT_EQ(ui.log, "Settings|General|Datafile type|vms\n");
    ResetSettings();
}

TEST_F(MainFrame, ExitSetsTheFlag) {
    bool called = false;
    main.onExit = [&] { called = true; };
    // The About line after Exit is the probe: if the run went on, its box would appear in
    // ui.messages.
    ASSERT_TRUE(batch.PushInput("mem", {"File|Exit", "Help|About"}));
    session.RunBatchToEnd();
    EXPECT_TRUE(main.ExitRequested());
    EXPECT_TRUE(called);
    EXPECT_TRUE(ui.messages.empty());  // the run stopped at Exit
}

// A spectrum frame for the session tests: only what routing needs.
class StubSpectrumFrame : public CommandFrame {
public:
    StubSpectrumFrame(CommandFrame& parent, Session& s) : parent_(parent), session_(s) {}
    const MenuBar& Menus() const override { return Spectrum1DimMenuBar(); }
    CommandFrame* Parent() const override { return &parent_; }
    bool HandleCommand(int id) override {
        // The batch gets the first chance at each command; only what it leaves is handled here.
        // Answering false lets a command such as About go on to the parent frame.
        if (session_.GetBatch().HandleMenuCommand(*this, id)) return true;
        if (id == kIdFit) {
            ++fits;
            return true;
        }
        if (id == kIdClose) {
            // The session owns the frame, so no member is used after this call.
            session_.CloseFrame(this);
            return true;
        }
        return false;
    }
    int fits = 0;

private:
    CommandFrame& parent_;
    Session& session_;
};

TEST_F(MainFrame, LoadOpensAFrameThatBecomesTheTarget) {
    std::vector<std::string> opened;
    StubSpectrumFrame* frame = nullptr;
    // Stands in for opening a real file: false for "bad.dat" has to become a batch problem, and
    // any other path adds a stub frame, which the session then owns.
    session.spectrumOpener = [&](const std::string& path, Session& s) {
        if (path == "bad.dat") return false;
        opened.push_back(path);
        auto f = std::make_unique<StubSpectrumFrame>(s.MainFrame(), s);
        frame = f.get();
        s.AddFrame(std::move(f));
        return true;
    };
    // The first line opens the frame and makes it the target, so the Spectrum lines go to its
    // menus. The failed load leaves it the target, the first About passes up to the main frame,
    // and after Close the second one is run by the main frame itself.
    RunLines({"File|Spectrum|Load...|a.vms", "Spectrum|Evaluate|Fit", "Spectrum|Load|bad.dat",
              "Help|About", "Spectrum|Close", "Help|About"});
    EXPECT_EQ(opened, std::vector<std::string>{"a.vms"});
    // The pointer is only compared, never followed: the session has closed the frame by now.
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(session.Frames().empty());  // closed by its own command
    EXPECT_EQ(batch.Target(), &main);
    // Two About boxes: one routed up from the spectrum frame, one after it closed.
    int abouts = 0;
    // Each comparison adds 1 when true and 0 when false, so other boxes do not disturb the count.
    for (const auto& m : ui.messages) abouts += m.caption == "About wxWin KIV";
    EXPECT_EQ(abouts, 2);
    // The failed load is noted exactly once, and the lines after it still ran.
    ASSERT_EQ(batch.Problems().size(), 1u);
    EXPECT_EQ(batch.Problems()[0], "Could not open spectrum file 'bad.dat'");
}

// With no spectrumOpener set, the refusal shows up twice, as an error box and as a batch problem.
TEST_F(MainFrame, LoadWithoutAnOpenerIsRefused) {
    RunLines({"File|Spectrum|Load...|a.vms"});
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, Icon::Error);
    EXPECT_FALSE(batch.Problems().empty());
}

TEST(HeadlessUi, TellsErrorsFromInformation) {
    struct Case {
        const char* caption;
        Icon icon;
        bool error;
    };
    // An error icon is enough, but some captions count as errors even with no icon or the
    // information one. The exclamation mark alone does not: a confirmation is a question.
    const Case cases[] = {
        {"Cannot remove root component", Icon::Error, true},
        {"Link error", Icon::None, true},
        {"Parameter input error", Icon::None, true},
        {"SpectrumView : Very sorry, but ...", Icon::Information, true},
        {"Very sorry, but ...", Icon::Information, true},
        {"Batch Remark : ", Icon::Information, false},
        {"About wxWin KIV", Icon::Information, false},
        {"Please confirm:Medium", Icon::Exclamation, false},
        {"Log", Icon::None, false},
    };
    for (const Case& c : cases) EXPECT_EQ(HeadlessUi::IsError(c.caption, c.icon), c.error) << c.caption;
    // A counted error says where the run was.
    std::ostringstream out, err;
    HeadlessUi ui(out, err);
    // What the locator answers is added in brackets after the text of the error.
    ui.locator = [] { return std::string("file 'a.lrn', line #3"); };
    ui.Message("Link error", "Must not link to itself", Icon::None, false);
    ASSERT_EQ(ui.Errors().size(), 1u);
    EXPECT_EQ(ui.Errors()[0], "Link error: Must not link to itself (file 'a.lrn', line #3)");
}

TEST(HeadlessUi, ReportsAndCounts) {
    std::ostringstream out, err;
    HeadlessUi ui(out, err);
    EXPECT_EQ(ui.Message("Batch error:", "Unknown command 'x'\nPress OK to continue",
                         Icon::Exclamation, true),
              Answer::Ok);
    // Counted by its icon, whereas the box before it has only an exclamation mark and counts by
    // its caption; together they make the two errors expected below.
    ui.Message("Cannot remove root component", "Press OK to continue", Icon::Error, false);
    ui.AppendLog("Help|About\n");
    ui.AppendPrint("report\n");
    // Nobody is there to type, so the entry comes back without a value, as after Cancel.
    EXPECT_EQ(ui.TextEntry("Type in new comment line", "", ""), std::nullopt);
    // Log and print text go to the same stream in the order they came, while PageText still keeps
    // the Log page by itself.
    EXPECT_EQ(out.str(), "Help|About\nreport\n");
    EXPECT_EQ(ui.PageText("Log"), "Help|About\n");
    EXPECT_EQ(ui.Errors().size(), 2u);
    // The box is printed on one line: the line break becomes a blank and the answer given follows
    // in square brackets. The caption ends in a colon already, hence the two.
    EXPECT_NE(err.str().find("Batch error:: Unknown command 'x' Press OK to continue [OK]\n"),
              std::string::npos);
}

}  // namespace
}  // namespace kiv
