/*
 * Shows a parameter's limits, value and links in a modal dialog whose state lives in an
 * AdjustDialogModel. A handler typically copies the typed texts into the model, calls the model
 * method that fits the control, and then rewrites the controls from model_.Display(). Buttons and
 * the close box go through EndIfDone instead, which closes the dialog once the model reports that
 * it has ended. The dialog itself decides nothing about values, so a control's state after an
 * event is whatever the model's display says.
 */
#include "AdjustDialog.h"
#include "WxText.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/image.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Resources.h"
#include "commands/model/AdjustDialogModel.h"

namespace kivgui {

namespace {
// The handlers are shared by several controls and tell them apart by these ids, so the ids must
// stay distinct. OK and Cancel have ids of their own rather than wxID_OK and wxID_CANCEL, which
// wxDialog would handle itself by closing.
enum {
    kOk = 7002, kCancel = 7003, kApply = 7004, kSave = 7005, kRestore = 7006,
    kField = 7011, kParameter = 7012, kDown = 7013, kUp = 7014,
    kCurrent = 7020, kSlider = 7021, kInteger = 7022, kFixed = 7023, kLog = 7025,
    kUnlinked = 7026,
};


// Scales through wxImage to 16 by 16, the size of the arrow buttons it is used on.
wxBitmap SmallArrow(const char* name) {
    wxImage image = ResourceBitmap(name).ConvertToImage();
    return wxBitmap(image.Scale(16, 16, wxIMAGE_QUALITY_HIGH));
}
}  // namespace

// Keeps a reference to the model, which must outlive the dialog. All controls have to be created
// before ShowDisplay runs at the end, because it writes to them without checking for null.
AdjustDialogBox::AdjustDialogBox(wxWindow* parent, kiv::AdjustDialogModel& model,
                                 bool applyEnabled)
    : wxDialog(parent, wxID_ANY, Wx(model.Display().title), wxDefaultPosition, wxSize(302, 320),
               wxDEFAULT_DIALOG_STYLE, "AdjustDialogBox"),
      model_(model), applyEnabled_(applyEnabled) {
    SetBackgroundColour(wxColour("CADET BLUE"));
    // Black labels, and display boxes that are read-only rather than
    // disabled: a disabled box greys its text out on the blue background.
    auto text = [this](const wxString& label, int x, int y, wxSize size = wxDefaultSize) {
        auto* t = new wxStaticText(this, wxID_ANY, label, wxPoint(x, y), size);
        t->SetForegroundColour(*wxBLACK);
    };
    // The id decides whether a box can be edited: wxID_ANY makes it a grey read-only display,
    // while a real id, as kCurrent and kUnlinked have, leaves it editable and lets OnEnter
    // recognise it.
    auto box = [this](wxWindowID id, int x, int y, int w, long style = 0) {
        if (id == wxID_ANY) style |= wxTE_READONLY;
        auto* t = new wxTextCtrl(this, id, wxEmptyString, wxPoint(x, y), wxSize(w, 20), style);
        if (id == wxID_ANY) {
            t->SetBackgroundColour(wxColour(235, 235, 235));
            t->SetForegroundColour(*wxBLACK);
        }
        return t;
    };

    text("Attributes", 2, 4);
    text("  Parameters", 161, 4);
    wxArrayString fields;
    // The position in this list is the number handed to SelectField and read back from the
    // display's field, so the order must match the model's numbering.
    for (const char* f : {"LowLimit", "Value", "HighLimit", "Step", "DiffBase", "Width", "Precision"})
        fields.Add(f);
    field_ = new wxChoice(this, kField, wxPoint(2, 24), wxSize(130, 26), fields);
    text("of", 140, 30);
    wxArrayString names;
    for (const std::string& n : model_.Display().parameterNames) names.Add(Wx(n));
    parameter_ = new wxChoice(this, kParameter, wxPoint(161, 24), wxSize(130, 26), names);

    text("Minimum", 23, 53);
    minimum_ = box(wxID_ANY, 0, 70, 99);
    // Replaces the grey that box() has just set for a read-only field.
    minimum_->SetBackgroundColour(wxColour("wheat"));
    text("<= Current <=", 110, 53);
    // Without wxTE_PROCESS_ENTER the box sends no wxEVT_TEXT_ENTER, and Enter would press the
    // default button, OK, instead of entering the value.
    current_ = box(kCurrent, 98, 70, 99, wxTE_PROCESS_ENTER);
    current_->SetForegroundColour(wxColour("blue"));
    text("Maximum", 220, 53);
    maximum_ = box(wxID_ANY, 195, 70, 99);

    // The slider runs over fixed steps from 0 to 250, not over parameter values; the model turns a
    // position into a value and back. 125 is just the middle, replaced by ShowDisplay.
    slider_ = new wxSlider(this, kSlider, 125, 0, 250, wxPoint(25, 90), wxSize(250, 30),
                           wxSL_HORIZONTAL);
    down_ = new wxBitmapButton(this, kDown, SmallArrow("bmp_left"), wxPoint(5, 95), wxSize(16, 16),
                               wxBU_EXACTFIT | wxBORDER_NONE);
    up_ = new wxBitmapButton(this, kUp, SmallArrow("bmp_right"), wxPoint(275, 95), wxSize(16, 16),
                             wxBU_EXACTFIT | wxBORDER_NONE);

    log_ = new wxCheckBox(this, kLog, "L&ogMode", wxPoint(203, 117));
    integer_ = new wxCheckBox(this, kInteger, "Is&Integer", wxPoint(203, 135));
    fixed_ = new wxCheckBox(this, kFixed, "&Fixed", wxPoint(203, 153));
    // The user can't change this box; it only displays integerChecked, so OnCheck has no branch
    // for it.
    integer_->Enable(false);
    for (wxCheckBox* check : {log_, integer_, fixed_}) check->SetForegroundColour(*wxBLACK);

    new wxButton(this, kSave, "&Save", wxPoint(18, 122), wxSize(65, 20));
    new wxButton(this, kRestore, "&Restore", wxPoint(118, 122), wxSize(65, 20));
    apply_ = new wxButton(this, kApply, "&Apply", wxPoint(18, 147), wxSize(65, 20));
    auto* ok = new wxButton(this, kOk, "&OK", wxPoint(18, 170), wxSize(65, 20));
    new wxButton(this, kCancel, "&Cancel", wxPoint(118, 170), wxSize(65, 20));
    ok->SetDefault();

    links_ = box(wxID_ANY, 3, 206, 30);
    text("links,", 40, 210);
    attachments_ = box(wxID_ANY, 80, 206, 30);
    text("attachments; affects", 115, 210);
    dependents_ = box(wxID_ANY, 260, 206, 30);
    text("Linked to", 3, 240, wxSize(70, 20));
    partner_ = box(wxID_ANY, 70, 240, 220);
    text("Unlinked value", 3, 265, wxSize(125, 20));
    unlinked_ = box(kUnlinked, 98, 263, 109, wxTE_PROCESS_ENTER);
    text("Mode", 230, 265);
    mode_ = box(wxID_ANY, 270, 265, 20);

    // Command events travel up from the controls to the dialog, so one binding per event type
    // covers them all. The arrow buttons send wxEVT_BUTTON too and arrive in OnButton.
    Bind(wxEVT_CHOICE, &AdjustDialogBox::OnChoice, this);
    Bind(wxEVT_TEXT_ENTER, &AdjustDialogBox::OnEnter, this);
    Bind(wxEVT_SLIDER, &AdjustDialogBox::OnSlider, this);
    Bind(wxEVT_BUTTON, &AdjustDialogBox::OnButton, this);
    Bind(wxEVT_CHECKBOX, &AdjustDialogBox::OnCheck, this);
    Bind(wxEVT_CLOSE_WINDOW, &AdjustDialogBox::OnClose, this);

    // Fills the controls and sets the final size, so it has to come before centring.
    ShowDisplay();
    CentreOnParent();
}

// Copies the whole display into the controls, overwriting whatever was typed. ChangeValue, unlike
// SetValue on a text box, sends no text event, and setting the choices, slider and check boxes
// from code sends none either, so a refresh does not call the handlers again.
void AdjustDialogBox::ShowDisplay() {
    const kiv::AdjustDisplay& d = model_.Display();
    SetSize(wxSize(d.width, d.height));
    field_->SetSelection(d.field);
    parameter_->SetSelection(d.parameter);
    minimum_->ChangeValue(Wx(d.minimumText));
    current_->ChangeValue(Wx(d.currentText));
    maximum_->ChangeValue(Wx(d.maximumText));
    current_->Enable(d.currentEnabled);
    slider_->Enable(d.currentEnabled);
    slider_->SetValue(d.sliderPosition);
    slider_->SetPageSize(d.sliderPage);
    down_->Enable(d.stepEnabled);
    up_->Enable(d.stepEnabled);
    fixed_->SetValue(d.fixedChecked);
    integer_->SetValue(d.integerChecked);
    log_->SetValue(d.logChecked);
    log_->Enable(d.logEnabled);
    // Both the caller and the model must allow Apply: if applyEnabled_ is false, the button stays
    // grey whatever the display says.
    apply_->Enable(applyEnabled_ && d.applyEnabled);
    links_->ChangeValue(wxString::Format("%d", d.links));
    attachments_->ChangeValue(wxString::Format("%d", d.attachments));
    dependents_->ChangeValue(wxString::Format("%d", d.dependents));
    partner_->ChangeValue(Wx(d.partner));
    mode_->ChangeValue(Wx(d.linkMark));
    unlinked_->ChangeValue(Wx(d.unlinkedText));
    unlinked_->Enable(d.unlinkedEnabled);
}

// Hands over both editable texts. It must run before the model acts, because the ShowDisplay that
// follows would otherwise replace unsaved typing with the model's older text.
void AdjustDialogBox::CopyTexts() {
    model_.SetCurrentText(Std(current_->GetValue()));
    model_.SetUnlinkedText(Std(unlinked_->GetValue()));
}

// Leaves the modal loop with the model's code, or refreshes and stays open, for instance when the
// model did not accept the action as an end.
void AdjustDialogBox::EndIfDone() {
    if (model_.Ended())
        EndModal(model_.EndCode());
    else
        ShowDisplay();
}

void AdjustDialogBox::OnChoice(wxCommandEvent& event) {
    CopyTexts();
    if (event.GetId() == kField)
        model_.SelectField(field_->GetSelection());
    else
        model_.SelectParameter(parameter_->GetSelection());
    ShowDisplay();
}

void AdjustDialogBox::OnEnter(wxCommandEvent& event) {
    CopyTexts();
    if (event.GetId() == kUnlinked)
        model_.EnterUnlinked();
    else
        model_.EnterCurrent();
    ShowDisplay();
}

// Passes the raw position from 0 to 250; the refresh then shows the text the model derived from
// it.
void AdjustDialogBox::OnSlider(wxCommandEvent&) {
    model_.SliderMoved(slider_->GetValue());
    ShowDisplay();
}

void AdjustDialogBox::OnButton(wxCommandEvent& event) {
    CopyTexts();
    switch (event.GetId()) {
    case kDown: model_.StepDown(); break;
    case kUp: model_.StepUp(); break;
    case kSave: model_.Save(); break;
    case kRestore: model_.Restore(); break;
    case kApply: model_.Apply(); break;
    case kOk: model_.Ok(); break;
    case kCancel: model_.Cancel(); break;
    // A button unknown here is passed on to other handlers, with no refresh and no check for the
    // end.
    default: event.Skip(); return;
    }
    EndIfDone();
}

void AdjustDialogBox::OnCheck(wxCommandEvent& event) {
    CopyTexts();
    if (event.GetId() == kFixed)
        model_.ToggleFixed();
    else if (event.GetId() == kLog)
        model_.ToggleLogMode();
    ShowDisplay();
}

void AdjustDialogBox::OnClose(wxCloseEvent&) {
    // The close box counts as Cancel, with its confirmation.
    model_.Cancel();
    // The close event is not skipped, so the window stays open unless the model has ended.
    EndIfDone();
}

}  // namespace kivgui
