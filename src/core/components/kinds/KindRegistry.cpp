/*
 * Keeps one prototype of each component kind in four lists, one per family. RegisterKinds has to
 * run before the lists are used, as they start out empty. The lists own their prototypes; creation
 * code borrows them through Prototypes and clones the chosen one into the spectrum.
 */
#include "components/kinds/KindRegistry.h"

#include "components/ComponentTree.h"
#include "components/kinds/peaks/AsymmetricPeaks.h"
#include "components/kinds/peaks/SymmetricPeaks.h"
#include "components/kinds/backgrounds/ArcTanBackground.h"
#include "components/kinds/backgrounds/PolynomBackground.h"
#include "components/kinds/backgrounds/ShirleyBackground.h"
#include "components/kinds/backgrounds/TougaardBackground.h"
#include "components/kinds/backgrounds/WanierBackground.h"
#include "components/kinds/multilines/Vibrations.h"
#include "components/kinds/multilines/XSatellites.h"
#include "components/kinds/tails/ShirleyTail.h"

namespace kiv {

// The list is built on the first call, and each later call returns the same one.
KindList& BackgroundKinds() {
    static KindList kinds;
    return kinds;
}

KindList& PeakKinds() {
    static KindList kinds;
    return kinds;
}

KindList& MultilineKinds() {
    static KindList kinds;
    return kinds;
}

KindList& TailKinds() {
    static KindList kinds;
    return kinds;
}

// The pointers are borrowed, in registry order, and dangle once RegisterKinds clears the list
// again.
std::vector<Component1Dim*> Prototypes(const KindList& kinds) {
    std::vector<Component1Dim*> list;
    list.reserve(kinds.size());
    for (const auto& k : kinds) list.push_back(k.get());
    return list;
}

void RegisterKinds() {
    InstallComponentHooks();

    // The order of each list is the order the creation commands offer.
    KindList& backgrounds = BackgroundKinds();
    // Without clearing, a second call would offer ten backgrounds instead of five.
    backgrounds.clear();
    backgrounds.push_back(std::make_unique<PolynomBackground>());
    backgrounds.push_back(std::make_unique<ShirleyBackground>());
    backgrounds.push_back(std::make_unique<TougaardBackground>());
    backgrounds.push_back(std::make_unique<WanierBackground>());
    backgrounds.push_back(std::make_unique<ArcTanBackground>());

    KindList& peaks = PeakKinds();
    peaks.clear();
    // Each tag must be unique within its list, since CreateKind takes the first matching subtype
    // and a later duplicate could not be reached by name.
    peaks.push_back(std::make_unique<GaussPeak>());
    peaks.push_back(std::make_unique<LorentzPeak>());
    peaks.push_back(std::make_unique<PseudoVoigtPeak>());
    peaks.push_back(std::make_unique<Voigt2Peak>());
    peaks.push_back(std::make_unique<Voigt4Peak>());
    peaks.push_back(std::make_unique<Voigt6Peak>());
    peaks.push_back(std::make_unique<DoniachSunjicPeak>());
    peaks.push_back(std::make_unique<PciKuchievPeak>());
    peaks.push_back(std::make_unique<DrudePeak>());

    KindList& multilines = MultilineKinds();
    multilines.clear();
    multilines.push_back(std::make_unique<XAlKAlpha>());
    multilines.push_back(std::make_unique<XMgKAlpha>());
    multilines.push_back(std::make_unique<XHeI>());
    multilines.push_back(std::make_unique<LinearVibrations>());

    KindList& tails = TailKinds();
    tails.clear();
    // Even with a single kind, AskKind still shows the chooser.
    tails.push_back(std::make_unique<ShirleyTail>());
}

}  // namespace kiv
