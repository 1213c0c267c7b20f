#pragma once
// The four registries of component kinds: ordered prototype lists filled once
// at start-up by RegisterKinds and offered by the creation commands.
#include <memory>
#include <vector>

#include "components/Component1Dim.h"

namespace kiv {

using KindList = std::vector<std::unique_ptr<Component1Dim>>;

KindList& BackgroundKinds();  // Polynom, Shirley, Tougaard, Wanier, ArcTan
KindList& PeakKinds();        // Gauss, Lorentz, pVoigt, Voigt-2, -4, -6, Doniach-Sunjic, PCI-Kuchiev, Drude
KindList& MultilineKinds();   // Al K-1234, Mg K-1234, He I, linear vibrations
KindList& TailKinds();        // Shirley tail

// The prototypes of one registry, as CreateComponent takes them.
std::vector<Component1Dim*> Prototypes(const KindList& kinds);

// Fills the four registries (emptied first, so calling it again is harmless)
// and installs the spectrum module's component hooks.
void RegisterKinds();

}  // namespace kiv
