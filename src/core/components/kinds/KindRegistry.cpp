#include "components/kinds/KindRegistry.h"

#include "components/ComponentTree.h"
#include "components/kinds/peaks/AsymmetricPeaks.h"
#include "components/kinds/peaks/SymmetricPeaks.h"
// Background, multiline and tail kinds: include their headers here.

namespace kiv {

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
    backgrounds.clear();
    // Polynom, Shirley, Tougaard, Wanier, ArcTan:
    // backgrounds.push_back(std::make_unique<PolynomBackground>());

    KindList& peaks = PeakKinds();
    peaks.clear();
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
    // XAlKAlpha, XMgKAlpha, XHeI, LinearVibrations:
    // multilines.push_back(std::make_unique<XAlKAlpha>());

    KindList& tails = TailKinds();
    tails.clear();
    // ShirleyTail:
    // tails.push_back(std::make_unique<ShirleyTail>());
}

}  // namespace kiv
