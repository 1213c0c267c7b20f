#pragma once
// Rounded axis limits and tick step for the axis state of a component
// (ComputeAxes). The plot rounds its axes by the same rule and may call this.
namespace kiv {

struct AxisLimits {
    double Start = 0.0;
    double Step = 1.0;
    double End = 1.0;
};

// Axis flag bits used here (same bits as the display flags of a component):
// bits 0-1 scale (2 square root, 3 logarithmic), 0x40 round the limits.
inline constexpr int AxisScaleBits = 0x03;
inline constexpr int AxisRoundedLimits = 0x40;

// Start, tick step and end for data between min and max. Without bit 0x40
// the step is still rounded but start and end stay min and max.
AxisLimits RoundAxisLimits(double min, double max, int flags);

}  // namespace kiv
