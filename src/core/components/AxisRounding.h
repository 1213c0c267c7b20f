#pragma once
// Axis scales and rounded axis limits: the axis state of the components
// (ComputeAxes) and the ticks of the plot use this one rule.
#include <cstdint>

#include "spectrum/AxisFlags.h"

namespace kiv {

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

// Tick step and, with the Rounded bit, limits rounded outward to whole steps.
// Linear axes: steps of 1, 2 or 5 times a power of ten, about ten per range;
// a range given high to low keeps its direction (negative step).
// Square-root and logarithmic axes: a power of ten not above a third of the
// range; such an axis always ascends, never starts below 0 (square root) or
// at 0 or below (logarithm: it starts at one step). Limits that are not
// finite pass through. Every input ends in a bounded number of steps.
RoundedAxis RoundAxis(double min, double max, std::uint16_t flags);

// Whether a tick of a square-root or logarithmic axis gets a label:
// m = truncate(t/d + 0.9) mod 20 and the number of decades shown.
bool DecadeLabelWanted(int m, long decades);

}  // namespace kiv
