/*
 * Declares a dialog that is a view of a model owned elsewhere. It must be shown with ShowModal,
 * since it finishes through EndModal with a code taken from the model. Apart from applyEnabled_,
 * its members are just the model reference and the controls.
 */
#pragma once
// The parameter adjusting dialog: controls at fixed positions, every event
// handed to the core's dialog model, the display copied back from it.
#include <wx/dialog.h>

namespace kiv {
class AdjustDialogModel;
}

// Pointers are all the class needs, so these declarations spare includers the wx control headers.
class wxChoice;
class wxTextCtrl;
class wxSlider;
class wxCheckBox;
class wxButton;
class wxBitmapButton;

namespace kivgui {

class AdjustDialogBox : public wxDialog {
public:
    AdjustDialogBox(wxWindow* parent, kiv::AdjustDialogModel& model, bool applyEnabled);

private:
    void ShowDisplay();
    void CopyTexts();
    void OnChoice(wxCommandEvent& event);
    void OnEnter(wxCommandEvent& event);
    void OnSlider(wxCommandEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnCheck(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void EndIfDone();

    kiv::AdjustDialogModel& model_;
    // The caller's own limit on Apply, fixed for the dialog's life.
    bool applyEnabled_;
    // The controls are children of the dialog and wx destroys them with it, so they must not be
    // deleted here.
    wxChoice* field_ = nullptr;
    wxChoice* parameter_ = nullptr;
    wxTextCtrl* minimum_ = nullptr;
    wxTextCtrl* current_ = nullptr;
    wxTextCtrl* maximum_ = nullptr;
    wxSlider* slider_ = nullptr;
    wxBitmapButton* down_ = nullptr;
    wxBitmapButton* up_ = nullptr;
    wxCheckBox* log_ = nullptr;
    wxCheckBox* integer_ = nullptr;
    wxCheckBox* fixed_ = nullptr;
    wxButton* apply_ = nullptr;
    wxTextCtrl* links_ = nullptr;
    wxTextCtrl* attachments_ = nullptr;
    wxTextCtrl* dependents_ = nullptr;
    wxTextCtrl* partner_ = nullptr;
    wxTextCtrl* unlinked_ = nullptr;
    wxTextCtrl* mode_ = nullptr;
};

}  // namespace kivgui
