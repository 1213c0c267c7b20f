/*
 * Shows the core's X source configuration as a modal dialog and hands its events back to that
 * configuration. Positions, button ids and labels come from the config, which also does the work
 * behind each button. A button press first copies the list's selection into the config and then
 * calls the matching handler. A nonzero code ends the dialog; otherwise Fill reads name, items and
 * selection back.
 */
#include "XSourceDialog.h"
#include "WxText.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include "components/kinds/multilines/XSourceConfig.h"
#include "ui/Ui.h"

namespace kivgui {

XSourceDialog::XSourceDialog(wxWindow* parent, kiv::XSourceConfig& config)
    : wxDialog(parent, wxID_ANY, "X source configuration", wxDefaultPosition, wxSize(260, 240)),
      config_(config) {
    using C = kiv::XSourceConfig;
    name_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxPoint(C::TextX, C::TextY));
    list_ = new wxListBox(this, wxID_ANY, wxPoint(C::ListX, C::ListY),
                          wxSize(C::ListWidth, C::ListHeight));
    for (const C::Button& b : C::Buttons())
        new wxButton(this, b.Id, b.Label, wxPoint(b.X, b.Y));
    Bind(wxEVT_BUTTON, &XSourceDialog::OnButton, this);
    // OnCancel decides here too: on 0 the event ends unskipped and the dialog stays open.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        int code = config_.OnCancel();
        if (code) EndModal(code);
    });
    Fill();
    CentreOnParent();
}

void XSourceDialog::Fill() {
    name_->SetLabel(Wx(config_.SetName()));
    list_->Clear();
    for (const std::string& item : config_.ListItems()) list_->Append(Wx(item));
    // With three items, -1 or 3 selects nothing.
    if (config_.Selection >= 0 && config_.Selection < int(list_->GetCount()))
        list_->SetSelection(config_.Selection);
}

void XSourceDialog::OnButton(wxCommandEvent& event) {
    config_.Selection = list_->GetSelection() == wxNOT_FOUND ? -1 : list_->GetSelection();
    int code = 0;
    switch (event.GetId()) {
    case 5111: config_.OnInsert(); break;
    case 5112: config_.OnDelete(); break;
    case 5113: config_.OnAdjust(); break;
    case kiv::DialogOk: code = config_.OnOk(); break;
    case kiv::DialogCancel: code = config_.OnCancel(); break;
    default: event.Skip(); return;
    }
    if (code) {
        EndModal(code);
        return;
    }
    Fill();
}

}  // namespace kivgui
