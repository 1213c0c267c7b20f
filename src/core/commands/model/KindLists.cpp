/*
 * Looks up registered component kinds for the frame commands: the prototypes of a class given by
 * number, or a name and photon energy for each multiline kind that is an XSatellites.
 */
#include "commands/model/KindLists.h"

#include "components/kinds/KindRegistry.h"
#include "components/kinds/multilines/XSatellites.h"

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
        // Only the last bar counts: a tag 'A|B' gives the name 'B', and a tag without a bar is
        // used whole.
        const auto bar = tag.rfind('|');
        sources.push_back({bar == std::string::npos ? tag : tag.substr(bar + 1), x->PhotonEnergy()});
    }
    return sources;
}

}  // namespace kiv
