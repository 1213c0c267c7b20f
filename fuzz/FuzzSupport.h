#pragma once
// Readers take paths: each input is written to a private scratch file first.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "plot/Plot1D.h"
#include "plot/RecordingCanvas.h"
#include "plot/SpectrumPlot.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/Spectrum2Dim.h"
#include "spectrum/SpectrumLoader.h"

namespace kiv::fuzz {

inline std::filesystem::path ScratchDir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("kiv_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size) {
    const auto path = ScratchDir() / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  static_cast<std::streamsize>(size));
    return path.string();
}

// The plot of the current dataset on every scale of both axes, each with
// and without the binding-energy scale and reversal: axis rounding, ticks and
// labels must end and stay inside the canvas arithmetic for any data.
inline void PlotOnEveryAxisMode(Spectrum1Dim& s) {
    auto& list = s.CurrentComponents();
    if (list.empty() || !list.front()) return;
    Component1Dim* root = list.front()->As1Dim();
    if (!root) return;
    for (std::uint16_t energyScale = 0; energyScale < 4; ++energyScale)
        for (std::uint16_t intensityScale = 0; intensityScale < 4; ++intensityScale)
            for (int variant = 0; variant < 2; ++variant) {
                root->DisplayFlags = static_cast<std::uint16_t>(energyScale | (variant ? axisflags::Reversed : 0) |
                                                                axisflags::Rounded);
                root->IntensityAxisFlags = static_cast<std::uint16_t>(intensityScale | axisflags::Rounded |
                                                                      (variant ? axisflags::WithError : 0));
                root->ScaleFlags = variant ? ScaleFlagBinding : 0;
                root->Excitation = variant ? 1486.6f : -1.0f;
                root->FitAxesToData();
                RecordingCanvas canvas;
                DrawPlot(canvas, CollectPlotData(s));
            }
}

// Loads, touches every channel of what was loaded and plots it.
inline void LoadAndUse(const std::string& path) {
    static const bool hooks = (InstallComponentHooks(), true);
    (void)hooks;
    auto out = LoadSpectrumFile(path, nullptr);
    for (auto& l : out.Spectra)
        if (auto* s = dynamic_cast<Spectrum1Dim*>(l.Spectrum.get()))
            for (int d = 0; d < s->DatasetCount && d < 4; ++d) {
                s->SelectDataset(d);
                volatile float sink = s->MaxCount(0, s->PointCount - 1, true) + s->MinCount(0, s->PointCount - 1, true);
                (void)sink;
                s->NearestChannel(s->EnergyTable[0]);
                PlotOnEveryAxisMode(*s);
            }
        else if (auto* image = dynamic_cast<Spectrum2Dim*>(l.Spectrum.get()))
            for (ThresholdScale scale : {ThresholdScale::Linear, ThresholdScale::SquareRoot, ThresholdScale::Logarithmic})
                SpectrumImage(*image, SpectrumThresholds(*image, scale));
}

}  // namespace kiv::fuzz
