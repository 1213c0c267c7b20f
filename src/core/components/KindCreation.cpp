/*
 * Creates a component of a chosen kind in the spectrum's current window. A KindName reads
 * class|subtype; the part after the bar is what the chooser shows and what CreateKind looks up.
 * AskKind and CreateKind both call CreationRefusal first, so the later code can use the window and
 * the first prototype without null checks. Both also write terms and option into the shared
 * prototype, and CreateKind then clones it, swaps the clone in and adds it to the envelope.
 */
#include "components/KindCreation.h"

#include <algorithm>

#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "spectrum/SpectrumBase.h"
#include "ui/TermsDialog.h"
#include "ui/Ui.h"

namespace kiv {

namespace {

std::string ClassPart(const std::string& kindName) { return kindName.substr(0, kindName.find('|')); }

// "Peak|Gauss" gives "Gauss"; a name without a bar gives an empty subtype.
std::string SubtypePart(const std::string& kindName) {
    const auto bar = kindName.find('|');
    return bar == std::string::npos ? std::string() : kindName.substr(bar + 1);
}

// Null when there are no component lists, the index is out of range, the slot is empty or the
// component is not one-dimensional.
Component1Dim* CurrentWindow(const SpectrumBase& spectrum) {
    if (spectrum.ComponentLists.empty()) return nullptr;
    const auto& list = spectrum.CurrentComponents();
    const int index = spectrum.CurrentComponent;
    if (index < 0 || index >= static_cast<int>(list.size()) || !list[static_cast<std::size_t>(index)]) return nullptr;
    return list[static_cast<std::size_t>(index)]->As1Dim();
}

}  // namespace

std::vector<std::string> Subtypes(const std::vector<Component1Dim*>& prototypes) {
    std::vector<std::string> names;
    // A null prototype still gets an empty name, so a position in the names is also the index of
    // its prototype.
    for (const Component1Dim* p : prototypes) names.push_back(p ? SubtypePart(p->KindName) : std::string());
    return names;
}

std::string CreationRefusal(const SpectrumBase& spectrum, const std::vector<Component1Dim*>& prototypes) {
    const Component1Dim* window = CurrentWindow(spectrum);
    if (!window || prototypes.empty() || !prototypes.front()) return "Nothing to create here";
    // An empty window takes any class, a filled one only its own. Only the first prototype is
    // compared, so a list must hold a single class.
    if (window->ComponentClass != ClassEmpty && window->ComponentClass != prototypes.front()->ComponentClass)
        return "Must be empty or the same type";
    if (window->WindowNumber == 0) return "Cannot create component in the root window";
    return {};
}

std::optional<KindChoice> AskKind(SpectrumBase& spectrum, const std::vector<Component1Dim*>& prototypes, Ui& ui) {
    if (!CreationRefusal(spectrum, prototypes).empty()) return std::nullopt;
    const std::vector<std::string> names = Subtypes(prototypes);
    const int chosen =
        ui.SingleChoice("  ", "Select '" + ClassPart(prototypes.front()->KindName) + "' subtype", names, 0);
    if (chosen < 0 || chosen >= static_cast<int>(prototypes.size())) return std::nullopt;
    Component1Dim* prototype = prototypes[static_cast<std::size_t>(chosen)];
    // The dialog starts from the window the kind will fill.
    prototype->AttachToSpectrum(&spectrum);
    prototype->TermsDialog = prototype->CreateTermsDialog();
    prototype->InitTermsDialog();
    const bool ok = !prototype->TermsDialog || ui.ChooseTerms(*prototype->TermsDialog);
    if (ok) prototype->ReadTermsDialog();
    // Dropped before the cancel test, so the prototype keeps no dialog on either path.
    prototype->TermsDialog.reset();
    if (!ok) return std::nullopt;
    return KindChoice{names[static_cast<std::size_t>(chosen)], prototype->Terms, prototype->Option};
}

Result<Component1Dim*> CreateKind(SpectrumBase& spectrum, const std::vector<Component1Dim*>& prototypes,
                                  const KindChoice& choice) {
    if (std::string refusal = CreationRefusal(spectrum, prototypes); !refusal.empty()) return Error{refusal};
    const std::vector<std::string> names = Subtypes(prototypes);
    // The match is exact, case included, and the first one wins.
    const auto it = std::find(names.begin(), names.end(), choice.Subtype);
    if (it == names.end())
        return Error{"No " + ClassPart(prototypes.front()->KindName) + " kind '" + choice.Subtype + "'"};
    Component1Dim* prototype = prototypes[static_cast<std::size_t>(it - names.begin())];
    Component1Dim* window = CurrentWindow(spectrum);
    const int index = spectrum.CurrentComponent;

    const bool peakReplacesPeak = window->ComponentClass == ClassPeak && prototype->ComponentClass == ClassPeak;
    // Copied now because ReplaceComponent destroys the window; the two flags record whether these
    // parameters existed at all.
    const double kept0 = window->ParameterValue(0), kept1 = window->ParameterValue(1);
    const bool hasKept0 = window->Count() > 0, hasKept1 = window->Count() > 1;
    const std::uint32_t scaleFlags = window->ScaleFlags;

    prototype->AttachToSpectrum(&spectrum);
    prototype->Terms = choice.Terms;
    prototype->Option = choice.Option;
    // Lets the kind derive its state from the terms before it is copied: a peak sets Asymmetric
    // here, and its estimate later defines the fourth parameter from it.
    prototype->TermsChosen();
    std::unique_ptr<ComponentBase> created = prototype->Clone();
    Component1Dim* fresh = created->As1Dim();
    // The last point of refusal: the window is still in place and only the prototype has been
    // written.
    if (!fresh) return Error{"Cannot create this kind"};
    fresh->ScaleFlags = scaleFlags;
    // From here on the window is destroyed.
    std::vector<ComponentBase*> readd = ReplaceComponent(spectrum, index, std::move(created));

    fresh->EstimateFromMarkers();
    Component1Dim* root = fresh->Root();
    fresh->AllComponents = fresh->Contributes && root ? root->AllComponents : false;

    // This has to follow the estimate, which defines the same parameters and would overwrite the
    // kept values. The width and later parameters stay as estimated.
    if (peakReplacesPeak) {
        bool changed = false;
        if (hasKept0 && fresh->Count() > 0) changed |= (*fresh)[0].SetValue(kept0);
        if (hasKept1 && fresh->Count() > 1) changed |= (*fresh)[1].SetValue(kept1);
        if (changed) fresh->SetModified(true);
    }

    std::vector<ComponentBase*> visited;
    AddToEnvelope(*fresh, visited);
    for (ComponentBase* d : readd) {
        d->SetModified(true);
        AddToEnvelope(*d, visited);
    }
    fresh->OnCreated();
    return fresh;
}

}  // namespace kiv
