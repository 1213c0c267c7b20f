/*
 * Carries out the commands of the main frame, whether a person picks them in a menu or a batch
 * line names them. HandleCommand looks the id up in one table. The Ask half of a row turns a
 * dialog into text fields, and the Apply half reads such fields, checks them, changes the settings
 * or acts, and records the command for replay. The settings and the batch processor belong to the
 * shared context, so a change made here is seen by whatever else uses that context. Hooks such as
 * openSpectrum and runCommand let the surrounding program supply its own actions.
 */
#include "app/MainFrameModel.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "base/Version.h"
#include "batch/Answers.h"
#include "batch/Fields.h"
#include "commands/CommandTable.h"
#include "commands/SpectrumFrameModel.h"
#include "format/FormatNumber.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"
#include "params/Parameters.h"
#include "settings/EvaluationSettings.h"
#include "ui/Refuse.h"

// Passed to posix_spawn so that a command sees the same environment as this process. POSIX leaves
// this declaration to the program.
extern char** environ;

namespace kiv {

// Returns a reference to the one stored text, so a program with a toolkit can assign its own name;
// AboutText reads it afresh at each call.
std::string& AboutToolkitText() {
    static std::string text = "no GUI toolkit (headless)";
    return text;
}

std::string AboutText() {
    return std::string("  This is ") + kVersionText + " (with " + AboutToolkitText() + ")\n" +
           "  written by the KIV authors, who hold all rights to it.";
}

// Runs the command through the shell and waits for it to end. The result is the exit status, so
// "exit 3" gives 3; it is -1 if the shell could not be started or the command was ended by a
// signal.
int RunShellCommand(const std::string& command) {
    std::fflush(nullptr);  // our own output first, then the command's
    // argv takes pointers to writable characters, which literals are not. These local strings
    // supply them and live until the function returns.
    std::string shell = "/bin/sh", flag = "-c", text = command;
    char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    // A signal arriving during the wait makes waitpid fail with EINTR although the command is
    // still running, so the wait is repeated. Any other error ends it.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The batch processor comes from the context and is not owned here. ShowFitMethod brings the two
// menu marks in line with the settings, which may already hold either method.
MainFrameModel::MainFrameModel(Ui& ui, CommandContext& context)
    : ui_(ui), context_(context), batch_(context.Batch()) {
    batch_.InitBatchMenu(*this);
    ShowFitMethod();
}

const MenuBar& MainFrameModel::Menus() const { return MainFrameMenuBar(); }

// One entry per command of the main frame: ask gathers the answers from a
// person (nullptr: nothing to ask), apply reads them wherever they come
// from, carries the command out and records what it read.
const CommandTable<MainFrameModel>& MainFrameModel::Commands() {
    using M = MainFrameModel;
    // Built once, at the first call, and shared by all main frames. Several ids may share one
    // handler, which then tells them apart by the id it is given, as ApplySetting and
    // ApplyExtension do. A new command needs its row here, or HandleCommand passes it on to the
    // batch menu.
    static const CommandTable<MainFrameModel> table = [] {
        CommandTable<MainFrameModel> t;
        t.Add({
            {kIdSpectrumLoad, &M::AskLoad, &M::ApplyLoad},
            {kIdSelectSpectrum, &M::AskSelectSpectrum, &M::ApplySelectSpectrum},
            {kIdExecute, &M::AskExecute, &M::ApplyExecute},
            {kIdExit, nullptr, &M::ApplyExit},
            {kIdPrintPage, nullptr, &M::ApplyPrintPage},
            {kIdAbout, nullptr, &M::ApplyAbout},
            {kIdReserved1006, nullptr, &M::ApplyNotImplemented},
            {kIdReserved1008, nullptr, &M::ApplyNotImplemented},
            {kIdReserved1057, nullptr, &M::ApplyNotImplemented},
            {kIdColours, nullptr, &M::ApplyNotImplemented},
            {kIdEvaluationMode, &M::AskSetting, &M::ApplySetting},
            {kIdPeakPositioning, &M::AskSetting, &M::ApplySetting},
            {kIdUncertaintyMode, &M::AskSetting, &M::ApplySetting},
            {kIdConfirmationLevel, &M::AskSetting, &M::ApplySetting},
            {kIdFitParameters, &M::AskFitParameters, &M::ApplyFitParameters},
            {kIdFitMethodPowell, nullptr, &M::ApplyFitMethod},
            {kIdFitMethodLevenbergMarquardt, nullptr, &M::ApplyFitMethod},
            {kIdPowellTolerance, &M::AskPowellTolerance, &M::ApplyPowellTolerance},
            {kIdUncertaintyPercentage, &M::AskUncertaintyPercentage, &M::ApplyUncertaintyPercentage},
            {kIdDatafileType, &M::AskExtension, &M::ApplyExtension},
            {kIdBatchfileType, &M::AskExtension, &M::ApplyExtension},
            {kIdCut, nullptr, &M::ApplyEdit},
            {kIdCopy, nullptr, &M::ApplyEdit},
            {kIdPaste, nullptr, &M::ApplyEdit},
            {kIdUndo, nullptr, &M::ApplyEdit},
            {kIdRedo, nullptr, &M::ApplyEdit},
        });
        return t;
    }();
    return table;
}

bool MainFrameModel::HandleCommand(int id) {
    const CommandRow<MainFrameModel>* command = Commands().Find(id);
    // An id that is not in the table may still belong to the batch menu, and that handler's result
    // then says whether anybody knew the command.
    if (!command) return batch_.HandleMenuCommand(*this, id);
    Commands().Handle(*this, batch_, *command);
    return true;
}

// For commands with answers: what is recorded is the command as the answers were taken. Commands
// without answers call batch_.Record directly with the id alone.
void MainFrameModel::Record(int id, const Answers& answers) { batch_.Record(this, id, answers.CommandTaken()); }

bool MainFrameModel::AskLoad(int, std::vector<std::string>& fields) {
    if (interactiveLoad) {
        // The document framework shows its own dialog and opens the file.
        interactiveLoad();
        // The load has been dealt with by the hook, so false says that there are no fields to
        // apply.
        return false;
    }
    const EvaluationSettings& s = context_.Settings();
    auto chosen = ui_.FileChoice("Load spectrum data file", s.DataDirectory, "", s.DataExtension, "*.dat", false);
    // A cancelled dialog and an empty name both end the command here without an error.
    if (!chosen || chosen->empty()) return false;
    fields.push_back(*chosen);
    return true;
}

void MainFrameModel::ApplyLoad(int, Answers& answers) {
    const std::string path = answers.Text();
    // The handlers with answers follow this order: read every answer, ask Ok() once, and only then
    // change anything. A line with a bad or missing field thus leaves the state as it was.
    if (!answers.Ok()) return;
    if (path.empty()) {
        Refuse(ui_, "No spectrum file named");
        return;
    }
    // The opener records the load line once the file is open.
    if (!openSpectrum) {
        Refuse(ui_, "Spectrum files cannot be opened here");
        if (answers.FromBatch()) batch_.NoteProblem("No spectrum reader to open '" + path + "'");
        return;
    }
    // Only a load that came from a batch notes a problem, which makes that run count as unclean; a
    // failed load by a person says nothing about a batch.
    if (!openSpectrum(path) && answers.FromBatch()) batch_.NoteProblem("Could not open spectrum file '" + path + "'");
}

bool MainFrameModel::AskSelectSpectrum(int, std::vector<std::string>& fields) {
    std::vector<std::string> titles;
    for (const SpectrumFrameModel* f : context_.SpectrumFrames()) titles.push_back(f->Title());
    const int k = ui_.SingleChoice("Open spectrum windows", "Select spectrum window", titles, 0);
    // Covers a cancelled dialog, the -1 of HeadlessUi and a list without open windows, where no
    // index is valid.
    if (k < 0 || k >= static_cast<int>(titles.size())) return false;
    // Windows are numbered from 1 in the recorded field, so the first entry of the list, index 0,
    // becomes "1".
    fields.push_back(std::to_string(k + 1));
    return true;
}

void MainFrameModel::ApplySelectSpectrum(int id, Answers& answers) {
    const std::string which = answers.Text();
    if (!answers.Ok()) return;
    // The answer is kept as text and the lookup decides which window it means; a null result is a
    // window that is not open.
    SpectrumFrameModel* frame = FindSpectrumFrame(context_, which);
    if (!frame) {
        const std::string problem = "No open spectrum window '" + which + "'";
        Refuse(ui_, problem);
        if (batch_.Executing()) {
            // The lines after it were meant for that window: none of them may
            // change another.
            batch_.NoteProblem(problem);
            batch_.Abort(kAbortStopped);
        }
        return;
    }
    // From here on the batch works on this window. The command is recorded only after the window
    // was found, so a refused selection is not replayed.
    MakeBatchTarget(batch_, *frame);
    Record(id, answers);
}

bool MainFrameModel::AskExecute(int, std::vector<std::string>& fields) {
    auto answer = ui_.TextEntry("", "Command to execute", "");
    if (!answer) return false;
    fields.push_back(*answer);
    return true;
}

void MainFrameModel::ApplyExecute(int id, Answers& answers) {
    const std::string command = answers.Text();
    if (!answers.Ok()) return;
    // An empty command from a person is taken as a change of mind and passes silently. In a batch
    // it is a faulty line and is refused.
    if (command.empty()) {
        if (answers.FromBatch()) Refuse(ui_, "No command to execute");
        return;
    }
    // Recorded before the command starts, so the record is made even if the command runs for a
    // long time.
    Record(id, answers);
    // The hook replaces the plain shell call when the surrounding program has set one. Without it
    // this call blocks until the command has ended.
    if (runCommand) runCommand(command);
    else RunShellCommand(command);
}

void MainFrameModel::ApplyAbout(int id, Answers&) {
    ui_.Message("About wxWin KIV", AboutText(), Icon::Information, false);
    batch_.Record(this, id);
}

void MainFrameModel::ApplyNotImplemented(int, Answers&) { NotImplemented(); }

void MainFrameModel::NotImplemented() {
    // HeadlessUi::IsError knows this box by the end of its caption, not by the icon, which is only
    // Information. If the caption is changed here, it must be changed there too, or a batch using
    // such a command would pass as clean.
    ui_.Message("Very sorry, but ...", "this is not (yet) implemented", Icon::Information, false);
}

void MainFrameModel::ApplyPrintPage(int, Answers&) {
    const std::string label = ui_.SelectedPage();
    if (label == "Log" || label == "Print")
        ui_.Message(label, ui_.PageText(label), Icon::None, false);
    else if (label == "Batch")
        ui_.Message(label, "batch page", Icon::None, false);
    else
        ui_.Message("Unknown", "tab page", Icon::None, false);
}

void MainFrameModel::ApplyExit(int, Answers&) {
    // Nothing is torn down here. The flag is for loops that run the batch step by step and ask
    // between two steps whether to go on; onExit lets the surrounding program react at once.
    exitRequested_ = true;
    if (onExit) onExit();
}

void MainFrameModel::ApplyEdit(int id, Answers&) {
    // Editing belongs to the text control of the surrounding program. Without the hook the command
    // does nothing, and it is not recorded in either case.
    if (editCommand) editCommand(id);
}

namespace {

// What a setting with a fixed list of choices needs: value points at the live setting, so writing
// through it changes the settings, and the number of labels sets the valid range, from 0 to one
// less than that number.
struct SettingChoice {
    int* value;
    const char* title;
    std::vector<std::string> labels;
};

SettingChoice ChoiceOf(EvaluationSettings& s, int id) {
    // Copies a label table of any length, so adding a label to a table widens the accepted range
    // without a change here.
    auto labels = [](const auto& table) { return std::vector<std::string>(std::begin(table), std::end(table)); };
    switch (id) {
        case kIdEvaluationMode: return {&s.EvaluationMode, "Evaluation mode", labels(kEvaluationModeLabels)};
        case kIdPeakPositioning:
            return {&s.PeakPositioning, "Peak positioning mode", labels(kPeakPositioningLabels)};
        case kIdUncertaintyMode: return {&s.UncertaintyMode, "Uncertainty mode", labels(kUncertaintyModeLabels)};
        // The confirmation level has no case of its own. Another id sent to AskSetting or
        // ApplySetting needs a case above, or it would change the confirmation level.
        default: return {&s.ConfirmationLevel, "Confirmation level", labels(kConfirmationLevelLabels)};
    }
}

}  // namespace

bool MainFrameModel::AskSetting(int id, std::vector<std::string>& fields) {
    const SettingChoice c = ChoiceOf(context_.Settings(), id);
    int initial = *c.value;
    // A stored value outside the list only moves the preselected button to the first choice; the
    // setting itself stays as it is until an answer is applied.
    if (initial < 0 || initial >= static_cast<int>(c.labels.size())) initial = 0;
    const int chosen = ui_.RadioChoice(c.title, "Current/requested", c.labels, initial);
    if (chosen < 0 || chosen >= static_cast<int>(c.labels.size())) return false;
    // The index is recorded as it is, counted from 0, unlike the window number in
    // AskSelectSpectrum.
    fields.push_back(std::to_string(chosen));
    return true;
}

// Recorded from a batch too, so that a replay of the log evaluates (and
// links) in the same mode.
void MainFrameModel::ApplySetting(int id, Answers& answers) {
    const int value = answers.Int();
    if (!answers.Ok()) return;
    const SettingChoice c = ChoiceOf(context_.Settings(), id);
    // A batch can name any number, so the range is tested here again. With three labels, 0 to 2
    // are accepted and 3 is refused with "must be from 0 to 2".
    if (value < 0 || value >= static_cast<int>(c.labels.size())) {
        Refuse(ui_, std::string(c.title) + " must be from 0 to " + std::to_string(c.labels.size() - 1));
        return;
    }
    *c.value = value;
    Record(id, answers);
}

bool MainFrameModel::AskFitParameters(int, std::vector<std::string>& fields) {
    EvaluationSettings& s = context_.Settings();
    // The dialog works on a copy of the values. The settings change only in ApplyFitParameters,
    // which reads the three fields in the order in which they are numbered here.
    ParameterSet set(3, "Parameters affecting fitting");
    set.DefineParameter(0, {.Name = "Max # of iterations", .Value = static_cast<double>(s.MaxIterations),
                            .Low = 5, .High = 200, .Step = 1, .DiffBase = 1, .Width = 5, .Precision = 0,
                            .Flags = FixedLow | IsInteger});
    set.DefineParameter(1, {.Name = "Display frequency", .Value = static_cast<double>(s.DisplayFrequency),
                            .Low = 0, .High = 100, .Step = 1, .DiffBase = 1, .Width = 5, .Precision = 0,
                            .Flags = FixedLow | IsInteger});
    set.DefineParameter(2, {.Name = "Requested precision", .Value = s.RequestedPrecision,
                            .Low = 1e-6, .High = 0.01, .Step = 1e-6, .DiffBase = 1e-6, .Width = 7,
                            .Precision = -1, .Flags = LogMode});
    if (ui_.AdjustParameters(set, nullptr, "Adjust fit parameters") != DialogOk) return false;
    fields = {std::to_string(static_cast<int>(set.ParameterValue(0))),
              std::to_string(static_cast<int>(set.ParameterValue(1))),
              RecordedNumber(static_cast<float>(set.ParameterValue(2)))};
    return true;
}

void MainFrameModel::ApplyFitParameters(int id, Answers& answers) {
    const int iterations = answers.Int();
    const int frequency = answers.Int();
    const double precision = answers.Real();
    if (!answers.Ok()) return;
    // An empty text means that all three values are acceptable. They are checked together before
    // the first is stored, so a refused command cannot leave half of them changed.
    if (const std::string problem = FitParametersProblem(iterations, frequency, precision); !problem.empty()) {
        Refuse(ui_, problem);
        return;
    }
    EvaluationSettings& s = context_.Settings();
    s.MaxIterations = iterations;
    s.DisplayFrequency = frequency;
    s.RequestedPrecision = static_cast<float>(precision);
    Record(id, answers);
}

void MainFrameModel::ApplyFitMethod(int id, Answers&) {
    // The id is the whole answer: each method has its own command, so there is no field to read or
    // check.
    context_.Settings().FitMethod = id == kIdFitMethodPowell ? FitMethodPowell : FitMethodLevenbergMarquardt;
    ShowFitMethod();
    batch_.Record(this, id);
}

// The two tests are opposites, so exactly one entry is marked. Any stored value other than Powell
// shows as Levenberg-Marquardt.
void MainFrameModel::ShowFitMethod() {
    Check(kIdFitMethodPowell, context_.Settings().FitMethod == FitMethodPowell);
    Check(kIdFitMethodLevenbergMarquardt, context_.Settings().FitMethod != FitMethodPowell);
}

bool MainFrameModel::AskPowellTolerance(int, std::vector<std::string>& fields) {
    ParameterSet set(1, "Powell's stopping");
    set.DefineParameter(0, {.Name = "Relative decrease",
                            .Value = context_.Settings().PowellTolerance, .Low = 1e-12,
                            .High = 0.1, .Step = 1e-6, .DiffBase = 1e-6, .Width = 7, .Precision = -1,
                            .Flags = LogMode});
    if (ui_.AdjustParameters(set, nullptr, "Adjust Powell tolerance") != DialogOk) return false;
    // No narrowing to float here, in contrast to the precision and the percentage, since
    // ApplyPowellTolerance stores the number as it was read.
    fields.push_back(RecordedNumber(set.ParameterValue(0)));
    return true;
}

void MainFrameModel::ApplyPowellTolerance(int id, Answers& answers) {
    const double tolerance = answers.Real();
    if (!answers.Ok()) return;
    context_.Settings().PowellTolerance = tolerance;
    Record(id, answers);
}

bool MainFrameModel::AskUncertaintyPercentage(int, std::vector<std::string>& fields) {
    ParameterSet set(1, "Percentage uncertainty");
    set.DefineParameter(0, {.Name = "Rel. uncertainty %",
                            .Value = context_.Settings().UncertaintyPercentage, .Low = 0.01,
                            .High = 100, .Step = 0.001, .DiffBase = 0.001, .Width = 6, .Precision = 3,
                            .Flags = FixedLow | FixedHigh | LogMode});
    if (ui_.AdjustParameters(set, nullptr, "Adjust uncertainty percentage") != DialogOk) return false;
    // Recorded with float precision, matching the cast with which ApplyUncertaintyPercentage
    // stores it.
    fields.push_back(RecordedNumber(static_cast<float>(set.ParameterValue(0))));
    return true;
}

void MainFrameModel::ApplyUncertaintyPercentage(int id, Answers& answers) {
    const double percentage = answers.Real();
    if (!answers.Ok()) return;
    // The check sees the number as it was read, before the cast to float below.
    if (const std::string problem = UncertaintyPercentageProblem(percentage); !problem.empty()) {
        Refuse(ui_, problem);
        return;
    }
    context_.Settings().UncertaintyPercentage = static_cast<float>(percentage);
    Record(id, answers);
}

bool MainFrameModel::AskExtension(int id, std::vector<std::string>& fields) {
    // One dialog serves both commands and starts from the extension in use; the id decides whether
    // that is the one for data files or the one for batch files.
    const std::string current = id == kIdDatafileType ? context_.Settings().DataExtension : batch_.DefaultExtension();
    auto answer = ui_.TextEntry("Type in new extension", "Datafile extension", current);
    if (!answer) return false;
    fields.push_back(*answer);
    return true;
}

void MainFrameModel::ApplyExtension(int id, Answers& answers) {
    const std::string ext = answers.Text();
    if (!answers.Ok()) return;
    // The two extensions live in different places. The one for data files is a setting, which
    // AskLoad hands to the file dialog; the one for batch files is held by the batch processor,
    // where SetUpHeadlessSession sets "LRN" at the start of a run without a display.
    if (id == kIdDatafileType) context_.Settings().DataExtension = ext;
    else batch_.SetDefaultExtension(ext);
    Record(id, answers);
}

}  // namespace kiv
