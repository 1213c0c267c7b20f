/*
 * Builds a modal dialog of check boxes and radio groups at the positions a spec gives, and writes
 * the choices back into that same spec. The constructor copies the spec's state into the controls;
 * OK, Cancel and closing the window all go through Finish, which asks for confirmation before it
 * ends the dialog. The spec is held by reference, so it must outlive the dialog.
 */
#include "TermsDialog.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/stattext.h>

#include "settings/Confirmation.h"

namespace kivgui {

namespace {
constexpr int kOk = kiv::DialogOk;
constexpr int kCancel = kiv::DialogCancel;
}  // namespace

TermsDialog::TermsDialog(wxWindow* parent, kiv::TermsDialogSpec& spec, kiv::Ui& ui)
    : wxDialog(parent, wxID_ANY, Wx(spec.Title), wxDefaultPosition,
               wxSize(spec.Width, spec.Height)),
      spec_(spec), ui_(ui) {
    new wxStaticText(this, wxID_ANY, Wx(spec.HeaderText), wxPoint(spec.HeaderX, spec.HeaderY),
                     wxSize(spec.HeaderWidth, spec.HeaderHeight));
    for (const kiv::TermsCheckBox& b : spec.Boxes) {
        auto* box = new wxCheckBox(this, wxID_ANY, Wx(b.Label), wxPoint(b.X, b.Y),
                                   wxSize(b.Width, b.Height));
        box->SetValue(b.Checked);
        box->Enable(b.Enabled);
        // Kept in the order of spec.Boxes: Finish pairs control i with entry i, so the spec's list
        // must not be reordered or shortened meanwhile.
        boxes_.push_back(box);
    }
    for (const kiv::TermsRadioBox& r : spec.Radios) {
        wxArrayString items;
        for (const std::string& item : r.Items) items.Add(Wx(item));
        auto* radio = new wxRadioBox(this, wxID_ANY, Wx(r.Label), wxPoint(r.X, r.Y),
                                     wxSize(r.Width, r.Height), items, r.Columns > 0 ? r.Columns : 1,
                                     wxRA_SPECIFY_COLS);
        // An index outside the items, such as -1, or 3 with three items, is not passed on; OK then
        // stores whatever the group shows.
        if (r.Selection >= 0 && r.Selection < int(items.size())) radio->SetSelection(r.Selection);
        radio->Enable(r.Enabled);
        radios_.push_back(radio);
    }
    auto* ok = new wxButton(this, spec.OkId, "&OK", wxPoint(spec.OkX, spec.OkY));
    new wxButton(this, spec.CancelId, "&Cancel", wxPoint(spec.CancelX, spec.CancelY));
    ok->SetDefault();
    Bind(wxEVT_BUTTON, &TermsDialog::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &TermsDialog::OnClose, this);
    CentreOnParent();
}

void TermsDialog::Finish(bool ok) {
    const std::string& question = ok ? spec_.OkConfirmText : spec_.CancelConfirmText;
    // Any answer but Ok leaves the dialog open and the spec untouched.
    if (kiv::Confirm(ui_, 0, question) != kiv::Answer::Ok) return;
    if (ok) {
        for (std::size_t i = 0; i < boxes_.size(); ++i) spec_.Boxes[i].Checked = boxes_[i]->GetValue();
        for (std::size_t i = 0; i < radios_.size(); ++i)
            spec_.Radios[i].Selection = radios_[i]->GetSelection();
    }
    EndModal(ok ? kOk : kCancel);
}

void TermsDialog::OnButton(wxCommandEvent& event) {
    if (event.GetId() == spec_.OkId)
        Finish(true);
    else if (event.GetId() == spec_.CancelId)
        Finish(false);
    else
        event.Skip();
}

void TermsDialog::OnClose(wxCloseEvent&) { Finish(false); }

}  // namespace kivgui
