#pragma once
// Bits of an axis flag word: a component's DisplayFlags (energy axis) and
// IntensityAxisFlags (intensity axis), and the bits readers ask the roots for.
#include <cstdint>

namespace kiv::axisflags {

inline constexpr std::uint16_t ScaleMask = 0x03;  // 2 square root, 3 logarithmic, 0 or 1 linear
inline constexpr std::uint16_t NonLinear = 0x02;  // set for square root and logarithm
inline constexpr std::uint16_t WithError = 0x08;  // intensity limits include the uncertainties
inline constexpr std::uint16_t TicksInside = 0x10;
inline constexpr std::uint16_t Rounded = 0x40;    // limits rounded outward to whole steps
inline constexpr std::uint16_t Reversed = 0x80;

inline constexpr int ScaleSquareRoot = 2;
inline constexpr int ScaleLogarithmic = 3;

}  // namespace kiv::axisflags
