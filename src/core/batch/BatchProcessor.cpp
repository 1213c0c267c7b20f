/*
 * Runs batch files line by line and records commands as lines that can be run again. Execute and
 * ExecuteFile push a file's lines on the stack inputs_; each Step takes one line from the top
 * file, finds its command through the menus of the target frame and its parents, and dispatches
 * it. The command then reads its answers, left to right, out of what remains in currentText_.
 * RecordLine sends each record to the Ui's log, the batch file being recorded and the log file.
 * Trouble is noted in the problems list, and Abort empties the whole stack, enclosing files
 * included.
 */
#include "batch/BatchProcessor.h"

#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstring>

#include "batch/Fields.h"
#include "format/TemporaryFile.h"
#include "format/Utf8.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"
#include "settings/Confirmation.h"
#include "ui/Refuse.h"

namespace kiv {

namespace fs = std::filesystem;

namespace {

// Boxes and status fields show at most this much of a line; the files keep
// it whole.
constexpr size_t kShownChars = 300;

// A NUL byte shown as \0: printed as it is, it would end the message there.
std::string Visible(const std::string& text) {
    if (text.find('\0') == std::string::npos) return text;
    std::string shown;
    for (char c : text) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return shown;
}

// Cuts at a character border at or below kShownChars. If a two-byte character fills bytes 299 and
// 300, text[300] is a continuation byte, so the cut moves back to 299 and the character is left
// out whole.
std::string Shorten(const std::string& text) {
    if (text.size() <= kShownChars) return Visible(text);
    // Not inside a UTF-8 sequence.
    std::size_t cut = kShownChars;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return Visible(text.substr(0, cut)) + "...";
}

// With KIV_LINE_TIMES naming a file, each line a batch steps to is appended
// to it after the seconds of a steady clock and of the processor time: the
// difference to the next line is the whole time of a command, window work
// included, taken the same way in kiv and kiv-batch (bench/fit_in_window.sh
// compares the two).
void StampLine(const std::string& line) {
    // Looked up once, at the first line stepped to; a later change of the environment has no
    // effect.
    static const char* path = std::getenv("KIV_LINE_TIMES");
    if (!path || !*path) return;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const double processor = static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    // Opened and closed for each line, so the stamps written so far are in the file even if the
    // next command ends the run.
    if (std::FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%.6f\t%.6f\t%s\n", wall, processor, line.c_str());
        std::fclose(f);
    }
}

// A batch file is something we can read to its end: a regular file or a pipe.
bool Readable(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    // status follows symbolic links, so a link to a regular file passes, while folders and devices
    // do not.
    fs::file_status st = fs::status(path, ec);
    if (ec) return false;
    return st.type() == fs::file_type::regular || st.type() == fs::file_type::fifo;
}

// An error while looking, such as a folder that may not be searched, counts as not there; nothing
// is thrown.
bool Exists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

// Reads the lines of a file (ended by LF, CR LF or a lone CR), stopping at
// the first longer than limit: tooLong then holds its number.
bool ReadLines(std::istream& in, std::size_t limit, std::vector<std::string>& lines, int& tooLong) {
    std::string line;
    bool pendingCr = false, any = false;
    char buffer[16384];
    // The last block is mostly shorter than the buffer: read then reports failure although bytes
    // arrived, so gcount decides whether there is still something to handle.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i) {
            const char c = buffer[i];
            // The flag outlives the buffer, so a CR at the end of one block and the LF at the
            // start of the next still end one line. In "a\r\nb" the CR stores "a", the LF is
            // skipped, and "b" is stored after the loop.
            if (pendingCr) {
                pendingCr = false;
                if (c == '\n') continue;
            }
            if (c == '\n' || c == '\r') {
                lines.push_back(std::move(line));
                line.clear();
                any = false;
                pendingCr = c == '\r';
                continue;
            }
            // A line of exactly limit bytes passes; the byte after it refuses the file. Its number
            // is the count of finished lines plus one, since numbering starts at 1.
            if (line.size() >= limit) {
                tooLong = static_cast<int>(lines.size()) + 1;
                return false;
            }
            line += c;
            any = true;
        }
        if (in.eof()) break;
    }
    // Only a last line without a line end is still open here. "a\n" gives one line, not a second
    // empty one.
    if (any) lines.push_back(std::move(line));
    return !in.bad();
}

}  // namespace

// ---------------------------------------------------------------------------
// Line files

namespace {

// Writes all of text to fd; false (errno set) when the disk took less.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, and the caller builds its message from errno.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

// A truncating open writes the header to a temporary file, syncs it, renames it over p and then
// opens p for appending. Otherwise the old lines stay and the header, if there is one, goes after
// them. Both ways end with fd in append mode. On false, error holds the reason, except for an
// empty path, where it is empty.
bool BatchProcessor::LineFile::Open(const std::string& p, bool truncate,
                                    const std::vector<std::string>& header) {
    Close();
    error.clear();
    path = p;
    if (p.empty()) return false;
    std::string text;
    for (const std::string& line : header) text += line + "\n";
    if (truncate) {
        // The new file is complete with its header before it replaces an old one.
        const std::string temporary = TemporaryPath(p);
        int f = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (f < 0 || !WriteAll(f, text) || ::fsync(f) != 0) {
            // Taken before close and unlink, either of which may overwrite errno.
            error = Reason(errno);
            if (f >= 0) ::close(f);
            ::unlink(temporary.c_str());
            return false;
        }
        if (::rename(temporary.c_str(), p.c_str()) != 0) {
            error = Reason(errno);
            ::close(f);
            ::unlink(temporary.c_str());
            return false;
        }
        ::close(f);
    }
    fd = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = Reason(errno);
        return false;
    }
    if (!truncate) {
        // Old lines stay; make sure the first new line starts on a line of its own.
        struct stat st {};
        // Starts as a line end, so a file that is empty or whose last byte cannot be read gets no
        // extra one.
        char last = '\n';
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            // fd is open for writing only, so the last byte needs a descriptor of its own.
            int in = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
            if (in >= 0) {
                if (::pread(in, &last, 1, st.st_size - 1) != 1) last = '\n';
                ::close(in);
            }
        }
        // Adding an empty line writes just "\n": a file ending in "abc" then ends in "abc\n". A
        // lone CR counts as a line end here because ReadLines takes it as one.
        if (last != '\n' && last != '\r' && !Add("")) return false;
        if (!header.empty() && !WriteAll(fd, text)) {
            error = Reason(errno);
            Close();
            return false;
        }
    }
    return true;
}

bool BatchProcessor::LineFile::Add(const std::string& line) {
    if (fd < 0) return false;
    // The length before the write is what the file is cut back to if only part of the line gets
    // out.
    const off_t before = ::lseek(fd, 0, SEEK_END);
    if (WriteAll(fd, line + "\n")) return true;
    error = Reason(errno);
    // Whatever part of the line reached the file goes again.
    if (before >= 0 && ::ftruncate(fd, before) != 0) error += " (the file may end in a part line)";
    Close();
    return false;
}

void BatchProcessor::LineFile::Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// With a Ui the person is told through Refuse; without one, as while the constructor runs, the
// text is kept in the problems list instead.
void BatchProcessor::WriteFailed(const std::string& what, const LineFile& file) {
    const std::string text = "Cannot write " + what + " '" + Shorten(file.path) + "': " + file.error;
    if (ui_) Refuse(*ui_, text);
    else NoteProblem(text);
}

// ---------------------------------------------------------------------------

BatchProcessor::BatchProcessor(const std::string& workingDirectory) {
    std::error_code ec;
    // With an error code current_path gives an empty path on failure instead of throwing; the log
    // path is then just the bare file name.
    fs::path dir = workingDirectory.empty() ? fs::current_path(ec) : fs::path(workingDirectory);
    batchDirectory_ = dir.string();
    logPath_ = (dir / "kiv.log").string();
    // What a run killed while writing left behind.
    RemoveStaleTemporaries(batchDirectory_);
    // No Ui exists yet: a log that cannot be opened fails the run through
    // the problems.
    if (!log_.Open(logPath_, false))
        NoteProblem("Cannot open the log file '" + logPath_ + "': " + log_.error);
}

BatchProcessor::~BatchProcessor() { Shutdown(); }

// LineFile::Close resets fd to -1, so the destructor may run this again after an earlier call.
void BatchProcessor::Shutdown() {
    output_.Close();
    recording_ = false;
    log_.Close();
}

// While a batch runs the target stays, so a change of the active window does not send the
// remaining lines elsewhere.
void BatchProcessor::FrameDeactivated(CommandFrame* frame) {
    if (target_ == frame && !Executing()) target_ = nullptr;
}

// Must run before the frame is deleted: these members only point to it. A select line still
// pending for the frame is dropped and never recorded.
void BatchProcessor::FrameClosed(CommandFrame* frame) {
    if (target_ == frame) target_ = nullptr;
    if (chosen_ == frame) chosen_ = nullptr;
    if (pendingSelect_.frame == frame) pendingSelect_ = {};
    if (mainFrame_ == frame) mainFrame_ = nullptr;
}

void BatchProcessor::NoteProblem(const std::string& text) { problems_.push_back(AsUtf8(Visible(text))); }

// Empty outside a batch, and also while the top file has been pushed but none of its lines taken,
// when its line number is still 0.
std::string BatchProcessor::AtLine() const {
    if (inputs_.empty() || inputs_.back()->lineNumber == 0) return {};
    return " (" + Where() + ")";
}

CommandFrame* BatchProcessor::StatusFrame() const { return target_ ? target_ : mainFrame_; }

// The text is also kept in the frame, so it can be read back without a Ui. A field number outside
// the frame's range changes no stored text but is still passed to the Ui.
void BatchProcessor::Status(int field, const std::string& text) {
    CommandFrame* frame = StatusFrame();
    if (frame && field >= 0 && field < static_cast<int>(frame->status.size()))
        frame->status[field] = text;
    if (ui_) ui_->SetStatus(frame, field, text);
}

// ---------------------------------------------------------------------------
// Recording

std::string BatchProcessor::MenuPath(const CommandFrame* frame, int id) const {
    return frame ? kiv::MenuPath(frame->Menus(), id) : std::string();
}

// Choosing a window records nothing yet; RecordLine writes the select line once a command follows.
// With A in chosen_, going to B and back to A first sets B pending and then drops it, so the visit
// leaves no line.
void BatchProcessor::ChooseLater(CommandFrame* frame, std::function<std::string()> selectLine) {
    target_ = frame;
    if (frame == chosen_)
        pendingSelect_ = {};
    else
        pendingSelect_ = {frame, std::move(selectLine)};
}

void BatchProcessor::RecordLine(const std::string& text) {
    if (pendingSelect_.frame) {
        // Moved out and cleared before the recursive call below, which would otherwise find the
        // same select line pending and never end. If the line being recorded is itself the select
        // line, it is written once.
        PendingSelect pending = std::move(pendingSelect_);
        pendingSelect_ = {};
        chosen_ = pending.frame;
        const std::string select = pending.line();
        if (select != text) RecordLine(select);
    }
    // One record is one line of the file, whatever a dialog let through.
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    if (ui_) ui_->AppendLog(line + "\n");
    if (recording_ && !output_.Add(line)) {
        // Add has closed the file after the failure, so recording ends here instead of failing
        // again at each later line.
        recording_ = false;
        WriteFailed("the batch file being recorded", output_);
    }
    if (logFlag_ && log_.IsOpen() && !log_.Add(line)) WriteFailed("the log file", log_);
}

std::string BatchProcessor::Where() const {
    if (inputs_.empty()) return {};
    const Input& r = *inputs_.back();
    if (r.lineNumber == 0) return "starting file '" + Shorten(r.fileName) + "'";
    return "file '" + Shorten(r.fileName) + "', line #" + std::to_string(r.lineNumber);
}

std::string BatchProcessor::RecordingAt(const std::string& path) const {
    // equivalent sees through links but needs files that exist; for a file not yet created, the
    // absolute, normalized names are compared instead.
    auto same = [&](const std::string& other) {
        if (path.empty() || other.empty()) return false;
        std::error_code ec;
        if (fs::equivalent(path, other, ec)) return true;
        const fs::path a = fs::weakly_canonical(fs::absolute(path, ec), ec);
        const fs::path b = fs::weakly_canonical(fs::absolute(other, ec), ec);
        return !ec && a == b;
    };
    if (recording_ && same(outputPath_)) return "the batch file being recorded";
    // RecordInto compares against this exact text, so the two must change together.
    if (same(logPath_)) return "the log file";
    return {};
}

void BatchProcessor::Record(const CommandFrame* frame, int id,
                            std::initializer_list<std::string> answers) {
    Record(frame, id, std::vector<std::string>(answers));
}

// Builds the menu path followed by a '|' and an escaped field for each answer, the form Lookup and
// ReadText take apart again on replay.
void BatchProcessor::Record(const CommandFrame* frame, int id, const std::vector<std::string>& answers) {
    std::string line = MenuPath(frame, id);
    for (const std::string& a : answers) line += "|" + EscapeField(a);
    RecordLine(line);
}

void BatchProcessor::RecordExecuted(const CommandFrame& frame, const std::string& name) {
    // The lines the file runs are recorded as they run; an Execute line too
    // would run them twice on replay. The comment tells the reader where
    // they came from.
    RecordLine("# " + MenuPath(&frame, kIdBatchExecute) + "|" + EscapeField(name));
}

void BatchProcessor::LogOnly(const std::string& text) {
    if (ui_) ui_->AppendLog(text + "\n");
}

// ---------------------------------------------------------------------------
// Field readers

std::string BatchProcessor::ReadText() {
    // An answer missing from the line is looked for on the lines that follow, skipping empty ones.
    // The index test stops at the end of the file: Advance would otherwise pop it, and a nested
    // file would take its answers from the file that executes it.
    while (currentText_.empty() && !inputs_.empty() &&
           inputs_.back()->index < inputs_.back()->lines.size()) {
        // Answers may stand on the lines that follow; a command may not.
        const std::string& next = inputs_.back()->lines[inputs_.back()->index];
        if (stepping_ && NamesCommand(next)) {
            AbortWith(kAbortMissingAnswer, "answer " + std::to_string(answersRead_ + 1) + " of '" +
                                               Shorten(currentLine_) + "' is missing: the next line, '" +
                                               Shorten(next) + "', is a command of its own");
            return {};
        }
        Advance();
    }
    // Counted before the field is parsed, so messages number the answers from 1.
    ++answersRead_;
    // A quoted field may hold bars, so it cannot be split at the first '|'. For "a|b"|c the quoted
    // part is 5 characters; erasing them leaves |c, and erasing the bar leaves c for the next
    // read.
    if (!currentText_.empty() && currentText_.front() == '"') {
        std::string field;
        std::size_t consumed = 0;
        if (!UnescapeField(currentText_, field, consumed)) {
            abortDetail_ = currentText_;
            Abort(kAbortBadField);
            return {};
        }
        currentText_.erase(0, consumed);
        if (!currentText_.empty()) currentText_.erase(0, 1);  // the '|'
        return field;
    }
    return NextFieldInLine();
}

bool BatchProcessor::NamesCommand(const std::string& line) {
    if (line.empty() || line[0] == '#' || line[0] == '/' || line[0] == ';') return false;
    CommandFrame* target = target_ ? target_ : mainFrame_;
    // NextFieldInLine works on currentText_, so the line to be tested is put there for a while and
    // the old text restored afterwards. The text is set anew for each frame because a failed match
    // uses up fields.
    const std::string saved = std::move(currentText_);
    bool found = false;
    for (CommandFrame* w = target; w && !found; w = w->Parent()) {
        currentText_ = line;
        found = CommandOfPath(w->Menus(), [this] { return NextFieldInLine(); }) >= 0;
    }
    currentText_ = saved;
    return found;
}

// Takes the text up to the next bar and drops that bar: "a|b|c" gives "a" and leaves "b|c".
// Without a bar the whole text is the field. Quotes mean nothing here; ReadText deals with them
// first.
std::string BatchProcessor::NextFieldInLine() {
    size_t bar = currentText_.find('|');
    std::string field;
    if (bar == std::string::npos) {
        field = std::move(currentText_);
        // A string that was moved from has no defined content, and the callers test currentText_
        // for being empty.
        currentText_.clear();
    } else {
        field = currentText_.substr(0, bar);
        currentText_.erase(0, bar + 1);
    }
    return field;
}

// Unlike ReadText this never goes on to the next line: with nothing left it returns an empty text.
// It leaves currentText_ empty, so Step finds no fields left over after a command that ends with
// it.
std::string BatchProcessor::TakeRest() {
    std::string rest = std::move(currentText_);
    currentText_.clear();
    // A recorded name or remark that needed quotes; anything else is taken whole.
    std::string field;
    std::size_t consumed = 0;
    // Unquoted only when the quoted field is the entire rest. In "a" b the quoted part is 3 of 5
    // characters, so the text is returned as it stands, quotes included.
    if (UnescapeField(rest, field, consumed) && consumed == rest.size()) return field;
    return rest;
}

double BatchProcessor::RealOf(const std::string& field, bool* ok) {
    double value = 0;
    std::string rest;
    const bool good = ParseRealField(field, value, rest);
    if (ok) *ok = good;
    if (!good) {
        // Set before Abort, which puts the detail into its message and then clears it. With no
        // batch running, Abort only clears it, and the caller learns of the bad number through ok
        // alone.
        abortDetail_ = "'" + rest + (currentText_.empty() ? "" : "|" + currentText_) + "' (answer " +
                       std::to_string(answersRead_) + " must be a decimal number)";
        Abort(kAbortBadNumber);
    }
    return value;
}

int BatchProcessor::IntOf(const std::string& field, bool* ok) {
    int value = 0;
    std::string rest;
    const bool good = ParseIntField(field, value, rest);
    if (ok) *ok = good;
    if (!good) {
        // Nothing left over from a field that was not empty means that its digits were read but
        // the number did not fit; otherwise rest shows where the reading stopped.
        abortDetail_ = rest.empty() && !field.empty()
                           ? "'" + field + "' (answer " + std::to_string(answersRead_) +
                                 " is wider than a 32-bit integer)"
                           : "'" + rest + (currentText_.empty() ? "" : "|" + currentText_) + "' (answer " +
                                 std::to_string(answersRead_) + " must be an integer, decimal or 0x hexadecimal)";
        Abort(kAbortBadNumber);
    }
    return value;
}

double BatchProcessor::ReadReal() { return RealOf(ReadText()); }

int BatchProcessor::ReadInt() { return IntOf(ReadText()); }

// ---------------------------------------------------------------------------
// Batch menu

void BatchProcessor::InitBatchMenu(CommandFrame& frame) const {
    frame.Enable(kIdBatchNew, true);
    frame.Enable(kIdBatchAppend, true);
    frame.Enable(kIdBatchClose, false);
    frame.Enable(kIdBatchRemark, false);
    frame.Check(kIdBatchDemoMode, false);
    frame.Check(kIdBatchLogMode, logFlag_);
}

void BatchProcessor::MarkOpen(CommandFrame& frame, bool open) {
    frame.Enable(kIdBatchNew, !open);
    frame.Enable(kIdBatchAppend, !open);
    frame.Enable(kIdBatchClose, open);
    frame.Enable(kIdBatchRemark, open);
}

// False hands an id not handled here back to the caller; the demo mode and log mode items are
// among these.
bool BatchProcessor::HandleMenuCommand(CommandFrame& frame, int id) {
    switch (id) {
        case kIdBatchNew: New(frame); return true;
        case kIdBatchAppend: Append(frame); return true;
        case kIdBatchClose: Close(frame); return true;
        case kIdBatchExecute: Execute(frame); return true;
        case kIdBatchRemark: Remark(frame); return true;
        default: return false;
    }
}

void BatchProcessor::New(CommandFrame& frame) {
    std::string name;
    if (Executing()) {
        // The rest of the line names the file; it is created (or replaced).
        name = TakeRest();
        if (name.empty()) {
            NoteProblem("No batch file named to create" + AtLine());
            return;
        }
    } else {
        if (!ui_) return;
        auto chosen = ui_->FileChoice("Batch file to create", batchDirectory_, "",
                                      defaultExtension_, "*." + defaultExtension_, true);
        if (!chosen || chosen->empty()) return;
        name = *chosen;
        if (Exists(name) && Confirm(*ui_, 1, "Replace old file?") != Answer::Ok) return;
    }
    if (!RecordInto(name)) return;
    // Recorded before the former file is closed, so a recording in progress ends with the line
    // that starts its successor.
    Record(&frame, kIdBatchNew, {name});
    // A file still open from another frame is already complete on disk.
    output_.Close();
    recording_ = false;
    const std::vector<std::string> header = {
        "# ", "# " + MenuPath(&frame, kIdBatchRemark) + "|File prepared by " + kVersionText, "# "};
    if (!output_.Open(name, true, header)) {
        WriteFailed("the new batch file", output_);
        return;
    }
    outputPath_ = name;
    // The header is in the file already; the Log page and kiv.log get it too.
    for (const std::string& line : header) RecordLine(line);
    // Set only after the header lines have gone through RecordLine, which would otherwise write
    // them into the new file a second time.
    recording_ = true;
    MarkOpen(frame, true);
}

void BatchProcessor::Append(CommandFrame& frame) {
    std::string name;
    if (Executing()) {
        name = ReadText();
        // In a batch the file must exist already, because Open would create a missing one without
        // a word.
        if (!Exists(name)) {
            NoteProblem("No batch file '" + Shorten(name) + "' to append to" + AtLine());
            return;
        }
    } else {
        if (!ui_) return;
        auto chosen = ui_->FileChoice("Batch file to append to", batchDirectory_, "",
                                      defaultExtension_, "", true);
        if (!chosen || chosen->empty()) return;
        name = *chosen;
    }
    if (!RecordInto(name)) return;
    output_.Close();
    recording_ = false;
    if (!output_.Open(name, false)) {
        WriteFailed("the batch file to append to", output_);
        return;
    }
    outputPath_ = name;
    // recording_ is still false, so this line reaches the log but not the file just opened; on
    // replay that file would otherwise append to itself.
    Record(&frame, kIdBatchAppend, {name});
    recording_ = true;
    MarkOpen(frame, true);
}

bool BatchProcessor::RecordInto(const std::string& name) {
    // kiv.log takes every line already; recording into it too would write
    // each line twice, and New would empty it.
    if (RecordingAt(name) != "the log file") return true;
    const std::string text = "Cannot record into the log file '" + Shorten(name) + "'";
    if (ui_) Refuse(*ui_, text);
    else NoteProblem(text);
    return false;
}

void BatchProcessor::Close(CommandFrame& frame) {
    // Closed before the command is recorded, so the Close line goes to the log but not into the
    // recorded file.
    output_.Close();
    recording_ = false;
    Record(&frame, kIdBatchClose);
    MarkOpen(frame, false);
}

void BatchProcessor::Remark(CommandFrame& frame) {
    if (Executing()) {
        std::string remark = TakeRest();
        if (Ask(remark, "Batch Remark : ", Icon::Information) != Answer::Ok)
            Abort(kAbortStopped);
        lastRemark_ = remark;
    } else {
        std::optional<std::string> answer;
        if (ui_) answer = ui_->TextEntry("Type in new comment line", lastRemark_, "");
        lastRemark_ = answer.value_or("");
    }
    Record(&frame, kIdBatchRemark, {lastRemark_});
}

// ---------------------------------------------------------------------------
// Execution

namespace {

// Why path cannot be executed, as the message says it.
std::string NotABatchFile(const std::string& path) {
    std::error_code ec;
    const std::string quoted = "'" + Shorten(path) + "'";
    if (path.empty()) return "No batch file named to execute";
    // Tested before exists, since a folder exists too. What is left for the last message is
    // something present that is neither folder nor regular file, such as a device.
    if (fs::is_directory(path, ec)) return "No batch file " + quoted + " to execute: it is a folder";
    if (!fs::exists(path, ec)) return "No batch file " + quoted + " to execute: no such file";
    return "No batch file " + quoted + " to execute: not a regular file";
}

}  // namespace

// Also ends a file that executes itself, which would otherwise grow the stack without limit. Push
// asks before opening the file, PushInput again before adding the lines. Reaching the limit aborts
// the enclosing batches as well.
bool BatchProcessor::Deeper(const std::string& name) {
    if (Level() < kMaxLevels) return true;
    if (ui_) Refuse(*ui_, "Batch files nested too deeply");
    NoteProblem("Batch files nested deeper than " + std::to_string(kMaxLevels) + " levels at '" +
                Shorten(name) + "'");
    Abort(kAbortTooDeep);
    return false;
}

std::string BatchProcessor::CheckLines(const std::string& name, std::vector<std::string>& lines) const {
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string& line = lines[k];
        const std::string where = "file '" + Shorten(name) + "', line #" + std::to_string(k + 1);
        if (line.size() > kMaxLineBytes)
            return "Line longer than " + std::to_string(kMaxLineBytes) + " bytes in " + where;
        if (line.find('\0') != std::string::npos)
            return "NUL byte in " + where + ": a batch file holds text; '" + Shorten(line) + "'";
        // Converted in place and line by line, so one file may mix both encodings. The length was
        // checked on the bytes as they stood in the file, before a conversion that can make the
        // line longer.
        if (!IsUtf8(line)) line = Latin1ToUtf8(line);
    }
    return {};
}

bool BatchProcessor::PushInput(const std::string& name, std::vector<std::string> lines) {
    if (!Deeper(name)) return false;
    if (const std::string why = CheckLines(name, lines); !why.empty()) {
        // Nothing of the file runs; an enclosing batch stops with it.
        NoteProblem(why + "; nothing of the file was carried out");
        if (!inputs_.empty()) {
            abortDetail_ = "the file it executes was refused";
            Abort(kAbortRefused);
        }
        return false;
    }
    // Nothing runs yet: the new file is now the top of the stack, and the next Step takes its
    // first line. The rest of an enclosing file waits until this one is popped.
    auto input = std::make_unique<Input>();
    input->fileName = name;
    input->lines = std::move(lines);
    inputs_.push_back(std::move(input));
    return true;
}

bool BatchProcessor::Push(const std::string& path) {
    if (!Deeper(path)) return false;
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened is only noted, and an enclosing batch goes on with its next
    // line; a file refused for its content, or failing while it is read, stops that batch.
    if (!in) {
        NoteProblem("Cannot read batch file '" + Shorten(path) + "': " + Reason(errno) + AtLine());
        return false;
    }
    std::vector<std::string> lines;
    int tooLong = 0;
    if (!ReadLines(in, kMaxLineBytes, lines, tooLong)) {
        // tooLong stays 0 when reading itself failed, which tells the two causes apart.
        NoteProblem(tooLong > 0 ? "Line longer than " + std::to_string(kMaxLineBytes) + " bytes in file '" +
                                      Shorten(path) + "', line #" + std::to_string(tooLong) +
                                      "; nothing of the file was carried out"
                                : "Cannot read batch file '" + Shorten(path) + "': " + Reason(errno) + AtLine());
        if (!inputs_.empty()) {
            abortDetail_ = "the file it executes was refused";
            Abort(kAbortRefused);
        }
        return false;
    }
    return PushInput(path, std::move(lines));
}

void BatchProcessor::Execute(CommandFrame& frame) {
    std::string name;
    if (Executing()) {
        // Within a batch the file is only pushed, and its lines run in later steps. A name that
        // cannot be executed is noted without stopping the batch.
        name = TakeRest();
        if (!Readable(name)) {
            NoteProblem(NotABatchFile(name) + AtLine());
            return;
        }
        if (!Push(name)) return;
        Status(0, "Changing to batch level " + std::to_string(Level()));
        RecordExecuted(frame, name);
        return;
    }
    target_ = &frame;
    if (!ui_) return;
    auto chosen = ui_->FileChoice("Batch file to execute", batchDirectory_, "", defaultExtension_,
                                  "*." + defaultExtension_, false);
    if (!chosen || chosen->empty()) return;
    ExecuteFile(frame, *chosen);
}

bool BatchProcessor::ExecuteFile(CommandFrame& frame, const std::string& path) {
    // Only a file started from outside a batch sets the target; in a running batch the lines keep
    // going to the window already chosen.
    if (!Executing()) target_ = &frame;
    if (!Readable(path)) {
        if (ui_) ui_->Message("No such file", "Press OK to continue", Icon::Exclamation, true);
        NoteProblem(NotABatchFile(path) + AtLine());
        return false;
    }
    if (!Push(path)) return false;
    Status(0, "Changing to batch level " + std::to_string(Level()));
    RecordExecuted(frame, path);
    return true;
}

void BatchProcessor::Advance() {
    if (inputs_.empty()) {
        currentText_.clear();
        return;
    }
    Input& r = *inputs_.back();
    if (r.index < r.lines.size()) {
        currentLine_ = r.lines[r.index++];
        currentText_ = currentLine_;
        ++r.lineNumber;
        return;
    }
    // Popping a finished file takes an advance of its own and yields no text, so Step returns at
    // once and the enclosing file goes on at the next step. A file of two one-line commands thus
    // takes three steps, and the batch still counts as executing until the third.
    inputs_.pop_back();
    currentText_.clear();
    if (inputs_.empty()) {
        Status(0, "Batch processing finished ");
        if (ui_) ui_->Redraw(StatusFrame());
    }
}

// Tries the frame's own menus, then those of each parent. On success currentText_ holds what
// follows the menu path: for "A|B|x" with the command A|B, that is "x", the first answer.
int BatchProcessor::Lookup(CommandFrame* frame) {
    for (CommandFrame* w = frame; w; w = w->Parent()) {
        // The failed search in the child's menus used up fields, so the parent's search starts
        // again from the whole line.
        if (w != frame) currentText_ = currentLine_;
        const int id = CommandOfPath(w->Menus(), [this] { return NextFieldInLine(); });
        if (id >= 0) return id;
    }
    return -1;
}

// Anything but OK ends all levels of the batch. Without a Ui the answer is Cancel, so a question
// nobody can see stops the run. The stop is noted as a problem only if a batch was running.
Answer BatchProcessor::Ask(const std::string& message, const std::string& caption, Icon icon) {
    Answer answer = ui_ ? ui_->Message(caption, Shorten(message) + "\nPress OK to continue", icon, true)
                        : Answer::Cancel;
    if (answer != Answer::Ok) {
        if (Executing()) NoteProblem("Batch stopped at the question '" + caption + "'");
        PopAll(false);
    }
    return answer;
}

// Empties only the input stack; a recording in progress goes on. Without showAborted the status
// fields keep their texts.
void BatchProcessor::PopAll(bool showAborted) {
    while (!inputs_.empty()) {
        inputs_.pop_back();
        if (showAborted) {
            Status(0, "Batch processing aborted ");
            if (ui_) ui_->Redraw(StatusFrame());
        }
    }
    currentText_.clear();
}

// Several texts end in a word or a colon that leads on to abortDetail_, which Abort adds after a
// space.
std::string BatchProcessor::AbortText(int code) {
    switch (code) {
        case kAbortCannotOpen: return "Can't open the file";
        case kAbortFileExists: return "File exists already";
        case kAbortPastEnd: return "Reading past the end of the file";
        case kAbortWriteError: return "Write error (Full?)";
        case kAbortBadNumber: return "Bad number format before";
        case kAbortBadField: return "Quoted field not closed at";
        case kAbortStopped: return "Aborting";
        case kAbortComponent: return "Component command refused:";
        case kAbortMissingAnswer: return "Answer missing:";
        case kAbortExtraFields: return "Fields left over:";
        case kAbortRefused: return "Refused:";
        default: return "Other error";
    }
}

void BatchProcessor::Abort(int code) {
    std::string reason = AbortText(code);
    if (!abortDetail_.empty()) reason += " " + abortDetail_;
    // Cleared even when no batch is running, so the detail cannot turn up in the message of a
    // later abort.
    abortDetail_.clear();
    if (inputs_.empty()) return;
    // Built before PopAll, which destroys the input that holds the file name and line number.
    const std::string where =
        "file '" + Shorten(inputs_.back()->fileName) + "', line #" + std::to_string(inputs_.back()->lineNumber);
    NoteProblem("Batch processing aborted (" + Shorten(reason) + ") in " + where);
    PopAll(true);
    Status(1, Shorten(reason));
}

void BatchProcessor::AbortWith(int code, const std::string& reason) {
    abortDetail_ = reason;
    Abort(code);
}

void BatchProcessor::Step() {
    // A Step called while a command of an earlier Step is still at work returns at once, so one
    // line is finished before the next begins.
    if (inputs_.empty() || stepping_) return;
    // Resets stepping_ on every way out, exceptions included; if it stayed set, no later Step
    // would do anything.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{stepping_};
    stepping_ = true;

    if (!CheckInput()) return;
    Advance();
    // Either the line was empty or Advance has just popped a finished file, in which case inputs_
    // may be empty too.
    if (currentText_.empty()) return;
    StampLine(currentLine_);
    const char first = currentText_[0];
    // NamesCommand tests for the same three characters; keep the two lists alike, or a comment
    // line could be taken for a command where an answer is expected.
    if (first == '#' || first == '/' || first == ';') return;

    CommandFrame* target = target_ ? target_ : mainFrame_;
    if (!target) return;
    const int id = Lookup(target);
    if (id < 0) {
        const Input& r = *inputs_.back();
        // Noted first, since the answer to the question may empty the stack that r refers into.
        // With OK the batch goes on at the next line.
        NoteProblem("Unknown command '" + Shorten(currentLine_) + "' in file '" + r.fileName +
                    "', line #" + std::to_string(r.lineNumber));
        Ask("Unknown command '" + Shorten(currentLine_) + "'\n in file '" + r.fileName +
                "', in line #" + std::to_string(r.lineNumber),
            "Batch error:", Icon::Exclamation);
        return;
    }
    Status(0, Shorten(currentLine_) + " @" + std::to_string(Level()));
    Status(1, "Line " + std::to_string(inputs_.back()->lineNumber));
    const MenuEntry* entry = FindEntry(target->Menus(), id);
    const bool check = entry && entry->kind == MenuEntry::Kind::Check;
    // Switched before the dispatch, so the command finds the item in its new state. Only items in
    // the target's own menus are switched here, not those found in a parent's.
    if (check) target->Check(id, !target->IsChecked(id));
    // Compared after the command: if it pushed another file, the depth has changed and the test
    // for left-over fields is skipped.
    const std::size_t level = inputs_.size();
    // The line without its unread part, taken now because reading answers may move currentLine_
    // on. For "A|B|5" with "5" unread, 5 - 1 = 4 characters remain, "A|B|"; the last bar is
    // removed for the message.
    const std::string path = currentLine_.substr(0, currentLine_.size() - currentText_.size());
    answersRead_ = 0;
    // An entry without a command does nothing: the batch did not do what it says.
    if (!DispatchCommand(target, id) && !check && Executing())
        NoteProblem("No command does '" + Shorten(currentLine_) + "' (" + Where() + ")");
    // Fields the command did not read would be lost without a word (a
    // link with one field too many links other parameters).
    if (Executing() && inputs_.size() == level && !currentText_.empty()) {
        std::string command = path;
        while (!command.empty() && command.back() == '|') command.pop_back();
        // Comes after the command has run: what it did with the fields it read stays done, and
        // only the lines that follow are dropped.
        AbortWith(kAbortExtraFields, "'" + Shorten(command) + "' takes " + std::to_string(answersRead_) +
                                         (answersRead_ == 1 ? " answer" : " answers") + "; '" +
                                         Shorten(currentText_) + "' is more than it reads");
    }
}

// Runs before the first line of each input, so a file that does not fit is refused before anything
// of it is carried out. Its enclosing files are dropped with it.
bool BatchProcessor::CheckInput() {
    Input& input = *inputs_.back();
    // While no fileCheck is set the input is not marked, so a check set later still sees it at the
    // next step.
    if (input.checked || !fileCheck) return true;
    input.checked = true;
    CommandFrame* target = target_ ? target_ : mainFrame_;
    if (!target) return true;
    // An empty answer means that the file fits; any other text is the reason, worded to continue
    // the message below.
    const std::string why = fileCheck(*target, input.lines);
    if (why.empty()) return true;
    NoteProblem("The model file '" + Shorten(input.fileName) + "' does not fit this window, " + why +
                "; nothing of it was carried out");
    if (ui_)
        ui_->Message("Model file does not fit", problems_.back() + "\nPress OK to continue", Icon::Exclamation, false);
    PopAll(true);
    Status(1, "Model file does not fit");
    return false;
}

// Built at the first call, which is when its log file is opened; every later call returns the same
// object.
BatchProcessor& Batch() {
    static BatchProcessor batch;
    return batch;
}

}  // namespace kiv
