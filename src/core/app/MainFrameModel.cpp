#include "app/MainFrameModel.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "format/FormatNumber.h"
#include "menus/CommandIds.h"
#include "menus/MenuTables.h"
#include "params/Parameters.h"
#include "settings/EvaluationSettings.h"
#include "ui/Confirm.h"

extern char** environ;

namespace kiv {

std::string& AboutToolkitText() {
    static std::string text = "no GUI toolkit (headless)";
    return text;
}

std::string AboutText() {
    return std::string("  This is ") + kVersionText + " (with " + AboutToolkitText() + ")\n" +
           "  written by the KIV authors, who hold all rights to it.";
}

int RunShellCommand(const std::string& command) {
    std::fflush(nullptr);  // our own output first, then the command's
    std::string shell = "/bin/sh", flag = "-c", text = command;
    char* argv[] = {shell.data(), flag.data(), text.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

MainFrameModel::MainFrameModel(Ui& ui, BatchProcessor& batch) : ui_(ui), batch_(batch) {
    batch_.InitBatchMenu(*this);
    ShowFitMethod();
}

const MenuBar& MainFrameModel::Menus() const { return MainFrameMenuBar(); }

bool MainFrameModel::HandleCommand(int id) {
    switch (id) {
        case kIdSpectrumLoad: Load(); return true;
        case kIdExecute: ExecuteCommand(); return true;
        case kIdExit: Exit(); return true;
        case kIdPrintPage: PrintPage(); return true;
        case kIdAbout: About(); return true;
        case kIdReserved1006:
        case kIdReserved1008:
        case kIdReserved1057:
        case kIdColours: NotImplemented(); return true;
        case kIdEvaluationMode:
        case kIdPeakPositioning:
        case kIdUncertaintyMode:
        case kIdConfirmationLevel: SelectSetting(id); return true;
        case kIdFitParameters: FitParameters(); return true;
        case kIdFitMethodPowell:
        case kIdFitMethodLevenbergMarquardt: FitMethod(id); return true;
        case kIdPowellTolerance: PowellTolerance(); return true;
        case kIdUncertaintyPercentage: UncertaintyPercentage(); return true;
        case kIdDatafileType:
        case kIdBatchfileType: Extension(id); return true;
        case kIdCut:
        case kIdCopy:
        case kIdPaste:
        case kIdUndo:
        case kIdRedo:
            if (editCommand) editCommand(id);
            return true;
        default: return batch_.HandleMenuCommand(*this, id);
    }
}

void MainFrameModel::Load() {
    if (!batch_.Executing()) {
        if (interactiveLoad) {
            interactiveLoad();
            return;
        }
        auto chosen = ui_.FileChoice("Load spectrum data file", Settings().DataDirectory, "",
                                     Settings().DataExtension, "*.dat", false);
        if (!chosen || chosen->empty()) return;
        if (openSpectrum) openSpectrum(*chosen);
        else Refuse(ui_, "Spectrum files cannot be opened here");
        return;
    }
    const std::string path = batch_.ReadText();
    if (path.empty()) {
        Refuse(ui_, "No spectrum file named");
        return;
    }
    if (!openSpectrum) {
        Refuse(ui_, "Spectrum files cannot be opened here");
        batch_.NoteProblem("No spectrum reader to open '" + path + "'");
        return;
    }
    if (!openSpectrum(path)) batch_.NoteProblem("Could not open spectrum file '" + path + "'");
}

void MainFrameModel::ExecuteCommand() {
    std::string command;
    if (batch_.Executing()) {
        command = batch_.ReadText();
    } else {
        auto answer = ui_.TextEntry("", "Command to execute", "");
        if (!answer) return;
        command = *answer;
    }
    if (command.empty()) {
        if (batch_.Executing()) Refuse(ui_, "No command to execute");
        return;
    }
    batch_.Record(this, kIdExecute, {command});
    if (runCommand) runCommand(command);
    else RunShellCommand(command);
}

void MainFrameModel::About() {
    ui_.Message("About wxWin KIV", AboutText(), Icon::Information, false);
    batch_.Record(this, kIdAbout);
}

void MainFrameModel::NotImplemented() {
    ui_.Message("Very sorry, but ...", "this is not (yet) implemented", Icon::Information, false);
}

void MainFrameModel::PrintPage() {
    const std::string label = ui_.SelectedPage();
    if (label == "Log" || label == "Print")
        ui_.Message(label, ui_.PageText(label), Icon::None, false);
    else if (label == "Batch")
        ui_.Message(label, "batch page", Icon::None, false);
    else
        ui_.Message("Unknown", "tab page", Icon::None, false);
}

void MainFrameModel::Exit() {
    exitRequested_ = true;
    if (onExit) onExit();
}

void MainFrameModel::SelectSetting(int id) {
    EvaluationSettings& s = Settings();
    int* value = nullptr;
    const char* title = "";
    std::vector<std::string> choices;
    auto take = [&](const auto& labels) { choices.assign(std::begin(labels), std::end(labels)); };
    switch (id) {
        case kIdEvaluationMode:
            value = &s.EvaluationMode, title = "Evaluation mode";
            take(kEvaluationModeLabels);
            break;
        case kIdPeakPositioning:
            value = &s.PeakPositioning, title = "Peak positioning mode";
            take(kPeakPositioningLabels);
            break;
        case kIdUncertaintyMode:
            value = &s.UncertaintyMode, title = "Uncertainty mode";
            take(kUncertaintyModeLabels);
            break;
        case kIdConfirmationLevel:
            value = &s.ConfirmationLevel, title = "Confirmation level";
            take(kConfirmationLevelLabels);
            break;
        default: return;
    }
    if (batch_.Executing()) {
        const int read = batch_.ReadInt();
        if (read < 0 || read >= static_cast<int>(choices.size())) {
            Refuse(ui_, std::string(title) + " must be from 0 to " + std::to_string(choices.size() - 1));
            return;
        }
        *value = read;
        return;
    }
    int initial = *value;
    if (initial < 0 || initial >= static_cast<int>(choices.size())) initial = 0;
    const int chosen = ui_.RadioChoice(title, "Current/requested", choices, initial);
    if (chosen < 0 || chosen >= static_cast<int>(choices.size())) return;
    *value = chosen;
    batch_.Record(this, id, {std::to_string(chosen)});
}

void MainFrameModel::FitParameters() {
    EvaluationSettings& s = Settings();
    if (batch_.Executing()) {
        const int iterations = batch_.ReadInt();
        const int frequency = batch_.ReadInt();
        const double precision = batch_.ReadReal();
        const std::string problem = FitParametersProblem(iterations, frequency, precision);
        if (!problem.empty()) {
            Refuse(ui_, problem);
            return;
        }
        s.MaxIterations = iterations;
        s.DisplayFrequency = frequency;
        s.RequestedPrecision = static_cast<float>(precision);
    } else {
        wxParameters set(3, "Parameters affecting fitting");
        set.DefineParameter(0, {.Name = "Max # of iterations", .Value = static_cast<double>(s.MaxIterations),
                                .Low = 5, .High = 200, .Step = 1, .DiffBase = 1, .Width = 5, .Precision = 0,
                                .Flags = FixedLow | IsInteger});
        set.DefineParameter(1, {.Name = "Display frequency", .Value = static_cast<double>(s.DisplayFrequency),
                                .Low = 0, .High = 100, .Step = 1, .DiffBase = 1, .Width = 5, .Precision = 0,
                                .Flags = FixedLow | IsInteger});
        set.DefineParameter(2, {.Name = "Requested precision", .Value = s.RequestedPrecision, .Low = 1e-6,
                                .High = 0.01, .Step = 1e-6, .DiffBase = 1e-6, .Width = 7, .Precision = -1,
                                .Flags = LogMode});
        if (ui_.AdjustParameters(set, nullptr, "Adjust fit parameters") != DialogOk) return;
        s.MaxIterations = static_cast<int>(set.ParameterValue(0));
        s.DisplayFrequency = static_cast<int>(set.ParameterValue(1));
        s.RequestedPrecision = static_cast<float>(set.ParameterValue(2));
    }
    batch_.Record(this, kIdFitParameters,
                  {std::to_string(s.MaxIterations), std::to_string(s.DisplayFrequency),
                   FormatNumber(s.RequestedPrecision, -1, 7, false)});
}

void MainFrameModel::FitMethod(int id) {
    Settings().FitMethod = id == kIdFitMethodPowell ? FitMethodPowell : FitMethodLevenbergMarquardt;
    ShowFitMethod();
    batch_.Record(this, id);
}

void MainFrameModel::ShowFitMethod() {
    Check(kIdFitMethodPowell, Settings().FitMethod == FitMethodPowell);
    Check(kIdFitMethodLevenbergMarquardt, Settings().FitMethod != FitMethodPowell);
}

void MainFrameModel::PowellTolerance() {
    EvaluationSettings& s = Settings();
    if (batch_.Executing()) {
        s.PowellTolerance = batch_.ReadReal();
    } else {
        wxParameters set(1, "Powell's stopping");
        set.DefineParameter(0, {.Name = "Relative decrease", .Value = s.PowellTolerance, .Low = 1e-12,
                                .High = 0.1, .Step = 1e-6, .DiffBase = 1e-6, .Width = 7, .Precision = -1,
                                .Flags = LogMode});
        if (ui_.AdjustParameters(set, nullptr, "Adjust Powell tolerance") != DialogOk) return;
        s.PowellTolerance = set.ParameterValue(0);
    }
    batch_.Record(this, kIdPowellTolerance, {FormatNumber(s.PowellTolerance, -1, 7, false)});
}

void MainFrameModel::UncertaintyPercentage() {
    EvaluationSettings& s = Settings();
    if (batch_.Executing()) {
        const double percent = batch_.ReadReal();
        if (const std::string problem = UncertaintyPercentageProblem(percent); !problem.empty()) {
            Refuse(ui_, problem);
            return;
        }
        s.UncertaintyPercentage = static_cast<float>(percent);
    } else {
        wxParameters set(1, "Percentage uncertainty");
        set.DefineParameter(0, {.Name = "Rel. uncertainty %", .Value = s.UncertaintyPercentage, .Low = 0.01,
                                .High = 100, .Step = 0.001, .DiffBase = 0.001, .Width = 6, .Precision = 3,
                                .Flags = FixedLow | FixedHigh | LogMode});
        if (ui_.AdjustParameters(set, nullptr, "Adjust uncertainty percentage") != DialogOk) return;
        s.UncertaintyPercentage = static_cast<float>(set.ParameterValue(0));
    }
    batch_.Record(this, kIdUncertaintyPercentage, {FormatNumber(s.UncertaintyPercentage, 3, 7, false)});
}

void MainFrameModel::Extension(int id) {
    const bool data = id == kIdDatafileType;
    std::string ext;
    if (batch_.Executing()) {
        ext = batch_.ReadText();
    } else {
        const std::string current = data ? Settings().DataExtension : batch_.DefaultExtension();
        auto answer = ui_.TextEntry("Type in new extension", "Datafile extension", current);
        if (!answer) return;
        ext = *answer;
    }
    if (data) Settings().DataExtension = ext;
    else batch_.SetDefaultExtension(ext);
    batch_.Record(this, id, {ext});
}

}  // namespace kiv
