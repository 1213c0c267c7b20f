#pragma once
// Composition from peak areas: every assigned peak's area is divided by the
// sensitivity of its level and by the corrections, then the elements are
// normalised to 100 at.%:
//
//   a_i = A_i / (RSF_i * T(E_i) * lambda(E_i) * L_i)
//   T = E_K^x (analyser transmission), lambda = E_K^y (inelastic mean free
//   path), L = 1 + beta/2 (3/2 sin^2(gamma) - 1) (angular asymmetry, 1 at
//   the magic angle gamma = 54.74 deg), E_K the kinetic energy of the peak.
//
// An element measured through several levels (Fe 2p3/2 and Fe 2p1/2, or
// Fe 2p and Fe 3p) is the mean of its levels' amounts; peaks of one level
// (chemical states) add up. Everything is linear in the a_i, so the at.%
// uncertainties follow exactly from the covariance of the areas:
// Var(x) = J C J^T with J the derivatives of the shares by the areas.
#include <optional>
#include <string>
#include <vector>

#include "quant/SensitivityTable.h"

namespace kiv {

class ComponentBase;

// Degrees between source and analyser at which the angular asymmetry
// vanishes for every beta: arccos(1 / sqrt 3).
inline constexpr double kMagicAngle = 54.735610317245346;

struct QuantPeak {
    const ComponentBase* Component = nullptr;  // where it came from (not read)
    std::string Assignment;   // level text as given ("O 1s"); may be invalid
    std::string Label;        // the component's label
    std::string Region;       // the window or region it comes from
    double Energy = 0.0;      // as shown (binding energy on an XPS scale)
    double KineticEnergy = 0.0;  // <= 0: unknown
    double Area = 0.0;
    double AreaUncertainty = 0.0;
};

struct QuantOptions {
    double TransmissionExponent = 0.0;  // x
    double PathExponent = 0.6;          // y
    double AngleDegrees = kMagicAngle;  // between source and analyser
};

// Why a peak is left out of the composition.
enum class QuantSkip { None, UnknownLevel, NoSensitivity, NoArea, NoKineticEnergy };
const char* SkipText(QuantSkip why);  // "unknown level", "no RSF", ...

struct QuantRow {
    // A peak row (Level set) or an element row (Level empty, Assignment the
    // element symbol).
    const ComponentBase* Component = nullptr;
    std::string Assignment;
    std::string Label;
    std::string Region;
    std::optional<CoreLevel> Level;
    bool IsElement = false;
    double Energy = 0.0;
    double Area = 0.0, AreaUncertainty = 0.0;
    double Rsf = 0.0;
    double Correction = 1.0;  // T * lambda * L
    double CorrectedArea = 0.0;
    double AtomicPercent = 0.0, AtomicPercentUncertainty = 0.0;
    QuantSkip Skip = QuantSkip::None;
};

struct QuantResult {
    // Peak rows in the given order, then one row per element in the order
    // of its first peak.
    std::vector<QuantRow> Peaks;
    std::vector<QuantRow> Elements;
    // What the reader must know (an assumed source, levels without beta).
    std::vector<std::string> Notes;
    // Set when there is no composition at all; the message says why. Not a
    // Result: the peak rows, with the reason each one is left out, are the
    // answer a person needs most exactly then. Tested and read as a Result is.
    std::string Problem;
    bool ok() const { return Problem.empty(); }
    const std::string& error() const { return Problem; }
};

// areaCovariance: the full covariance of the peaks' areas (n x n, row
// major) when the fit gives one; empty: the areas' uncertainties alone.
QuantResult Quantify(const std::vector<QuantPeak>& peaks, const SensitivityTable& table,
                     const QuantOptions& options, const std::vector<double>& areaCovariance = {});

}  // namespace kiv
