#pragma once
// Process-wide settings of quantification, changed by the settings command
// "Quantification..." of the spectrum frames' XPS menu.
#include <string>

#include "quant/Composition.h"

namespace kiv {

struct QuantSettings {
    std::string Table = "Scofield";     // "Scofield" or a user table's file name
    double TransmissionExponent = 0.0;  // T = E_K^x; 0 when the data are corrected already
    double PathExponent = 0.6;          // lambda = E_K^y
    double AngleDegrees = kMagicAngle;  // between source and analyser
    bool AllRegions = false;            // combine the open windows of one file
};

inline QuantSettings& Quantification() {
    static QuantSettings settings;
    return settings;
}

inline bool UsesBuiltInTable(const QuantSettings& s) { return s.Table.empty() || s.Table == "Scofield"; }

}  // namespace kiv
