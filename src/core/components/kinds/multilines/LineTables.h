#pragma once
// The built-in line sets of the excitation sources and the Poisson
// intensities of a vibrational progression.
#include <span>
#include <string_view>

namespace kiv::lines {

struct SourceLine {
    const char* name;
    float energy;     // photon energy for line 0, offset from it for the others (eV)
    float intensity;  // area relative to line 0
    float width;      // the source line's width (eV), for reference
};

struct SourceSet {
    const char* setName;  // appended to the kind name after "/"
    std::span<const SourceLine> lines;
};

const SourceSet& AlKAlphaSet();
const SourceSet& MgKAlphaSet();
const SourceSet& HeISet();

// S^k / k!, built as the product of S / j for j = 1..k; 1 for k = 0.
double PoissonIntensity(double s, int k);

}  // namespace kiv::lines
