#pragma once
// Readers take paths: each input is written to a private scratch file first.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "spectrum/Spectrum1Dim.h"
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

// Loads and touches every channel of what was loaded.
inline void LoadAndUse(const std::string& path) {
    auto out = LoadSpectrumFile(path, nullptr);
    for (auto& l : out.Spectra)
        if (auto* s = dynamic_cast<Spectrum1Dim*>(l.Spectrum.get()))
            for (int d = 0; d < s->DatasetCount; ++d) {
                s->SelectDataset(d);
                volatile float sink = s->MaxCount(0, s->PointCount - 1, true) + s->MinCount(0, s->PointCount - 1, true);
                (void)sink;
                s->NearestChannel(s->EnergyTable[0]);
            }
}

}  // namespace kiv::fuzz
