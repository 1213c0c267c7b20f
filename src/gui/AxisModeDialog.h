#pragma once
// The axis mode dialog: scale and four flag boxes for each axis.
#include <wx/dialog.h>

#include <cstdint>

#include "ui/Ui.h"

class wxRadioBox;
class wxCheckBox;

namespace kivgui {

class AxisModeDialog : public wxDialog {
public:
    AxisModeDialog(wxWindow* parent, kiv::Ui& ui, std::uint16_t energyFlags,
                   std::uint16_t intensityFlags);
    std::uint16_t EnergyFlags() const { return Flags(0); }
    std::uint16_t IntensityFlags() const { return Flags(1); }

private:
    struct Group {
        wxRadioBox* scale = nullptr;
        wxCheckBox* boxes[4] = {};
    };
    std::uint16_t Flags(int group) const;
    void OnButton(wxCommandEvent& event);

    kiv::Ui& ui_;
    Group groups_[2];
};

}  // namespace kivgui
