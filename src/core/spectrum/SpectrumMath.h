#pragma once
// Conversions that stay defined for any input: file values may be huge,
// infinite or not numbers at all.
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace kiv {

// Nearest float, saturating at the float range; NaN becomes 0.
inline float ToFloat(double v) {
    if (std::isnan(v)) return 0.0f;
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

// Truncation toward zero, saturating at +-1e9; NaN becomes 0.
inline int TruncInt(double v) {
    if (std::isnan(v)) return 0;
    if (v > 1e9) return 1000000000;
    if (v < -1e9) return -1000000000;
    return static_cast<int>(v);
}

inline int16_t ClampInt16(int v) {
    return static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
}

}  // namespace kiv
