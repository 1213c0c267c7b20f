#pragma once
// Process-wide display defaults a spectrum's root component takes when it is
// reset. Header-only so the views and the settings initialisation can set it
// without linking this module.
#include <cstdint>

namespace kiv {

struct DisplayDefaultsData {
    std::uint16_t EnergyAxisFlags = 0x41;     // rounded limits, linear scale
    std::uint16_t IntensityAxisFlags = 0x41;
    std::int32_t DisplayState[4] = {0, 0, 0, 0};
};

inline DisplayDefaultsData& DisplayDefaults() {
    static DisplayDefaultsData defaults;
    return defaults;
}

}  // namespace kiv
