// Channel values per second of the peak kinds: one peak covering 1,000 or
// 100,000 channels, and the envelope of a ten-peak model kept up to date the
// way the fit does it (remove, change, add).
#include <benchmark/benchmark.h>

#include <memory>

#include "components/ComponentTree.h"
#include "components/kinds/KindRegistry.h"
#include "components/kinds/Peak.h"
#include "components/kinds/peaks/VoigtFunctions.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {
namespace {

std::unique_ptr<Spectrum1Dim> MakeSpectrum(int n) {
    InstallComponentHooks();
    auto s = std::make_unique<Spectrum1Dim>();
    s->PointCount = n;
    s->Allocate(nullptr);
    for (int i = 0; i < n; ++i) {
        s->StoreCount(i, 100.0 + (i % 7));
        s->EnergyTable[static_cast<std::size_t>(i)] = static_cast<float>(i);
    }
    s->SetUp();
    s->EnsureEnvelope();
    // Every channel counts: the walk then covers the whole spectrum.
    s->MinCountStep = 1e-30f;
    return s;
}

// A peak of registry entry `kind` in a new window, its parameters set so
// that it spans the channels.
Peak* AddPeak(Spectrum1Dim& s, int kind, double centre, double width) {
    auto& list = s.CurrentComponents();
    const int number = FreeWindowNumber(s);
    std::unique_ptr<ComponentBase> c = PeakKinds()[static_cast<std::size_t>(kind)]->Clone();
    list.push_back(std::move(c));
    s.CurrentComponent = static_cast<int>(list.size()) - 1;
    auto* peak = static_cast<Peak*>(list.back().get());
    peak->Spectrum = &s;
    peak->WindowNumber = static_cast<std::int16_t>(number);
    peak->KeepsWindowRange = false;
    peak->Terms = kind >= 2 && kind <= 5 ? 0x10 : (kind == 6 || kind == 7 ? 0x08 : 0);
    peak->FirstShown = 0;
    peak->LastShown = s.PointCount - 1;
    peak->FirstMarker = 0;
    peak->LastMarker = s.PointCount - 1;
    peak->EstimateFromMarkers();
    const double values[] = {centre, 1000.0, width, kind >= 3 && kind <= 5 ? width : 0.2};
    for (int i = 0; i < peak->Count() && i < 4; ++i) {
        (*peak)[i].LowLimit = -1e30f;
        (*peak)[i].HighLimit = 1e30f;
        (*peak)[i].SetValue(values[i], true);
    }
    if (kind == 2) (*peak)[3].SetValue(0.5, true);  // pVoigt mixing
    peak->SetModified(true);
    return peak;
}

const char* const kKindNames[] = {"Gauss",   "Lorentz",        "pVoigt",      "Voigt-2", "Voigt-4",
                                  "Voigt-6", "Doniach-Sunjic", "PCI-Kuchiev", "Drude"};

void OnePeak(benchmark::State& state) {
    RegisterKinds();
    const int kind = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    auto s = MakeSpectrum(n);
    // Gauss reaches 2.04 widths from its centre: a width of n / 4 covers all.
    const double centre = kind == 8 ? n * 0.5 : n * 0.5;
    Peak* peak = AddPeak(*s, kind, centre, n * 0.25);
    long values = 0;
    for (auto _ : state) {
        peak->SetModified(true);
        benchmark::DoNotOptimize(peak->GetValue(n / 2));
        values += peak->LastChannel - peak->FirstChannel + 1;
    }
    state.SetItemsProcessed(values);
    state.SetLabel(std::string(kKindNames[kind]) + ", " + std::to_string(peak->LastChannel - peak->FirstChannel + 1) +
                   " channels walked");
}

void OnePeakArgs(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 9; ++kind)
        for (int n : {1000, 100000}) b->Args({kind, n});
}
BENCHMARK(OnePeak)->Apply(OnePeakArgs)->Unit(benchmark::kMicrosecond);

// Ten Gauss (range(1) = 0) or Voigt-6 (range(1) = 5) peaks spread over the
// channels; each iteration changes every peak's position, framed by the
// envelope operations (which also update the chi-square of every component).
void Envelope10(benchmark::State& state) {
    RegisterKinds();
    const int n = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    auto s = MakeSpectrum(n);
    std::vector<Peak*> peaks;
    for (int i = 0; i < 10; ++i) {
        Peak* p = AddPeak(*s, kind, n * (i + 0.5) / 10.0, n / 40.0);
        AddToEnvelope(*p);
        peaks.push_back(p);
    }
    long values = 0;
    double shift = 0.01;
    for (auto _ : state) {
        for (Peak* p : peaks) {
            RemoveFromEnvelope(*p);
            (*p)[0].SetValue((*p)[0].Value + shift, true);
            p->SetModified(true);
            AddToEnvelope(*p);
            values += p->LastChannel - p->FirstChannel + 1;
        }
        shift = -shift;
    }
    state.SetItemsProcessed(values);
    state.SetLabel(std::string(kKindNames[kind]) + " x10, peak values counted");
}
BENCHMARK(Envelope10)->Args({1000, 0})->Args({100000, 0})->Args({1000, 5})->Args({100000, 5})->Unit(benchmark::kMicrosecond);

// The same ten peaks recomputed and summed into the envelope without the
// chi-square updates: the cost of the values themselves.
void Envelope10AddOnly(benchmark::State& state) {
    RegisterKinds();
    const int n = static_cast<int>(state.range(0));
    const int kind = static_cast<int>(state.range(1));
    auto s = MakeSpectrum(n);
    std::vector<Peak*> peaks;
    for (int i = 0; i < 10; ++i) peaks.push_back(AddPeak(*s, kind, n * (i + 0.5) / 10.0, n / 40.0));
    long values = 0;
    for (auto _ : state) {
        float* envelope = s->Envelope();
        std::fill(envelope, envelope + n, 0.0f);
        for (Peak* p : peaks) {
            p->SetModified(true);
            AddToEnvelope(*p);
            values += p->LastChannel - p->FirstChannel + 1;
        }
    }
    state.SetItemsProcessed(values);
    state.SetLabel(std::string(kKindNames[kind]) + " x10, peak values counted");
}
BENCHMARK(Envelope10AddOnly)->Args({1000, 0})->Args({100000, 0})->Args({1000, 5})->Args({100000, 5})->Unit(benchmark::kMicrosecond);

// The Voigt kernels alone, values per second over the part of the plane a
// peak's walk covers (x from 0 to 30, y from 0.05 to 2): the older Drayson
// method (Voigt-6 before) and its two-pole far field (Voigt-4 before), and
// the Faddeeva series both kinds use now, its real part and the complex value
// the fit's derivatives need.
void VoigtKernel(benchmark::State& state) {
    const int method = static_cast<int>(state.range(0));
    const char* const names[] = {"Drayson (old Voigt-6)", "poles or Drayson (old Voigt-4)", "Voigt = Re w (now)",
                                 "Faddeeva w complex (derivatives)"};
    std::vector<double> xs, ys;
    for (double y : {0.05, 0.2, 0.5, 1.0, 2.0})
        for (int i = 0; i < 2000; ++i) {
            xs.push_back(i * 0.015);
            ys.push_back(y);
        }
    long values = 0;
    for (auto _ : state) {
        double sum = 0.0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const double x = xs[i], y = ys[i];
            switch (method) {
                case 0: sum += voigt::Drayson(x, y); break;
                case 1: sum += voigt::PolesOrDrayson(x, y); break;
                case 2: sum += voigt::Voigt(x, y); break;
                default: sum += std::abs(voigt::Faddeeva(x, y)); break;
            }
        }
        benchmark::DoNotOptimize(sum);
        values += static_cast<long>(xs.size());
    }
    state.SetItemsProcessed(values);
    state.SetLabel(names[method]);
}
BENCHMARK(VoigtKernel)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kiv

BENCHMARK_MAIN();
