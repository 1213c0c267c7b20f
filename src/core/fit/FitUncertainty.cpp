#include "fit/FitUncertainty.h"

#include <cmath>
#include <cstdio>

#include "components/FitCovariance.h"
#include "components/kinds/Peak.h"
#include "fit/LeastSquares.h"

namespace kiv {

double PeakAreaUncertainty(Peak& peak) {
    const ComponentBase* root = peak.RootComponent();
    if (!root || !root->LastFitCovariance) return -1.0;
    const FitCovariance& covariance = *root->LastFitCovariance;
    std::vector<int> variables;
    std::vector<double> gradient;
    // The area of the values as they stand; a parameter is moved, the
    // values computed again, and everything put back as it was.
    auto area = [&]() {
        peak.SetModified(true);
        peak.Compute();
        return peak.PeakArea();
    };
    for (int i = 0; i < peak.Count(); ++i) {
        const int k = covariance.Find(peak.WindowNumber, i);
        if (k < 0) continue;
        Parameter& p = peak[i];
        if (p.IsLinked()) continue;  // its variable is an operand, not the value
        const double v = p.Value;
        const double h = 1e-6 * std::max(std::fabs(v), 1e-3);
        p.Value = v + h;
        const double up = area();
        p.Value = v - h;
        const double down = area();
        p.Value = v;
        variables.push_back(k);
        gradient.push_back((up - down) / (2.0 * h));
    }
    area();
    if (variables.empty()) return -1.0;
    double variance = 0.0;
    for (std::size_t a = 0; a < variables.size(); ++a)
        for (std::size_t b = 0; b < variables.size(); ++b)
            variance += gradient[a] * gradient[b] * covariance.At(variables[a], variables[b]);
    return std::sqrt(std::max(variance, 0.0));
}

double IndependentAreaUncertainty(Peak& peak) {
    const std::vector<float> values = peak.Values;
    const int valueFirst = peak.ValueFirst, first = peak.FirstChannel, last = peak.LastChannel;
    double variance = 0.0;
    for (int k = 0; k < peak.Count(); ++k) {
        Parameter& p = peak[k];
        if (p.IsFixed() || p.IsLinked()) continue;
        const double sigma = std::fabs(static_cast<double>(p.Step));
        if (!(sigma > 0)) continue;
        const double value = p.Value, h = 0.1 * sigma;
        auto areaAt = [&](double x) {
            p.Value = x;
            peak.Compute();
            return peak.PeakArea();
        };
        const double slope = (areaAt(value + h) - areaAt(value - h)) / (2 * h);
        p.Value = value;
        variance += slope * slope * sigma * sigma;
    }
    // Back to the values the envelope holds.
    peak.Compute();
    peak.Values = values;
    peak.ValueFirst = valueFirst;
    peak.FirstChannel = first;
    peak.LastChannel = last;
    return std::sqrt(variance);
}

double AreaUncertainty(Peak& peak) {
    const double propagated = PeakAreaUncertainty(peak);
    return propagated >= 0 ? propagated : IndependentAreaUncertainty(peak);
}

std::vector<std::string> CorrelationLines(const FitCovariance& covariance) {
    const int n = covariance.Size();
    std::vector<std::string> lines;
    lines.push_back("Correlation matrix of the fitted parameters:");
    char text[64];
    for (int i = 0; i < n; ++i) {
        std::snprintf(text, sizeof text, "%3d ", i + 1);
        lines.push_back(text + covariance.Variables[static_cast<std::size_t>(i)].Label);
    }
    const std::vector<double> r = CorrelationFromCovariance(covariance.Matrix, n);
    std::string header = "    ";
    for (int k = 0; k < n; ++k) {
        std::snprintf(text, sizeof text, " %6d", k + 1);
        header += text;
    }
    lines.push_back(header);
    for (int i = 0; i < n; ++i) {
        std::snprintf(text, sizeof text, "%3d ", i + 1);
        std::string row = text;
        for (int k = 0; k < n; ++k) {
            std::snprintf(text, sizeof text, " %6.3f", r[static_cast<std::size_t>(i * n + k)]);
            row += text;
        }
        lines.push_back(row);
    }
    return lines;
}

}  // namespace kiv
