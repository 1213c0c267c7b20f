#pragma once
// The component list of a spectrum's dataset and the envelope kept over it:
// every change of a component is framed by RemoveFromEnvelope (before) and
// AddToEnvelope (after), which follow the component's Dependents.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kiv {

class ComponentBase;
class SpectrumBase;
class Spectrum1Dim;

// Remove: subtracts the component's values from the envelope when it
// contributes (otherwise marks it modified), then removes every set of its
// Dependents the same way. Add: adds the component's values (bringing a
// modified one up to date first; a non-contributing one is only marked
// modified), then marks every dependent modified and adds it. Each component
// is handled once per call even when it is listed several times or the links
// form a circle. Both mark the chi-square of every component of the dataset
// out of date; it is computed again, on the envelope as it is then, when read.
void RemoveFromEnvelope(ComponentBase& component);
void AddToEnvelope(ComponentBase& component);
// The same, sharing `visited` between several calls that form one change.
void RemoveFromEnvelope(ComponentBase& component, std::vector<ComponentBase*>& visited);
void AddToEnvelope(ComponentBase& component, std::vector<ComponentBase*>& visited);

// Sets the envelope of the current dataset anew: zero, plus every
// contributing component, each recomputed (after the data changed).
void RebuildEnvelope(Spectrum1Dim& spectrum);

// ComputeChiSquare of every component of the current dataset.
void UpdateComponentFits(SpectrumBase& spectrum);
// Marks the chi-square of every component of the current dataset out of
// date: GetChiSquare, GetAutocorrelation and GetInfo compute it on the
// envelope as it is then. A fit changes the envelope thousands of times and
// reads only the root's.
void MarkComponentFitsStale(SpectrumBase& spectrum);

// Takes the component at index out of the current dataset's list and
// destroys it, keeping the envelope right: the component and its dependents
// are removed first, its links are released (slaves keep their values), and
// the dependents are recomputed and added again. The current index becomes
// index modulo the new count. Refuses (false) the root and bad indices.
bool RemoveComponent(SpectrumBase& spectrum, int index);

// Puts replacement in place of the component at index (which is removed from
// the envelope with its dependents and destroyed). Answers the former
// dependents, which the caller marks modified and adds again after the
// replacement itself (CreateComponent does).
std::vector<ComponentBase*> ReplaceComponent(SpectrumBase& spectrum, int index,
                                             std::unique_ptr<ComponentBase> replacement);

// The smallest window number no component of the current dataset uses.
int FreeWindowNumber(const SpectrumBase& spectrum);

// The component of the current dataset with this window number, or nullptr.
ComponentBase* FindComponentByWindow(SpectrumBase& spectrum, int windowNumber);

// Total and active (not fixed) parameters over the current dataset.
void CountModelParameters(const SpectrumBase& spectrum, int& total, int& active);

// Sets the spectrum module's hooks: the root component of every dataset is a
// Component1Dim (a Component2Dim for two-dimensional spectra), SetUp hands
// the reader's root settings to it, and labels come from the components.
// RegisterKinds calls this too; calling it twice is harmless.
void InstallComponentHooks();

// The information lines of the root component (the spectrum's report);
// set by whoever writes spectrum reports. Empty: the root prints nothing.
extern std::function<void(SpectrumBase&, std::vector<std::string>&)> SpectrumInfo;

}  // namespace kiv
