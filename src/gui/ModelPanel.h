#pragma once
// The docked side area of a spectrum window: a notebook whose pages show the
// model of the current dataset. "Parameters" lists every component's
// parameters (value, uncertainty, limits, fixed, link, unit) and takes edits;
// "Peaks" lists the peaks and copies them as tab-separated text. Further
// pages are added with one AddPage call.
#include <wx/notebook.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/model/ModelTables.h"

class wxGrid;
class wxGridEvent;

namespace kiv {
class SpectrumFrameModel;
}

namespace kivgui {

class FillWhenShown;

// Runs batch lines on a window's model at once, as a batch file would (each
// command records its line); nothing while a batch file is executing.
void RunBatchLines(kiv::SpectrumFrameModel& model, std::vector<std::string> lines);

class ModelPanel : public wxNotebook {
public:
    ModelPanel(wxWindow* parent, kiv::SpectrumFrameModel& model);
    ~ModelPanel() override;

    // Reads the tables again from the model (after any change; cheap).
    void RefreshTables();
    // The peak table as tab-separated text on the clipboard.
    void CopyPeakTable();

    // Around a table edit's batch lines (the window's undo history).
    std::function<void()> onBeforeEdit, onEdited;

private:
    wxWindow* MakeParameterPage();
    wxWindow* MakePeakPage();
    void OnParameterChanged(wxGridEvent& event);
    void FillParameters();
    void FillParameterGrid();
    void UpdateParameterTexts(std::vector<kiv::ParameterRow> rows);
    void FillPeaks();
    // The value cell's background: marked when the last fit left the value
    // on a limit, else the row's own.
    wxColour ValueBackground(const kiv::ParameterRow& row) const;

    kiv::SpectrumFrameModel& model_;
    wxGrid* parameters_ = nullptr;
    wxGrid* peaks_ = nullptr;
    wxWindow* peakPage_ = nullptr;
    // The peak page, when hidden, is filled when it comes up.
    std::unique_ptr<FillWhenShown> peakFill_;
    // The rows the parameter grid shows, and the current component then.
    std::vector<kiv::ParameterRow> rows_;
    int shownCurrent_ = -1;
    // Per column, the longest text (in characters) it was last sized for.
    std::vector<std::size_t> sizedLength_;
    bool filling_ = false;
};

}  // namespace kivgui
