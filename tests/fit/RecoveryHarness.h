#pragma once
// One recovery case: a synthetic spectrum with known truth, modelled with
// the program's own kinds from their own estimates (background from the
// data beside its markers, peaks searched between the window edges), then
// fitted. Reports the chi-square of the fit and of the true parameters under
// the same model, and per peak the fitted values with their uncertainties.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "FitTestSupport.h"
#include "fit/FitDriver.h"
#include "settings/EvaluationSettings.h"

namespace kiv::test {

// Quantities compared per peak.
enum RecoveredQuantity { kPosition = 0, kWidth = 1, kLorentzWidth = 2, kIntensity = 3, kQuantities = 4 };
inline const char* const kQuantityNames[kQuantities] = {"position", "width", "Lorentz width",
                                                         "intensity"};

struct RecoveredPeak {
    double Truth[kQuantities] = {};
    double Start[kQuantities] = {};  // the program's own estimate
    double Fit[kQuantities] = {};
    double Sigma[kQuantities] = {};
    double Low[kQuantities] = {}, High[kQuantities] = {};  // limits
    bool Has[kQuantities] = {};
};

struct RecoveryOutcome {
    std::uint64_t Seed = 0;
    SyntheticShape Shape = SyntheticShape::Gauss;
    SyntheticBackground Background = SyntheticBackground::Linear;
    bool Built = false;
    double StartChiSquare = 0, TruthChiSquare = 0, FitChiSquare = 0;
    FitResult Fit;
    double Seconds = 0;
    std::vector<RecoveredPeak> Peaks;
    std::vector<std::string> Log;
};

namespace recovery {

// Sets every parameter of the component (in record order) and keeps the
// envelope right; noClamp lets a value stand outside the limits.
inline void SetValues(Component1Dim& c, const std::vector<double>& values, bool noClamp) {
    RemoveFromEnvelope(c);
    for (int i = 0; i < c.Count() && i < static_cast<int>(values.size()); ++i)
        c[i].SetValue(values[i], noClamp);
    c.SetModified(true);
    AddToEnvelope(c);
}

inline std::vector<double> Values(const Component1Dim& c) {
    std::vector<double> v;
    for (int i = 0; i < c.Count(); ++i) v.push_back(c[i].EffectiveValue());
    return v;
}

}  // namespace recovery

inline RecoveryOutcome RunRecovery(std::uint64_t seed, SyntheticShape shape,
                                   SyntheticBackground background, int channels, int peakCount) {
    RecoveryOutcome out;
    out.Seed = seed;
    out.Shape = shape;
    out.Background = background;
    SyntheticSpectrum truth = RandomSpectrum(seed, shape, background, channels, peakCount);

    ResetSettings();
    FitUi ui;
    auto spectrum = MakeSpectrum(truth);
    if (!spectrum) return out;
    const int n = channels;
    const int m1 = n / 10, m2 = n - 1 - n / 10;

    // Background first, from the data beside its markers.
    Component1Dim* bg = nullptr;
    std::vector<double> bgTruth;
    if (background == SyntheticBackground::Linear) {
        bg = AddComponent(*spectrum, BackgroundKinds(), "Polynom", m1, m2, ui);
        if (!bg || bg->Count() != 3) return out;
        double origin = (*bg)[0].EffectiveValue();
        bgTruth = {origin, truth.BaseLevel + truth.Slope * (origin - truth.SlopeOrigin), truth.Slope};
    } else {
        bg = AddComponent(*spectrum, BackgroundKinds(), "Shirley", m1, m2, ui, 0x7);
        if (!bg || bg->Count() != 3) return out;
        // Iterated to convergence, not fitted.
        (*bg)[2].Flags |= FixedValue;
        recovery::SetValues(*bg, {(*bg)[0].Value, (*bg)[1].Value, 10.0}, false);
        bgTruth = {truth.Difference, truth.BaseLevel, 10.0};
    }

    // Peaks, each searched over the whole window.
    const std::string subtype = shape == SyntheticShape::Gauss ? "Gauss" : "Voigt-4";
    std::vector<Component1Dim*> peaks;
    for (int i = 0; i < peakCount; ++i) {
        Component1Dim* p = AddComponent(*spectrum, PeakKinds(), subtype, 0, n - 1, ui);
        if (!p) return out;
        peaks.push_back(p);
    }

    // Pair estimated peaks with true ones, closest first.
    std::vector<int> truthOf(peakCount, -1);
    {
        struct Pair {
            double distance;
            int model, truth;
        };
        std::vector<Pair> pairs;
        for (int i = 0; i < peakCount; ++i)
            for (int j = 0; j < peakCount; ++j)
                pairs.push_back({std::fabs((*peaks[i])[0].EffectiveValue() - truth.Peaks[j].Energy), i, j});
        std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.distance < b.distance; });
        std::vector<bool> usedTruth(peakCount, false);
        for (const Pair& p : pairs)
            if (truthOf[p.model] < 0 && !usedTruth[p.truth]) {
                truthOf[p.model] = p.truth;
                usedTruth[p.truth] = true;
            }
    }
    auto peakTruth = [&](int i) {
        const SyntheticPeak& t = truth.Peaks[truthOf[i]];
        if (shape == SyntheticShape::Gauss) return std::vector<double>{t.Energy, t.Intensity, t.Width};
        // The Voigt kinds take their intensity as the area: the synthetic
        // profile I V(x, y) integrates to I sqrt(pi) w / (2 sqrt(ln 2)).
        const double area = t.Intensity * std::sqrt(std::numbers::pi) * t.Width / (2.0 * std::sqrt(std::log(2.0)));
        return std::vector<double>{t.Energy, area, t.LorentzWidth, t.Width};
    };

    ComponentBase& root = *spectrum->CurrentComponents()[0];
    std::vector<std::vector<double>> estimates;
    estimates.push_back(recovery::Values(*bg));
    for (Component1Dim* p : peaks) estimates.push_back(recovery::Values(*p));
    out.StartChiSquare = root.ComputeChiSquare();

    // The true parameters under the same model.
    recovery::SetValues(*bg, bgTruth, true);
    for (int i = 0; i < peakCount; ++i) recovery::SetValues(*peaks[i], peakTruth(i), true);
    out.TruthChiSquare = root.ComputeChiSquare();

    // Back to the estimates, and fit.
    recovery::SetValues(*bg, estimates[0], false);
    for (int i = 0; i < peakCount; ++i) recovery::SetValues(*peaks[i], estimates[i + 1], false);
    auto start = std::chrono::steady_clock::now();
    out.Fit = RunFit(*spectrum, ui);
    out.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.FitChiSquare = out.Fit.ChiSquare;
    out.Log = ui.log;

    for (int i = 0; i < peakCount; ++i) {
        RecoveredPeak r;
        const Component1Dim& p = *peaks[i];
        std::vector<double> t = peakTruth(i);
        auto put = [&](RecoveredQuantity q, int index) {
            r.Truth[q] = t[index];
            r.Start[q] = estimates[i + 1][index];
            r.Fit[q] = p[index].EffectiveValue();
            r.Sigma[q] = p[index].Step;
            r.Low[q] = p[index].LowLimit;
            r.High[q] = p[index].HighLimit;
            r.Has[q] = true;
        };
        put(kPosition, 0);
        put(kIntensity, 1);
        if (shape == SyntheticShape::Gauss) {
            put(kWidth, 2);
        } else {
            put(kLorentzWidth, 2);
            put(kWidth, 3);
        }
        out.Peaks.push_back(r);
    }
    out.Built = true;
    return out;
}

// The case mix used by the test and the benchmark: the four combinations of
// shape and background in turn, one to three peaks.
inline RecoveryOutcome RunRecoveryCase(int index, int channels) {
    SyntheticShape shape = (index % 2) ? SyntheticShape::Voigt : SyntheticShape::Gauss;
    SyntheticBackground background = ((index / 2) % 2) ? SyntheticBackground::Shirley
                                                       : SyntheticBackground::Linear;
    int peaks = 1 + (index / 4) % 3;
    return RunRecovery(1000 + static_cast<std::uint64_t>(index), shape, background, channels, peaks);
}

}  // namespace kiv::test
