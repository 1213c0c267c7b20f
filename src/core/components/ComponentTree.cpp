/*
 * Keeps a dataset's envelope equal to the sum of its contributing components while they change,
 * are replaced or are removed. A change first subtracts a component and everything reachable
 * through its Dependents, then alters it, then recomputes and adds the same set again. A list of
 * visited components travels through each recursion, so that none is subtracted or added twice.
 * Fit figures are merely marked out of date by the two envelope operations, whereas removing a
 * component from the list recomputes them at once. The hooks at the end let the spectrum module
 * create and set up roots without knowing the component classes.
 */
#include "components/ComponentTree.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "components/Component1Dim.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

// Empty until someone assigns it, and calling an empty std::function throws, so test it before the
// call.
std::function<void(SpectrumBase&, std::vector<std::string>&)> SpectrumInfo;

namespace {

// Answers false for a component already seen, which ends the recursion: if A lists B and B lists
// A, the second arrival at A stops there. The order of first visits is kept.
bool Visit(std::vector<ComponentBase*>& visited, ComponentBase* c) {
    if (std::find(visited.begin(), visited.end(), c) != visited.end()) return false;
    visited.push_back(c);
    return true;
}

// The component's values over its range (a modified one brought up to date
// first), added to or taken from the envelope. This runs twice per fit
// evaluation over the component's whole range, so a kind's own value array
// is used where it keeps one; the registered kinds without one (the
// supplements) do not contribute.
void ChangeEnvelope(ComponentBase& c, Spectrum1Dim& s, bool add) {
    if (!s.HasEnvelope()) return;
    ComponentBase::ValueSpan span;
    std::vector<float> computed;
    if (!c.DirectValues(span)) {
        // The result is dropped on purpose: this first call lets a modified component come up to
        // date before its channel range is read below, in case computing it moves the range.
        c.GetValue(c.FirstChannel);
        span.First = c.FirstChannel;
        span.Last = c.LastChannel;
        for (int ch = span.First; ch <= span.Last; ++ch) computed.push_back(c.GetValue(ch));
        span.Data = computed.data();
    }
    if (add)
        s.AddToEnvelope(span.Data, span.First, span.Last);
    else
        s.RemoveFromEnvelope(span.Data, span.First, span.Last);
}

void RemoveRecursive(ComponentBase& c, std::vector<ComponentBase*>& visited) {
    if (!Visit(visited, &c)) return;
    Spectrum1Dim* s = dynamic_cast<Spectrum1Dim*>(c.Spectrum);
    if (c.Contributes && s) {
        if (s->HasEnvelope()) ChangeEnvelope(c, *s, false);
    } else {
        c.SetModified(true);
    }
    // Works on a copy, so the loop stays valid even if the component's own list changes during the
    // recursion.
    const std::vector<ParameterSet*> dependents = c.Dependents;
    for (ParameterSet* d : dependents)
        if (d) RemoveRecursive(*AsComponent(d), visited);
}

void AddRecursive(ComponentBase& c, std::vector<ComponentBase*>& visited) {
    if (!Visit(visited, &c)) return;
    Spectrum1Dim* s = dynamic_cast<Spectrum1Dim*>(c.Spectrum);
    if (c.Contributes && s) {
        // Adding creates the envelope when there is none yet; removing never does, as there is
        // nothing to subtract from.
        s->EnsureEnvelope();
        ChangeEnvelope(c, *s, true);
    } else {
        c.SetModified(true);
    }
    const std::vector<ParameterSet*> dependents = c.Dependents;
    for (ParameterSet* d : dependents) {
        if (!d) continue;
        ComponentBase& dc = *AsComponent(d);
        // This test must come before SetModified. A visited dependent already has its values in
        // the envelope; marking it modified again would make the next removal recompute it and
        // perhaps subtract other values than were added.
        if (std::find(visited.begin(), visited.end(), &dc) != visited.end()) continue;
        dc.SetModified(true);
        AddRecursive(dc, visited);
    }
}

}  // namespace

void RemoveFromEnvelope(ComponentBase& component, std::vector<ComponentBase*>& visited) {
    RemoveRecursive(component, visited);
    if (component.Spectrum) MarkComponentFitsStale(*component.Spectrum);
}

void AddToEnvelope(ComponentBase& component, std::vector<ComponentBase*>& visited) {
    AddRecursive(component, visited);
    if (component.Spectrum) MarkComponentFitsStale(*component.Spectrum);
}

void RemoveFromEnvelope(ComponentBase& component) {
    std::vector<ComponentBase*> visited;
    RemoveFromEnvelope(component, visited);
}

void AddToEnvelope(ComponentBase& component) {
    std::vector<ComponentBase*> visited;
    AddToEnvelope(component, visited);
}

void RebuildEnvelope(Spectrum1Dim& spectrum) {
    if (!spectrum.HasEnvelope()) return;
    std::fill(spectrum.Envelope(), spectrum.Envelope() + spectrum.PointCount, 0.0f);
    auto& list = spectrum.CurrentComponents();
    for (std::size_t i = 1; i < list.size(); ++i) {
        Component1Dim* c = list[i] ? list[i]->As1Dim() : nullptr;
        if (!c) continue;
        // Marked before the test below, so components outside the envelope are also recomputed
        // when next read. The loop starts at 1 because entry 0 is the root.
        c->SetModified(true);
        if (!c->Contributes || !c->HasParameters()) continue;
        ChangeEnvelope(*c, spectrum, true);
    }
}

void UpdateComponentFits(SpectrumBase& spectrum) {
    if (spectrum.ComponentLists.empty()) return;
    for (auto& component : spectrum.CurrentComponents())
        if (component) component->ComputeChiSquare();
}

void MarkComponentFitsStale(SpectrumBase& spectrum) {
    if (spectrum.ComponentLists.empty()) return;
    for (auto& c : spectrum.CurrentComponents())
        if (c)
            if (Component1Dim* c1 = c->As1Dim()) c1->FitStale = true;
}

namespace {

std::vector<ComponentBase*> TakeOut(SpectrumBase& spectrum, int index) {
    auto& list = spectrum.CurrentComponents();
    ComponentBase& old = *list[static_cast<std::size_t>(index)];
    std::vector<ComponentBase*> visited;
    RemoveRecursive(old, visited);
    // Everything reached through the dependents must come back, not only the
    // direct ones.
    std::vector<ComponentBase*> readd;
    for (ComponentBase* c : visited)
        if (c != &old) readd.push_back(c);
    // Links are released only after the removal, which needs the Dependents to find what must be
    // subtracted. The old component is left out of the answer because the caller destroys it.
    old.ReleaseLinks();
    return readd;
}

}  // namespace

std::vector<ComponentBase*> ReplaceComponent(SpectrumBase& spectrum, int index,
                                             std::unique_ptr<ComponentBase> replacement) {
    auto& list = spectrum.CurrentComponents();
    if (index < 0 || index >= static_cast<int>(list.size())) return {};
    std::vector<ComponentBase*> readd = TakeOut(spectrum, index);
    // The assignment destroys the old component. The replacement is not yet in the envelope, nor
    // are the returned components, so the sum is incomplete until the caller adds them all. Unlike
    // RemoveComponent, index 0 is accepted.
    list[static_cast<std::size_t>(index)] = std::move(replacement);
    return readd;
}

bool RemoveComponent(SpectrumBase& spectrum, int index) {
    if (spectrum.ComponentLists.empty()) return false;
    auto& list = spectrum.CurrentComponents();
    if (index <= 0 || index >= static_cast<int>(list.size())) return false;
    std::vector<ComponentBase*> readd = TakeOut(spectrum, index);
    list.erase(list.begin() + index);
    // The root always remains, so the divisor is at least 1. Taking index 1 from four entries
    // selects 1, the component that moved up; taking index 3 gives 3 % 3 = 0, the root.
    spectrum.CurrentComponent = index % static_cast<int>(list.size());
    std::vector<ComponentBase*> visited;
    for (ComponentBase* d : readd) {
        // An earlier pass may have added this one already as a dependent of another; adding it
        // again would count it twice.
        if (std::find(visited.begin(), visited.end(), d) != visited.end()) continue;
        d->SetModified(true);
        AddRecursive(*d, visited);
    }
    UpdateComponentFits(spectrum);
    return true;
}

int FreeWindowNumber(const SpectrumBase& spectrum) {
    if (spectrum.ComponentLists.empty()) return 0;
    const auto& list = spectrum.CurrentComponents();
    // Ends at the latest after as many steps as there are components: windows 0, 1 and 3 give 2.
    for (int n = 0;; ++n) {
        const bool used = std::any_of(list.begin(), list.end(),
                                      [n](const auto& c) { return c && c->WindowNumber == n; });
        if (!used) return n;
    }
}

ComponentBase* FindComponentByWindow(SpectrumBase& spectrum, int windowNumber) {
    if (spectrum.ComponentLists.empty()) return nullptr;
    for (auto& c : spectrum.CurrentComponents())
        if (c && c->WindowNumber == windowNumber) return c.get();
    return nullptr;
}

void CountModelParameters(const SpectrumBase& spectrum, int& total, int& active) {
    total = active = 0;
    if (spectrum.ComponentLists.empty()) return;
    for (const auto& c : spectrum.CurrentComponents()) {
        if (!c) continue;
        int t = 0, a = 0;
        c->CountParameters(t, a);
        total += t;
        active += a;
    }
}

void InstallComponentHooks() {
    SpectrumBase::RootFactory = [](SpectrumBase& spectrum, int) -> std::unique_ptr<ComponentBase> {
        if (std::strcmp(spectrum.ClassName(), "Spectrum2Dim") == 0 || spectrum.SpectrumType == 2)
            return std::make_unique<Component2Dim>(&spectrum, 0, "");
        return std::make_unique<Component1Dim>(&spectrum, 0, "");
    };
    SpectrumBase::RootSetUp = [](SpectrumBase& spectrum, int dataset) {
        if (dataset < 0 || dataset >= static_cast<int>(spectrum.ComponentLists.size())) return;
        auto& list = spectrum.ComponentLists[static_cast<std::size_t>(dataset)];
        if (list.empty() || !list.front()) return;
        ComponentBase& root = *list.front();
        const RootSettings& settings = spectrum.RootSettingsList[static_cast<std::size_t>(dataset)];
        // The flags are combined with OR, so the settings can switch bits on but cannot clear
        // those the root took from the defaults.
        root.ScaleFlags |= settings.ScaleFlags;
        root.DisplayFlags |= settings.DisplayFlags;
        root.FirstShown = 0;
        root.LastShown = std::max(spectrum.PointCount - 1, 0);
        if (Component1Dim* r = root.As1Dim()) {
            if (settings.IntensityScale >= 0)
                r->IntensityAxisFlags = static_cast<std::uint16_t>(
                    (r->IntensityAxisFlags & ~axisflags::ScaleMask) | (settings.IntensityScale & 3));
            r->Excitation = settings.Excitation;
            r->FirstMarker = settings.FirstMarker >= 0 ? settings.FirstMarker : root.FirstShown;
            r->LastMarker = settings.LastMarker >= 0 ? settings.LastMarker : root.LastShown;
            // A negative setting has already become the end of the shown range. With 100 points,
            // markers 150 and 20 are limited to 99 and 20, then swapped to 20 and 99.
            r->FirstMarker = std::clamp(r->FirstMarker, 0, root.LastShown);
            r->LastMarker = std::clamp(r->LastMarker, 0, root.LastShown);
            if (r->LastMarker < r->FirstMarker) std::swap(r->FirstMarker, r->LastMarker);
            // Comes last because fitting the axes reads the shown range and the flags set above.
            if (spectrum.PointCount > 0) r->FitAxesToData();
        }
    };
    SpectrumBase::ComponentLabel = [](const ComponentBase& c) { return c.Label; };
}

}  // namespace kiv
