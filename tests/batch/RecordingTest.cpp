/*
 * Checks what the processor writes while commands are recorded, in three places: the log page of
 * the user interface, the log file kiv.log in its directory, and the batch file opened by New or
 * Append. Tests call the menu commands directly, feed file names, texts and answers through the
 * fake user interface, and read the files back, often while they are still open. The enabled and
 * checked menu entries of the calling frame are followed along with the recording.
 */
#include <gtest/gtest.h>

#include "../support/FakeUi.h"
#include "BatchTestSupport.h"
#include "settings/EvaluationSettings.h"

namespace kiv {
namespace {

// All three lines begin with '#', so replaying a recorded file skips them, the remark included.
const char* const kHeader = "# \n# Batch|Remark|File prepared by KIV 0.27\n# \n";

class Recording : public ::testing::Test {
protected:
    test::TempDir dir;
    BatchProcessor batch{dir.Path()};
    test::FakeUi ui;
    test::FakeFrame main{batch, MainFrameMenuBar()};
    void SetUp() override {
        ResetSettings();
        batch.SetUi(&ui);
        batch.SetMainFrame(&main);
        // Gives the frame its starting menu state; the tests of enabled and checked entries build
        // on it.
        batch.InitBatchMenu(main);
    }
};

// Record builds the line from the menu path of the id, and an id that the frame's menus lack has
// an empty path. LogOnly adds to the log page and leaves the log file as it was.
TEST_F(Recording, RecordLineReachesLogPageAndLogFile) {
    batch.Record(&main, kIdExecute, {"ls -l"});
    EXPECT_EQ(ui.log, "File|Execute|ls -l\n");
    EXPECT_EQ(test::ReadFile(dir.File("kiv.log")), "File|Execute|ls -l\n");
    EXPECT_EQ(batch.MenuPath(&main, kIdExclude), "");
    batch.LogOnly("iteration 1");
    EXPECT_EQ(test::ReadFile(dir.File("kiv.log")), "File|Execute|ls -l\n");
    EXPECT_EQ(ui.log, "File|Execute|ls -l\niteration 1\n");
}

// The log gets Batch|New, the header and Batch|Close, while the file gets the header alone. New is
// logged before the header, and Close does not reach the file it closes.
TEST_F(Recording, NewThenCloseGivesExactlyTheHeader) {
    const std::string file = dir.File("new.lrn");
    EXPECT_TRUE(main.IsEnabled(kIdBatchNew));
    EXPECT_FALSE(main.IsEnabled(kIdBatchClose));
    EXPECT_TRUE(main.IsChecked(kIdBatchLogMode));
    ui.files = {file};
    batch.New(main);
    EXPECT_TRUE(batch.Recording());
    EXPECT_FALSE(main.IsEnabled(kIdBatchNew));
    EXPECT_FALSE(main.IsEnabled(kIdBatchAppend));
    EXPECT_TRUE(main.IsEnabled(kIdBatchClose));
    EXPECT_TRUE(main.IsEnabled(kIdBatchRemark));
    EXPECT_EQ(ui.prompts.back(), "Batch file to create:*.BAT");
    // Lines are on disk before the file is closed.
    EXPECT_EQ(test::ReadFile(file), kHeader);
    batch.Close(main);
    EXPECT_FALSE(batch.Recording());
    EXPECT_TRUE(main.IsEnabled(kIdBatchNew));
    EXPECT_FALSE(main.IsEnabled(kIdBatchRemark));
    EXPECT_EQ(test::ReadFile(file), kHeader);
    const std::string logged = "Batch|New|" + file + "\n" + kHeader + "Batch|Close\n";
    EXPECT_EQ(ui.log, logged);
    EXPECT_EQ(test::ReadFile(dir.File("kiv.log")), logged);
}

// Cancel leaves no trace: the old content stays, nothing is opened, and the command itself is not
// logged.
TEST_F(Recording, NewOverAnExistingFileAsksFirst) {
    const std::string file = dir.File("old.lrn");
    test::WriteFile(file, "keep\n");
    ui.files = {file};
    ui.answers = {Answer::Cancel};
    batch.New(main);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Replace old file?\nPress OK to continue");
    EXPECT_FALSE(batch.Recording());
    EXPECT_EQ(test::ReadFile(file), "keep\n");
    EXPECT_EQ(ui.log, "");
}

// The missing line end is added first, or the remark would be joined to "second". Old line ends
// are kept as they are, and no header is written into an existing file.
TEST_F(Recording, AppendKeepsOldLinesAndRemarksFollow) {
    const std::string file = dir.File("old.lrn");
    test::WriteFile(file, "first\r\nsecond");  // no line end at the end
    ui.files = {file};
    ui.texts = {std::string("hello there")};
    batch.Append(main);
    EXPECT_TRUE(batch.Recording());
    EXPECT_TRUE(main.IsEnabled(kIdBatchRemark));
    batch.Remark(main);
    EXPECT_EQ(batch.LastRemark(), "hello there");
    batch.Close(main);
    EXPECT_EQ(test::ReadFile(file), "first\r\nsecond\nBatch|Remark|hello there\n");
    EXPECT_EQ(ui.log, "Batch|Append|" + file + "\nBatch|Remark|hello there\nBatch|Close\n");
}

// An empty rest after the last bar would make the reader take its answer from the next line, so
// the remark would swallow the following command.
TEST_F(Recording, CancelledRemarkRecordsAnEmptyOne) {
    ui.texts = {std::nullopt};
    batch.Remark(main);
    EXPECT_EQ(ui.prompts.back(), ":Type in new comment line");
    // Quoted, so that the line keeps its (empty) answer when replayed.
    EXPECT_EQ(ui.log, "Batch|Remark|\"\"\n");
}

// The second New is recorded while the first file is still open, so it becomes that file's last
// line; the first file is then left and the second starts with its header.
TEST_F(Recording, ANewFileFromAnotherFrameLeavesTheFirstComplete) {
    test::FakeFrame spectrum(batch, Spectrum1DimMenuBar(), &main);
    batch.InitBatchMenu(spectrum);
    ui.files = {dir.File("a.lrn"), dir.File("b.lrn")};
    batch.New(main);
    batch.Record(&main, kIdAbout);
    batch.New(spectrum);
    batch.Close(spectrum);
    EXPECT_EQ(test::ReadFile(dir.File("a.lrn")),
              std::string(kHeader) + "Help|About\nBatch|New|" + dir.File("b.lrn") + "\n");
    EXPECT_EQ(test::ReadFile(dir.File("b.lrn")), kHeader);
    // Only the frame the command came from changes its menu state.
    EXPECT_FALSE(main.IsEnabled(kIdBatchNew));
    EXPECT_TRUE(spectrum.IsEnabled(kIdBatchNew));
}

// A line break inside a remark becomes a space; otherwise "lines" would be read as a command of
// its own on replay.
TEST_F(Recording, OneRecordIsOneLine) {
    batch.RecordLine("Batch|Remark|two\nlines");
    EXPECT_EQ(test::ReadFile(dir.File("kiv.log")), "Batch|Remark|two lines\n");
}

// RecordingAt names what a result file would overwrite, or gives an empty text if it is free. It
// compares files rather than spellings, so the path with "/./" is recognised, and a path in a
// missing directory counts as free.
TEST_F(Recording, ResultFilesMayNotTakeThePlaceOfARecording) {
    const std::string file = dir.File("rec.lrn");
    ui.files = {file};
    batch.New(main);
    ASSERT_TRUE(batch.Recording());
    struct Case {
        std::string path, replaces;
    };
    const Case cases[] = {
        {file, "the batch file being recorded"},
        {dir.Path() + "/./rec.lrn", "the batch file being recorded"},
        {dir.File("kiv.log"), "the log file"},
        {dir.File("params.lrn"), ""},
        {dir.File("missing/rec.lrn"), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(batch.RecordingAt(c.path), c.replaces) << c.path;
    batch.Close(main);
    EXPECT_EQ(batch.RecordingAt(file), "");  // closed: an ordinary file again
}

// Recording into the log is refused before anything is written, so the line of the earlier run
// survives.
TEST_F(Recording, TheLogFileIsNeverARecording) {
    test::WriteFile(dir.File("kiv.log"), "earlier run\n");
    BatchProcessor fresh(dir.Path());
    fresh.SetUi(&ui);
    ui.files = {dir.File("kiv.log")};
    fresh.New(main);
    EXPECT_FALSE(fresh.Recording());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().caption, "Cannot record into the log file '" + dir.File("kiv.log") + "'");
    EXPECT_EQ(ui.messages.back().icon, Icon::Error);
    EXPECT_EQ(test::ReadFile(dir.File("kiv.log")), "earlier run\n");
}

TEST(RecordingRuns, LogFileKeepsEveryRun) {
    test::TempDir dir;
    test::WriteFile(dir.File("kiv.log"), "earlier run\n");
    {
        BatchProcessor first(dir.Path());
        first.RecordLine("one");
    }
    {
        BatchProcessor second(dir.Path());
        second.RecordLine("two");
    }
    EXPECT_EQ(test::ReadFile(dir.File("kiv.log")), "earlier run\none\ntwo\n");
}

// No user interface is set here, so the failure has to be kept in the list of problems; RecordLine
// itself returns normally.
TEST(RecordingRuns, LogThatCannotBeOpenedIsAProblem) {
    BatchProcessor batch("/nonexistent/dir/for/kiv");
    batch.RecordLine("nowhere");
    ASSERT_EQ(batch.Problems().size(), 1u);
    EXPECT_NE(batch.Problems()[0].find("Cannot open the log file"), std::string::npos);
}

}  // namespace
}  // namespace kiv
