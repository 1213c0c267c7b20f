#pragma once
// Building the term selection dialogs of the kinds in this folder: boxes in
// bit order at (3, 25 + 20 k), 95 by 18, all checked.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "ui/TermsDialog.h"

namespace kiv::termsdlg {

std::unique_ptr<TermsDialogSpec> Make(const std::string& kindName, std::initializer_list<const char*> labels,
                                      std::uint32_t disabledBits);
// Box k checked exactly when bit k of terms is set.
void SetBoxes(TermsDialogSpec* dialog, std::uint32_t terms);
// Bits of the checked boxes.
std::uint32_t ReadBoxes(const TermsDialogSpec* dialog);
// Parameter index of the term at bit among the set bits of terms (bits below it counted).
int IndexOfBit(std::uint32_t terms, int bit);

}  // namespace kiv::termsdlg
