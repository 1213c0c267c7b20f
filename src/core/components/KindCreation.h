#pragma once
// Filling a window with a component kind, as the creation commands do it:
// the answers (subtype, terms, option) are gathered first, from the kind
// chooser and the terms dialog or from batch fields, and one function then
// creates the component from them, whatever their source.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Result.h"

namespace kiv {

class Component1Dim;
class SpectrumBase;
class Ui;

// What a creation line carries after the class: "Peak|Gauss|0x0|0x0".
struct KindChoice {
    std::string Subtype;  // the kind tag after the class ("Gauss")
    std::uint32_t Terms = 0;
    std::int32_t Option = 0;
};

// Why the spectrum's current window cannot take a kind of the prototypes'
// class (the window's own class differs, or it is the root); empty when it can.
std::string CreationRefusal(const SpectrumBase& spectrum, const std::vector<Component1Dim*>& prototypes);

// The subtypes of the prototypes, in their order ("Gauss", "Lorentz", ...).
std::vector<std::string> Subtypes(const std::vector<Component1Dim*>& prototypes);

// The kind chooser and the chosen kind's terms dialog; nullopt when the
// person cancels either. Changes nothing in the spectrum.
std::optional<KindChoice> AskKind(SpectrumBase& spectrum, const std::vector<Component1Dim*>& prototypes, Ui& ui);

// Puts a new component of the chosen kind in place of the spectrum's current
// window (keeping a replaced peak's energy and intensity) and adds it to the
// envelope. Refuses, changing nothing, what CreationRefusal names and an
// unknown subtype.
Result<Component1Dim*> CreateKind(SpectrumBase& spectrum, const std::vector<Component1Dim*>& prototypes,
                                  const KindChoice& choice);

}  // namespace kiv
