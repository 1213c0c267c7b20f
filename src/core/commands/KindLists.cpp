/*
 * Answers questions about component kinds from the process's own registries rather than from those
 * of a context. It also runs the setup of an X-ray source set, fed by the running batch or by a
 * person.
 */
#include "commands/KindLists.h"

#include "batch/BatchProcessor.h"
#include "components/kinds/KindRegistry.h"
#include "components/kinds/multilines/XSatellites.h"
#include "components/kinds/multilines/XSourceConfig.h"
#include "ui/Ui.h"

namespace kiv {

std::vector<Component1Dim*> KindPrototypes(int componentClass) {
    switch (componentClass) {
        case 1: return Prototypes(BackgroundKinds());
        case 2: return Prototypes(PeakKinds());
        case 3: return Prototypes(MultilineKinds());
        case 4: return Prototypes(TailKinds());
        default: return {};
    }
}

std::vector<XSourceEntry> XSources() {
    std::vector<XSourceEntry> sources;
    for (const auto& kind : MultilineKinds()) {
        const auto* x = dynamic_cast<const XSatellites*>(kind.get());
        if (!x) continue;
        const std::string& tag = x->KindName;
        const auto bar = tag.rfind('|');
        sources.push_back({bar == std::string::npos ? tag : tag.substr(bar + 1), x->PhotonEnergy()});
    }
    return sources;
}

bool ConfigureXSourceOf(Component1Dim& component, Ui& ui, const CommandFrame* frame, AdjustHost* host) {
    auto* set = dynamic_cast<XSatellites*>(&component);
    if (!set) return false;
    XSourceConfig dialog(*set, ui, frame, host);
    // A running batch supplies the whole setup as one text answer, and no window opens. The true
    // below says only that the component was a source set, not that anything changed.
    if (Batch().Executing())
        dialog.Replay(Batch().ReadText());
    else
        ui.ConfigureXSource(dialog);
    return true;
}

}  // namespace kiv
