/*
 * Builds term selection dialogs and converts between their check boxes and a bit mask, box k
 * standing for bit k.
 */
#include "components/kinds/backgrounds/TermsDialogs.h"

#include <bit>

namespace kiv::termsdlg {

std::unique_ptr<TermsDialogSpec> Make(const std::string& kindName, std::initializer_list<const char*> labels,
                                      std::uint32_t disabledBits) {
    auto d = std::make_unique<TermsDialogSpec>();
    d->Title = "Select " + kindName + " terms";
    int k = 0;
    for (const char* label : labels) {
        TermsCheckBox box;
        box.Label = label;
        box.X = 3;
        box.Y = 25 + 20 * k;
        box.Width = 95;
        box.Height = 18;
        box.Checked = true;
        // A mask of 0x2 greys out the second box only; its check mark stays.
        box.Enabled = (disabledBits & (1u << k)) == 0;
        d->Boxes.push_back(box);
        ++k;
    }
    return d;
}

void SetBoxes(TermsDialogSpec* dialog, std::uint32_t terms) {
    if (!dialog) return;
    for (size_t k = 0; k < dialog->Boxes.size(); ++k) dialog->Boxes[k].Checked = (terms >> k) & 1u;
}

std::uint32_t ReadBoxes(const TermsDialogSpec* dialog) {
    std::uint32_t terms = 0;
    if (!dialog) return terms;
    // Stops at 32 boxes, since a wider shift of a 32-bit value is undefined.
    for (size_t k = 0; k < dialog->Boxes.size() && k < 32; ++k)
        if (dialog->Boxes[k].Checked) terms |= 1u << k;
    return terms;
}

int IndexOfBit(std::uint32_t terms, int bit) {
    // For terms = 13 and bit = 3 the mask 7 leaves 5, so the index is 2. Bit 32 and above skip the
    // shift, which would be undefined.
    const std::uint32_t below = bit >= 32 ? terms : (terms & ((1u << bit) - 1u));
    return std::popcount(below);
}

}  // namespace kiv::termsdlg
