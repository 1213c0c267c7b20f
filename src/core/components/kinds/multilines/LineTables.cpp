/*
 * Holds the line data of three sources as compile-time arrays and hands each out through an
 * accessor whose static set is built on the first call. A set only refers to its array through a
 * span, so the arrays must keep static storage.
 */
#include "components/kinds/multilines/LineTables.h"

namespace kiv::lines {

namespace {
constexpr SourceLine AlLines[] = {
    {"Alpha1", 1486.706f, 1.0f, 0.58f},     {"Alpha2", -0.413f, 0.5f, 0.58f},
    {"Alpha'", 5.452f, 0.01928f, 1.3366f},  {"Alpha3", 9.526f, 0.07774f, 0.6922f},
    {"Alpha3'", 9.958f, 0.02373f, 0.6623f}, {"Alpha4", 11.71f, 0.06139f, 1.1557f},
};
constexpr SourceLine MgLines[] = {
    {"Alpha1", 1253.687f, 1.0f, 0.541f},    {"Alpha2", -0.265f, 0.5f, 0.541f},
    {"Alpha'", 4.74f, 0.02099f, 1.1056f},   {"Alpha3", 8.21f, 0.07868f, 0.6264f},
    {"Alpha3'", 8.487f, 0.04712f, 0.7349f}, {"Alpha4", 10.095f, 0.09071f, 1.0007f},
};
constexpr SourceLine HeLines[] = {
    {"A", 21.217f, 1.0f, 0.1f},
    {"B", 1.869f, 0.02f, 0.1f},
    {"C", 2.524f, 0.005f, 0.1f},
};
}  // namespace

const SourceSet& AlKAlphaSet() {
    static const SourceSet set{"Al K-1234", AlLines};
    return set;
}
const SourceSet& MgKAlphaSet() {
    static const SourceSet set{"Mg K-1234", MgLines};
    return set;
}
const SourceSet& HeISet() {
    static const SourceSet set{"He I", HeLines};
    return set;
}

double PoissonIntensity(double s, int k) {
    double v = 1.0;
    // S = 0.4 and k = 2 give 0.4 / 1 * 0.4 / 2 = 0.08; a negative k skips the loop and gives 1.
    for (int j = 1; j <= k; ++j) v *= s / j;
    return v;
}

}  // namespace kiv::lines
