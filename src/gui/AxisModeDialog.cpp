/*
 * Edits the flag words of two axes, energy and intensity, in two equal groups of controls. The
 * constructor unpacks each word into a scale choice and four check boxes, and Flags packs a group
 * back into a word. OK and Cancel both ask for confirmation before the modal loop ends; the caller
 * then reads the results through EnergyFlags and IntensityFlags while the dialog still exists.
 */
#include "AxisModeDialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "commands/SpectrumFrameModel.h"
#include "settings/Confirmation.h"

namespace kivgui {

namespace {
// Runs parallel to kBoxLabels: the box at index b stands for the bit at index b, so both tables
// must be reordered together.
constexpr std::uint16_t kBits[4] = {0x80, 0x40, 0x08, 0x10};
const char* const kBoxLabels[4] = {"Reversed", "Rounded", "With error", "Ticks inside"};
}  // namespace

AxisModeDialog::AxisModeDialog(wxWindow* parent, kiv::Ui& ui, std::uint16_t energyFlags,
                               std::uint16_t intensityFlags)
    : wxDialog(parent, wxID_ANY, "Axis mode", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU),
      ui_(ui) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    const char* titles[2] = {"E-Axis", "C-Axis"};
    const std::uint16_t flags[2] = {energyFlags, intensityFlags};
    wxArrayString scales;
    for (const char* s : {"&Linear", "Sq&rt", "&Log", "&Transform"}) scales.Add(s);
    for (int g = 0; g < 2; ++g) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, titles[g]);
        // Group 0 is energy and group 1 intensity, the same indexes that EnergyFlags and
        // IntensityFlags pass to Flags.
        Group& group = groups_[g];
        group.scale = new wxRadioBox(box->GetStaticBox(), wxID_ANY, "Scale", wxDefaultPosition,
                                     wxDefaultSize, scales, 1, wxRA_SPECIFY_COLS);
        group.scale->SetSelection(kiv::AxisScaleChoice(flags[g]));
        box->Add(group.scale, 0, wxEXPAND | wxALL, 4);
        for (int b = 0; b < 4; ++b) {
            group.boxes[b] = new wxCheckBox(box->GetStaticBox(), wxID_ANY, kBoxLabels[b]);
            group.boxes[b]->SetValue((flags[g] & kBits[b]) != 0);
            box->Add(group.boxes[b], 0, wxALL, 4);
        }
        row->Add(box, 1, wxEXPAND | wxALL, 6);
    }
    top->Add(row, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    buttons->Add(ok, 0, wxALL, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 6);
    top->Add(buttons, 0, wxALIGN_CENTRE);
    ok->SetDefault();
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &AxisModeDialog::OnButton, this);
    CentreOnParent();
}

// Joins the scale's bits with the bit of each ticked box. With Reversed and Ticks inside ticked,
// 0x80 and 0x10 add 0x90 to what AxisScaleBits returns.
std::uint16_t AxisModeDialog::Flags(int g) const {
    std::uint16_t flags = kiv::AxisScaleBits(groups_[g].scale->GetSelection());
    for (int b = 0; b < 4; ++b)
        if (groups_[g].boxes[b]->GetValue()) flags |= kBits[b];
    return flags;
}

void AxisModeDialog::OnButton(wxCommandEvent& event) {
    const bool ok = event.GetId() == wxID_OK;
    if (!ok && event.GetId() != wxID_CANCEL) {
        event.Skip();
        return;
    }
    const char* text = ok ? "You are about to finish selecting axis mode."
                          : "You are about to cancel selecting axis mode.";
    // Any answer but Ok keeps the dialog open with its choices. As the event is not skipped,
    // wxDialog's own OK and Cancel handling doesn't close it either.
    if (kiv::Confirm(ui_, 0, text) != kiv::Answer::Ok) return;
    EndModal(ok ? wxID_OK : wxID_CANCEL);
}

}  // namespace kivgui
