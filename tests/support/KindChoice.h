#pragma once
// Test support: windows filled with a kind as the creation command does it,
// from the fields of a creation line or through the chooser and terms dialog.
#include <sstream>
#include <string>
#include <vector>

#include "components/Component1Dim.h"
#include "components/KindCreation.h"
#include "spectrum/SpectrumBase.h"

namespace kiv::test {

// "Gauss|0x0|0x0": subtype, terms and option as a creation line carries them.
inline KindChoice KindChoiceOf(const std::string& fields) {
    std::vector<std::string> f;
    std::stringstream line(fields);
    for (std::string field; std::getline(line, field, '|');) f.push_back(field);
    f.resize(3);
    KindChoice choice;
    choice.Subtype = f[0];
    choice.Terms = static_cast<std::uint32_t>(f[1].empty() ? 0 : std::stoul(f[1], nullptr, 0));
    choice.Option = static_cast<std::int32_t>(f[2].empty() ? 0 : std::stol(f[2], nullptr, 0));
    return choice;
}

// Fills the spectrum's current window; nullptr when refused.
inline Component1Dim* CreateKindFrom(SpectrumBase& s, const std::vector<Component1Dim*>& prototypes,
                                     const std::string& fields) {
    Result<Component1Dim*> made = CreateKind(s, prototypes, KindChoiceOf(fields));
    return made ? *made : nullptr;
}

// The same through the kind chooser and the terms dialog of ui.
inline Component1Dim* CreateKindAsked(SpectrumBase& s, const std::vector<Component1Dim*>& prototypes, Ui& ui) {
    const std::optional<KindChoice> choice = AskKind(s, prototypes, ui);
    if (!choice) return nullptr;
    Result<Component1Dim*> made = CreateKind(s, prototypes, *choice);
    return made ? *made : nullptr;
}

}  // namespace kiv::test
