#include "fit/FitUncertainty.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "components/FitCovariance.h"
#include "components/ComponentBase.h"
#include "components/kinds/Peak.h"
#include "fit/LeastSquares.h"

namespace kiv {

namespace {

// How the fitted variables move one parameter's effective value, added to
// `direction` (one entry per variable) times `weight`: its own variable when
// it is free, else through its link, to its master's variable and to its own
// operand.
void AddDirection(const FitCovariance& covariance, const ComponentBase& owner, int index, double weight,
                  std::vector<double>& direction) {
    const Parameter& p = owner[index];
    const int own = covariance.Find(owner.WindowNumber, index);
    if (!p.IsLinked()) {
        if (own >= 0) direction[static_cast<std::size_t>(own)] += weight;
        return;
    }
    // The link arithmetic of Parameter::EffectiveValue, differentiated.
    const Parameter* m = p.MasterParameter();
    const double master = m ? m->Value : 0.0;
    double byMaster = 0.0, byOperand = 0.0;
    switch (p.LinkMode & 0x0F) {
        case LinkReplace: byMaster = 1.0; break;
        case LinkAdd: byMaster = byOperand = 1.0; break;
        case LinkMultiply:
            byMaster = (master < 0 ? -1.0 : 1.0) * p.Value;
            byOperand = std::fabs(master);
            break;
        default: break;
    }
    if (const auto* masterOwner = dynamic_cast<const ComponentBase*>(p.Master); masterOwner && byMaster != 0.0)
        if (const int k = covariance.Find(masterOwner->WindowNumber, p.MasterIndex); k >= 0)
            direction[static_cast<std::size_t>(k)] += weight * byMaster;
    if (own >= 0 && byOperand != 0.0) direction[static_cast<std::size_t>(own)] += weight * byOperand;
}

}  // namespace

double CovariancePropagated(const ComponentBase& component, std::span<const double> gradient) {
    const ComponentBase* root = component.RootComponent();
    if (!root || !root->LastFitCovariance) return -1.0;
    const FitCovariance& covariance = *root->LastFitCovariance;
    std::vector<double> direction(static_cast<std::size_t>(covariance.Size()), 0.0);
    for (int i = 0; i < component.Count() && i < static_cast<int>(gradient.size()); ++i)
        if (gradient[static_cast<std::size_t>(i)] != 0.0)
            AddDirection(covariance, component, i, gradient[static_cast<std::size_t>(i)], direction);
    bool any = false;
    double variance = 0.0;
    for (int a = 0; a < covariance.Size(); ++a) {
        const double da = direction[static_cast<std::size_t>(a)];
        if (da == 0.0) continue;
        any = true;
        for (int b = 0; b < covariance.Size(); ++b) variance += da * direction[static_cast<std::size_t>(b)] * covariance.At(a, b);
    }
    return any ? std::sqrt(std::max(variance, 0.0)) : -1.0;
}

double PeakAreaUncertainty(Peak& peak) {
    const ComponentBase* root = peak.RootComponent();
    if (!root || !root->LastFitCovariance) return -1.0;
    // The area's slope in each effective value: the value is moved, the
    // peak computed again, and everything put back as it was. A linked
    // value is read as a plain one for the moment.
    auto area = [&]() {
        peak.SetModified(true);
        peak.Compute();
        return peak.PeakArea();
    };
    std::vector<double> gradient(static_cast<std::size_t>(peak.Count()), 0.0);
    const FitCovariance& covariance = *root->LastFitCovariance;
    for (int i = 0; i < peak.Count(); ++i) {
        Parameter& p = peak[i];
        // A value no fitted variable moves adds nothing: no need to compute.
        if (!p.IsLinked() && covariance.Find(peak.WindowNumber, i) < 0) continue;
        const double stored = p.Value, v = p.EffectiveValue();
        wxParameters* master = p.Master;
        p.Master = nullptr;
        const double h = 1e-6 * std::max(std::fabs(v), 1e-3);
        p.Value = v + h;
        const double up = area();
        p.Value = v - h;
        const double down = area();
        p.Value = stored;
        p.Master = master;
        gradient[static_cast<std::size_t>(i)] = (up - down) / (2.0 * h);
    }
    area();
    return CovariancePropagated(peak, gradient);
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
