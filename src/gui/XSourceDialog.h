#pragma once
// The X source configuration dialog, laid out and driven by the core's
// description of it.
#include <wx/dialog.h>

namespace kiv {
class XSourceConfig;
}
class wxListBox;
class wxStaticText;

namespace kivgui {

class XSourceDialog : public wxDialog {
public:
    XSourceDialog(wxWindow* parent, kiv::XSourceConfig& config);

private:
    void Fill();
    void OnButton(wxCommandEvent& event);

    kiv::XSourceConfig& config_;
    wxStaticText* name_ = nullptr;
    wxListBox* list_ = nullptr;
};

}  // namespace kivgui
