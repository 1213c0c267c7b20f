#pragma once
// Axis scales and rounded axis limits shared by the plot and the range
// computation of the components.
#include <cstdint>

namespace kiv {

// Bits of the energy and intensity axis flag words.
namespace axisflags {
inline constexpr std::uint16_t ScaleMask = 0x03;  // 2 square root, 3 logarithmic, 0 or 1 linear
inline constexpr std::uint16_t WithError = 0x08;
inline constexpr std::uint16_t TicksInside = 0x10;
inline constexpr std::uint16_t Rounded = 0x40;
inline constexpr std::uint16_t Reversed = 0x80;
}  // namespace axisflags

enum class AxisScale { Linear, SquareRoot, Logarithmic };

AxisScale ScaleOf(std::uint16_t flags);

// Forward and inverse transform of an axis scale. The square root of a
// negative value and the logarithm of a value not above 0 give 0.
double AxisTransform(double value, std::uint16_t flags);
double AxisInverse(double value, std::uint16_t flags);

struct RoundedAxis {
    double start = 0;
    double step = 1;
    double end = 1;
};

// Tick step and, with the Rounded bit, limits rounded outward to whole steps;
// the rule of the components' axis state (RoundAxisLimits), with limits that
// are not finite passed through.
RoundedAxis RoundAxis(double min, double max, std::uint16_t flags);

// Whether a tick of a square-root or logarithmic axis gets a label:
// m = truncate(t/d + 0.9) mod 20 and the number of decades shown.
bool DecadeLabelWanted(int m, long decades);

}  // namespace kiv
