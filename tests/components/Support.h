#pragma once
// Test support for components: small in-memory spectra.
#include <cmath>
#include <functional>
#include <memory>

#include "../support/BatchFeed.h"
#include "../support/KindChoice.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "components/kinds/KindRegistry.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv::test {

// A spectrum of n channels at energies e0 + step * i with counts count(i)
// (uncertainty 1 each), set up, with an envelope of zeros.
inline std::unique_ptr<Spectrum1Dim> MakeSpectrum(int n, double e0, double step,
                                                  const std::function<double(int)>& count) {
    InstallComponentHooks();
    auto s = std::make_unique<Spectrum1Dim>();
    s->PointCount = n;
    if (!s->Allocate(nullptr)) return nullptr;
    for (int i = 0; i < n; ++i) {
        s->StoreCount(i, count(i));
        s->EnergyTable[static_cast<std::size_t>(i)] = static_cast<float>(e0 + step * i);
        s->SetUncertainty(i, 1.0f);
    }
    s->SetUp();
    s->EnsureEnvelope();
    return s;
}

// Appends an empty window (next free number) and makes it current.
inline Component1Dim* AddWindow(SpectrumBase& s) {
    const int number = FreeWindowNumber(s);
    auto& list = s.CurrentComponents();
    list.push_back(std::make_unique<Component1Dim>(&s, number, "Empty"));
    s.CurrentComponent = static_cast<int>(list.size()) - 1;
    return list.back()->As1Dim();
}

// Creates a kind in the current window from the fields of a creation line
// "subtype|terms|option".
inline Component1Dim* CreateFromBatch(SpectrumBase& s, const KindList& kinds, const std::string& fields, Ui&) {
    return CreateKindFrom(s, Prototypes(kinds), fields);
}

// Gaussian counts of height h and FWHM w at energy c on a flat base.
inline std::function<double(int)> GaussCounts(double e0, double step, double c, double h, double w,
                                              double base = 0.0) {
    return [=](int i) {
        const double d = (e0 + step * i - c) * 1.6651097890139386 / w;
        return base + h * std::exp(-d * d);
    };
}

}  // namespace kiv::test
