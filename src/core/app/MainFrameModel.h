#pragma once
// The main frame as a command receiver: the commands of its File, Settings,
// Batch and Help menus, in the GUI and in the headless runner alike. The GUI
// frame forwards menu events here; batch lines reach it through routing.
#include <functional>
#include <string>
#include <vector>

#include "batch/BatchProcessor.h"
#include "commands/CommandContext.h"
#include "menus/CommandFrame.h"
#include "ui/Ui.h"

namespace kiv {

class Answers;

// Names the toolkit in the about box; the GUI sets the version it links.
std::string& AboutToolkitText();
// The whole text of the about box.
std::string AboutText();

// Runs command through /bin/sh -c (passed whole, as one argument) and waits
// for it. Answers the shell's exit status, or -1 when it could not be run.
int RunShellCommand(const std::string& command);

template <class Frame>
class CommandTable;

class MainFrameModel : public CommandFrame {
public:
    MainFrameModel(Ui& ui, CommandContext& context);

    const MenuBar& Menus() const override;
    bool HandleCommand(int id) override;

    // --- Hooks the program sets ---------------------------------------------
    // Opens path as a spectrum document, as if chosen in the file dialog; the
    // opener records the load line. False when it failed (and said why).
    std::function<bool(const std::string& path)> openSpectrum;
    // Interactive Load; the GUI lets its document framework show the file
    // dialog. Unset: a file choice, then openSpectrum.
    std::function<void()> interactiveLoad;
    // Edit menu (cut, copy, paste, undo, redo) on the notebook's texts.
    std::function<void(int id)> editCommand;
    // Called once File|Exit has set ExitRequested().
    std::function<void()> onExit;
    // Replaces RunShellCommand (tests).
    std::function<int(const std::string& command)> runCommand;

    bool ExitRequested() const { return exitRequested_; }

    void NotImplemented();

    Ui& GetUi() const { return ui_; }
    BatchProcessor& GetBatch() const { return batch_; }
    CommandContext& Context() const { return context_; }

private:
    using Fields = std::vector<std::string>;
    // The main window's commands, one row each (commands/CommandTable.h).
    static const CommandTable<MainFrameModel>& Commands();
    void Record(int id, const Answers& answers);

    bool AskLoad(int id, Fields& answers);
    void ApplyLoad(int id, Answers& answers);
    bool AskSelectSpectrum(int id, Fields& answers);
    void ApplySelectSpectrum(int id, Answers& answers);
    bool AskExecute(int id, Fields& answers);
    void ApplyExecute(int id, Answers& answers);
    void ApplyAbout(int id, Answers& answers);
    void ApplyNotImplemented(int id, Answers& answers);
    void ApplyPrintPage(int id, Answers& answers);
    void ApplyExit(int id, Answers& answers);
    void ApplyEdit(int id, Answers& answers);
    // EvaluationMode 1049, PeakPositioning 1051, UncertaintyMode 1052,
    // ConfirmationLevel 1058.
    bool AskSetting(int id, Fields& answers);
    void ApplySetting(int id, Answers& answers);
    bool AskFitParameters(int id, Fields& answers);
    void ApplyFitParameters(int id, Answers& answers);
    void ApplyFitMethod(int id, Answers& answers);  // Powell or Levenberg-Marquardt
    void ShowFitMethod();                           // checks the radio item of the method in use
    bool AskPowellTolerance(int id, Fields& answers);
    void ApplyPowellTolerance(int id, Answers& answers);
    bool AskUncertaintyPercentage(int id, Fields& answers);
    void ApplyUncertaintyPercentage(int id, Answers& answers);
    // 1055 data files, 1056 batch files.
    bool AskExtension(int id, Fields& answers);
    void ApplyExtension(int id, Answers& answers);

    Ui& ui_;
    CommandContext& context_;
    BatchProcessor& batch_;
    bool exitRequested_ = false;
};

}  // namespace kiv
