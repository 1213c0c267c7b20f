#pragma once
// Records every command as a batch line and executes batch files.
//
// Recording: each carried-out command records "menu path|answer|answer..."
// to the Log page, to the batch file being recorded and to kiv.log in the
// working directory. Lines reach the disk as soon as they are recorded, so a
// crash loses nothing.
//
// Execution: Step() runs one line of the innermost batch file (the GUI calls
// it once per idle cycle, the headless runner in a loop). A line's leading
// fields are matched against the menu bar of the target frame, then its
// parents; the command is dispatched as if chosen from the menu and reads
// its answers with ReadText/ReadReal/ReadInt.
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "base/Version.h"
#include "menus/CommandFrame.h"
#include "ui/Ui.h"

namespace kiv {

// Abort codes.
inline constexpr int kAbortCannotOpen = 0;
inline constexpr int kAbortFileExists = 50;
inline constexpr int kAbortPastEnd = 100;
inline constexpr int kAbortWriteError = 101;
inline constexpr int kAbortBadNumber = 112;
inline constexpr int kAbortComponent = 113;
inline constexpr int kAbortBadField = 114;
inline constexpr int kAbortStopped = 115;
inline constexpr int kAbortTooDeep = 116;
inline constexpr int kAbortMissingAnswer = 117;
inline constexpr int kAbortExtraFields = 118;
inline constexpr int kAbortRefused = 119;

class BatchProcessor {
public:
    // Batch files open at once; a deeper Execute is refused and aborts the
    // batch, so a file that executes itself ends instead of running away.
    static constexpr int kMaxLevels = 32;
    // Longest batch line taken; a longer one is refused before it is kept,
    // so a stray binary or a runaway label cannot fill the memory.
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;

    // Opens (creating when needed, never truncating) kiv.log in
    // workingDirectory; empty means the current directory.
    explicit BatchProcessor(const std::string& workingDirectory = {});
    ~BatchProcessor();
    BatchProcessor(const BatchProcessor&) = delete;
    BatchProcessor& operator=(const BatchProcessor&) = delete;

    // --- Wiring -------------------------------------------------------------
    void SetUi(Ui* ui) { ui_ = ui; }
    Ui* GetUi() const { return ui_; }
    // The main frame: target while no other is set, and where the status of
    // a finished batch goes when the target is gone.
    void SetMainFrame(CommandFrame* frame) { mainFrame_ = frame; }
    CommandFrame* MainFrame() const { return mainFrame_; }
    void SetTarget(CommandFrame* frame) { target_ = frame; }
    CommandFrame* Target() const { return target_; }
    // Frame events: a frame that opens or becomes active becomes the target;
    // a deactivated or closed frame stops being it.
    void FrameOpened(CommandFrame* frame) {
        target_ = chosen_ = frame;
        pendingSelect_ = {};
    }
    // The frame last made the target by opening or by a choice of its own
    // (Select..., a window activated with the mouse), as a recording knows it.
    CommandFrame* Chosen() const { return chosen_; }
    void Choose(CommandFrame* frame) {
        target_ = chosen_ = frame;
        pendingSelect_ = {};
    }
    // A window chosen with the mouse becomes the target at once, but its
    // line (selectLine()) is recorded only before the next recorded line:
    // focus passing back and forth while windows open is no choice.
    void ChooseLater(CommandFrame* frame, std::function<std::string()> selectLine);
    // Window focus moves the target only between batches: a running batch
    // chooses its windows by its own lines, whatever the window manager
    // activates meanwhile (a new window's focus may settle late).
    void FrameActivated(CommandFrame* frame) {
        if (!Executing()) target_ = frame;
    }
    void FrameDeactivated(CommandFrame* frame);
    void FrameClosed(CommandFrame* frame);

    // --- State --------------------------------------------------------------
    int Level() const { return static_cast<int>(inputs_.size()); }
    bool Executing() const { return !inputs_.empty(); }
    bool Recording() const { return recording_; }
    const std::string& BatchDirectory() const { return batchDirectory_; }
    void SetBatchDirectory(const std::string& dir) { batchDirectory_ = dir; }
    const std::string& DefaultExtension() const { return defaultExtension_; }
    void SetDefaultExtension(const std::string& ext) { defaultExtension_ = ext; }
    const std::string& LastRemark() const { return lastRemark_; }
    const std::string& CurrentText() const { return currentText_; }
    const std::string& CurrentLine() const { return currentLine_; }
    const std::string& LogFilePath() const { return logPath_; }
    const std::string& OutputFilePath() const { return outputPath_; }
    // "file 'x', line #n" of the line being executed; empty when not executing.
    std::string Where() const;
    // What a file written at path would replace: "the batch file being
    // recorded" or "the log file"; empty when path is neither. Result files
    // must not take the place of a recording, which would lose its lines.
    std::string RecordingAt(const std::string& path) const;

    // --- Recording ----------------------------------------------------------
    // Menu path of id in the frame's menu bar ("" when absent or no frame).
    std::string MenuPath(const CommandFrame* frame, int id) const;
    // Log page, open batch file (while recording), kiv.log (while the log flag is set).
    void RecordLine(const std::string& line);
    // Records menu path of id in frame, then "|" + answer for each answer.
    // Answers that need it are quoted (batch/Fields.h), so they read back whole.
    void Record(const CommandFrame* frame, int id, std::initializer_list<std::string> answers = {});
    void Record(const CommandFrame* frame, int id, const std::vector<std::string>& answers);
    // What an Execute of the named file records: a comment naming it (the
    // lines it runs follow as they are recorded).
    void RecordExecuted(const CommandFrame& frame, const std::string& name);
    // The Log page only (fit progress).
    void LogOnly(const std::string& text);

    // --- Field readers (used by every command while Executing()) -------------
    // The next '|'-separated field; continues on the following line(s) when
    // the current one is used up; empty at the end of the file. A field in
    // quotes is unquoted; one whose quote does not close aborts (114).
    std::string ReadText();
    // A field is never taken from a following line that is itself a
    // command: the command reading it is refused (117), naming its own line.
    // Decimal real; empty field = 0; characters after the number, or a
    // number too large for a double, abort (112).
    double ReadReal();
    // Decimal, or hexadecimal when the field holds 'x' or 'X'; empty = 0;
    // characters after the number abort (112).
    int ReadInt();
    // The number in a field already read, with the same checks and abort;
    // ok (when given) tells whether it was one.
    double RealOf(const std::string& field, bool* ok = nullptr);
    int IntOf(const std::string& field, bool* ok = nullptr);
    // The unread rest of the current line as one text (New, Execute, Remark
    // read their file name or remark this way); empties it.
    std::string TakeRest();

    // --- Batch menu ---------------------------------------------------------
    // Menu state of a newly built Batch menu in frame.
    void InitBatchMenu(CommandFrame& frame) const;
    // Handles 5091-5095 given in frame; false for any other id.
    bool HandleMenuCommand(CommandFrame& frame, int id);
    void New(CommandFrame& frame);
    void Append(CommandFrame& frame);
    void Close(CommandFrame& frame);
    void Remark(CommandFrame& frame);
    void Execute(CommandFrame& frame);
    // Execute as if path had been chosen in the Execute dialog of frame
    // (start-up --execute, the headless runner). False when the file is missing.
    bool ExecuteFile(CommandFrame& frame, const std::string& path);
    // Starts a level over lines held in memory, as if read from a file named
    // name (tests of commands feed their batch fields this way). False when
    // the nesting bound is reached.
    bool PushInput(const std::string& name, std::vector<std::string> lines);

    // --- Execution ----------------------------------------------------------
    // Looks at a file before its first line runs, with the frame it targets
    // then: why it must not run at all, or empty. Model files use it to run
    // whole or not at all.
    std::function<std::string(CommandFrame& target, const std::vector<std::string>& lines)> fileCheck;
    void Step();
    void Advance();
    // Looks the current line's path up in frame, then its parents; the
    // command id or -1. Reads only the fields of the current line.
    int Lookup(CommandFrame* frame);
    // A batch question: OK goes on, anything else closes every level.
    Answer Ask(const std::string& message, const std::string& caption, Icon icon);
    void Abort(int code);
    // Aborts with a reason of its own (what was wrong and what was expected);
    // the problem names the file and line.
    void AbortWith(int code, const std::string& reason);
    static std::string AbortText(int code);

    // --- What went wrong, for the headless runner's exit status -------------
    // Unknown commands, aborts, refused nesting, missing nested files.
    const std::vector<std::string>& Problems() const { return problems_; }
    void NoteProblem(const std::string& text);
    void ClearProblems() { problems_.clear(); }

    // End of the application: flushes and closes both files.
    void Shutdown();

private:
    // A file that only grows by whole lines. A line that cannot be written
    // (full disk, file system gone read-only) is taken back, so the file
    // keeps exactly the lines before it, and the file takes no further lines.
    struct LineFile {
        std::string path;
        int fd = -1;
        std::string error;  // why the last Open or Add failed
        // truncate: replace the file, but only once header (the first
        // lines) is on disk; until then an old file stays as it was.
        bool Open(const std::string& p, bool truncate, const std::vector<std::string>& header = {});
        bool Add(const std::string& line);
        void Close();
        bool IsOpen() const { return fd >= 0; }
    };
    // A line file failed: say so once per file, and fail the run.
    void WriteFailed(const std::string& what, const LineFile& file);
    // False (and says why) when name may not become the recording.
    bool RecordInto(const std::string& name);
    struct Input {
        std::string fileName;
        std::vector<std::string> lines;
        size_t index = 0;
        int lineNumber = 0;
        bool checked = false;  // fileCheck has seen it
    };

    CommandFrame* StatusFrame() const;
    void Status(int field, const std::string& text);
    bool Push(const std::string& path);
    // Why lines may not run (an over-long line, a NUL byte), naming the
    // file and line; empty when they may. Lines not in UTF-8 are read as
    // Latin-1 and converted.
    std::string CheckLines(const std::string& name, std::vector<std::string>& lines) const;
    // Whether line names a command in the target frame or its parents.
    bool NamesCommand(const std::string& line);
    // " (file 'x', line #n)" while executing, else empty.
    std::string AtLine() const;
    // fileCheck on the innermost file before its first line; false (and
    // every level closed) when it refuses the file.
    bool CheckInput();
    bool Deeper(const std::string& name);
    void PopAll(bool showAborted);
    std::string NextFieldInLine();
    void MarkOpen(CommandFrame& frame, bool open);

    Ui* ui_ = nullptr;
    CommandFrame* mainFrame_ = nullptr;
    CommandFrame* target_ = nullptr;
    CommandFrame* chosen_ = nullptr;
    struct PendingSelect {
        CommandFrame* frame = nullptr;
        std::function<std::string()> line;
    } pendingSelect_;
    LineFile output_;
    LineFile log_;
    std::string outputPath_;
    std::string logPath_;
    bool recording_ = false;
    bool logFlag_ = true;
    std::vector<std::unique_ptr<Input>> inputs_;
    std::string lastRemark_;
    std::string batchDirectory_;
    std::string defaultExtension_ = "BAT";
    std::string currentText_;
    std::string currentLine_;
    std::vector<std::string> problems_;
    bool stepping_ = false;
    int answersRead_ = 0;  // fields the command being stepped has read
    std::string abortDetail_;  // the unread rest after a bad number
};

// The process-wide batch processor, created on first use.
BatchProcessor& Batch();

}  // namespace kiv
