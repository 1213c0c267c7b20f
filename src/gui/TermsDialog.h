#pragma once
// The term selection dialog of a component kind, laid out from the kind's
// description.
#include <wx/dialog.h>

#include <vector>

#include "ui/TermsDialog.h"
#include "ui/Ui.h"

class wxCheckBox;
class wxRadioBox;

namespace kivgui {

class TermsDialog : public wxDialog {
public:
    TermsDialog(wxWindow* parent, kiv::TermsDialogSpec& spec, kiv::Ui& ui);

private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void Finish(bool ok);

    kiv::TermsDialogSpec& spec_;
    kiv::Ui& ui_;
    std::vector<wxCheckBox*> boxes_;
    std::vector<wxRadioBox*> radios_;
};

}  // namespace kivgui
