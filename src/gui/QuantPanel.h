#pragma once
// The quantification panel of a spectrum window: the composition of its
// assigned peaks (and, with "Quantify all regions", of every open window of
// the same file), one row per peak and per element, with the notes below.
// It follows every command and the end of every fit.
#include <wx/panel.h>

#include <memory>

namespace kiv {
class SpectrumFrameModel;
}

class wxListCtrl;
class wxStaticText;

namespace kivgui {

class FillWhenShown;

class QuantPanel : public wxPanel {
public:
    QuantPanel(wxWindow* parent, kiv::SpectrumFrameModel& model);
    ~QuantPanel() override;

    // The table from the model's composition now.
    void Refill();

    // Brings the spectrum window's panel up: selects its page of the
    // window's side notebook and raises the window.
    static void ShowFor(kiv::SpectrumFrameModel& model);
    // Refills every open panel that shows; the others when they come up.
    static void RefreshAll();

private:
    std::unique_ptr<FillWhenShown> fill_;
    kiv::SpectrumFrameModel* model_;
    wxListCtrl* list_ = nullptr;
    wxStaticText* notes_ = nullptr;
};

}  // namespace kivgui
