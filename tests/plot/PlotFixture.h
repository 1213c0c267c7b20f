/*
 * Builds a synthetic spectrum with known limits and, on request, a background and a peak whose sum
 * is the envelope. The numbers are the same on every run, so tests can rely on exact positions and
 * counts. A test changes single members afterwards to set up its case.
 */
#pragma once
#include <cmath>

#include "plot/PlotData.h"

namespace kiv::test {

// A Gaussian line on a flat background over energies from 280 to 300,
// optionally with a fitted model of two components.
inline PlotData MakeSpectrum(int n, bool withModel) {
    PlotData d;
    d.energyAxis = {"Energy", "eV", 7, 2};
    d.countAxis = {"Intensity", "Counts", 7, 0};
    for (int j = 0; j < n; ++j) {
        // The divisor makes the last channel fall on 300 exactly, so n has to be at least 2.
        const double e = 280.0 + 20.0 * j / (n - 1);
        const double peak = 900.0 * std::exp(-std::pow((e - 290.0) / 1.5, 2));
        d.energies.push_back(e);
        // A sine instead of random numbers: it looks irregular but repeats exactly. The envelope
        // leaves it out, so the residuals are this term alone.
        const double noise = 15.0 * std::sin(j * 12.9898);
        d.counts.push_back(float(100 + peak + noise));
        d.uncertainties.push_back(float(std::sqrt(100 + peak)));
    }
    d.energyStart = 280;
    d.energyEnd = 300;
    d.intensityStart = 0;
    d.intensityEnd = 1100;
    d.firstShown = d.firstMarker = 0;
    d.lastShown = d.lastMarker = n - 1;
    if (withModel) {
        PlotCurve background{0, n - 1, std::vector<float>(std::size_t(n), 100.0f), 1, true, true};
        PlotCurve peak{0, n - 1, {}, 2, true, true};
        for (int j = 0; j < n; ++j) peak.values.push_back(float(900.0 * std::exp(-std::pow((d.energies[std::size_t(j)] - 290.0) / 1.5, 2))));
        for (int j = 0; j < n; ++j) d.envelope.push_back(background.values[std::size_t(j)] + peak.values[std::size_t(j)]);
        background.windowNumber = 1;
        background.label = "bg";
        background.kind = "Background|Shirley";
        peak.windowNumber = 2;
        peak.label = "C 1s";
        peak.kind = "Peak|Gauss";
        // The list takes copies, so window numbers, labels and kinds have to be set before this
        // line.
        d.others = {background, peak};
        d.anyComponentFilled = true;
        d.allComponents = true;
    }
    return d;
}

}  // namespace kiv::test
