#pragma once
// The main frame as a command receiver: the commands of its File, Settings,
// Batch and Help menus, in the GUI and in the headless runner alike. The GUI
// frame forwards menu events here; batch lines reach it through routing.
#include <functional>
#include <string>

#include "batch/BatchProcessor.h"
#include "menus/CommandFrame.h"
#include "ui/Ui.h"

namespace kiv {

// Names the toolkit in the about box; the GUI sets the version it links.
std::string& AboutToolkitText();
// The whole text of the about box.
std::string AboutText();

// Runs command through /bin/sh -c (passed whole, as one argument) and waits
// for it. Answers the shell's exit status, or -1 when it could not be run.
int RunShellCommand(const std::string& command);

class MainFrameModel : public CommandFrame {
public:
    explicit MainFrameModel(Ui& ui, BatchProcessor& batch = Batch());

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

    // --- The commands ---------------------------------------------------------
    void Load();
    void ExecuteCommand();
    void About();
    void NotImplemented();
    void PrintPage();
    void Exit();
    // EvaluationMode 1049, PeakPositioning 1051, UncertaintyMode 1052,
    // ConfirmationLevel 1058.
    void SelectSetting(int id);
    void FitParameters();          // 1050
    void FitMethod(int id);        // Powell or Levenberg-Marquardt
    void ShowFitMethod();          // checks the radio item of the method in use
    void PowellTolerance();
    void UncertaintyPercentage();  // 1053
    void Extension(int id);        // 1055 data files, 1056 batch files

    Ui& GetUi() const { return ui_; }
    BatchProcessor& GetBatch() const { return batch_; }

private:
    Ui& ui_;
    BatchProcessor& batch_;
    bool exitRequested_ = false;
};

}  // namespace kiv
