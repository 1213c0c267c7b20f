#pragma once
// The term selection dialog of a component kind, as data: the kind fills it
// (boxes, radio boxes, what is checked and enabled), the GUI shows it at the
// given pixel positions and writes the user's choices back into it.
#include <string>
#include <vector>

namespace kiv {

struct TermsCheckBox {
    std::string Label;  // with '&' mnemonic
    int X = 3, Y = 25, Width = 95, Height = 18;
    bool Checked = true;
    bool Enabled = true;
};

struct TermsRadioBox {
    std::string Label;  // e.g. "Intensity is"
    int X = 100, Y = 5, Width = 120, Height = 60;
    int Columns = 1;
    std::vector<std::string> Items;
    int Selection = 0;
    bool Enabled = true;
};

// Base dialog: 250 by 210 pixels, static text "Parameters" at (10, 5) of
// 80 by 18, "&OK" (id 1106) at (40, 150) and "&Cancel" (id 1107) at
// (150, 150). OK asks Confirm(0, "You are about to finish selecting
// parameters."), Cancel asks Confirm(0, "You are about to cancel creating
// component."); the dialog ends only when confirmed.
struct TermsDialogSpec {
    std::string Title;
    int Width = 250, Height = 210;
    std::string HeaderText = "Parameters";
    int HeaderX = 10, HeaderY = 5, HeaderWidth = 80, HeaderHeight = 18;
    int OkId = 1106, CancelId = 1107;
    int OkX = 40, OkY = 150, CancelX = 150, CancelY = 150;
    std::string OkConfirmText = "You are about to finish selecting parameters.";
    std::string CancelConfirmText = "You are about to cancel creating component.";
    // Box k belongs to bit k of the component's terms; at most 16.
    std::vector<TermsCheckBox> Boxes;
    std::vector<TermsRadioBox> Radios;
};

}  // namespace kiv
