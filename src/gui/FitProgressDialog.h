#pragma once
// The progress dialog of a running fit: three gauges, the history plot and
// the Abort button. Not modal; the fit lets events through after every line
// minimisation, which is when Abort and the repaints take effect.
#include <wx/dialog.h>

#include <chrono>
#include <vector>

#include "ui/Ui.h"

class wxGauge;
class wxPanel;

namespace kivgui {

class FitProgressDialog : public wxDialog {
public:
    FitProgressDialog(wxWindow* parent, kiv::Ui& ui);
    void ShowProgress(const kiv::FitProgressInfo& info);
    // True once after the user confirmed Abort.
    bool TakeAbort();

private:
    void OnAbort(wxCommandEvent& event);
    void OnPaintPlot(wxPaintEvent& event);

    kiv::Ui& ui_;
    wxGauge* parameters_ = nullptr;
    wxGauge* components_ = nullptr;
    wxGauge* iterations_ = nullptr;
    wxPanel* plot_ = nullptr;
    std::vector<float> chi_, ac_;
    int count_ = 0;
    bool abort_ = false;
    std::chrono::steady_clock::time_point lastPaint_{};
};

}  // namespace kivgui
