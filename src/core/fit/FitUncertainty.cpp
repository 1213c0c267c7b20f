/*
 * Works out how uncertain a parameter or a derived quantity is after the last fit, from the
 * FitOutcome kept on the dataset's root. A quantity is reduced to its gradient in the component's
 * effective values, AddDirection carries that gradient through links onto the fitted variables,
 * and CovariancePropagated combines the result with the covariance. Where that gives no answer,
 * marked by -1, the callers fall back on the variables' own uncertainties. The correlation table
 * is printed from the same outcome.
 */
#include "fit/FitUncertainty.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "components/FitOutcome.h"
#include "components/ComponentBase.h"
#include "components/kinds/Peak.h"
#include "fit/LeastSquares.h"

namespace kiv {

namespace {

const FitOutcome* LastFitOf(const ComponentBase& component) {
    // Each component of a dataset reaches the same outcome through its root, which keeps ownership
    // of it.
    const ComponentBase* root = component.IsRoot() ? &component : component.RootComponent();
    return root ? root->LastFit.get() : nullptr;
}

// How the fitted variables move one parameter's effective value, added to
// `direction` (one entry per variable) times `weight`: its own variable when
// it is free, else through its link, to its master's variable and to its own
// operand.
void AddDirection(const FitOutcome& covariance, const ComponentBase& owner, int index, double weight,
                  std::vector<double>& direction) {
    const Parameter& p = owner[index];
    const int own = covariance.Find(owner.WindowNumber, index);
    if (!p.IsLinked()) {
        // Added, not assigned: several parameters may move with one variable, and their effects
        // must combine with their signs before anything is squared.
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
            // The master's magnitude is what multiplies, so its sign enters the slope: master -4
            // with operand 0.5 gives byMaster -0.5 and byOperand 4.
            byMaster = (master < 0 ? -1.0 : 1.0) * p.Value;
            byOperand = std::fabs(master);
            break;
        default: break;
    }
    // One link is followed, no further: the master's part counts only if the master is itself a
    // fitted variable of a component.
    if (const auto* masterOwner = dynamic_cast<const ComponentBase*>(p.Master); masterOwner && byMaster != 0.0)
        if (const int k = covariance.Find(masterOwner->WindowNumber, p.MasterIndex); k >= 0)
            direction[static_cast<std::size_t>(k)] += weight * byMaster;
    if (own >= 0 && byOperand != 0.0) direction[static_cast<std::size_t>(own)] += weight * byOperand;
}

}  // namespace

double CovariancePropagated(const ComponentBase& component, std::span<const double> gradient) {
    const FitOutcome* fit = LastFitOf(component);
    if (!fit || !fit->HasCovariance()) return -1.0;
    const FitOutcome& covariance = *fit;
    std::vector<double> direction(static_cast<std::size_t>(covariance.Size()), 0.0);
    // Entries missing from a short gradient count as zero.
    for (int i = 0; i < component.Count() && i < static_cast<int>(gradient.size()); ++i)
        if (gradient[static_cast<std::size_t>(i)] != 0.0)
            AddDirection(covariance, component, i, gradient[static_cast<std::size_t>(i)], direction);
    bool any = false;
    double variance = 0.0;
    for (int a = 0; a < covariance.Size(); ++a) {
        const double da = direction[static_cast<std::size_t>(a)];
        if (da == 0.0) continue;
        any = true;
        // Sums d^T C d with the cross terms: d = (1, 1), variances 4 and 9 and covariance -3 give
        // 4 + 9 - 6 = 7, so about 2.65.
        for (int b = 0; b < covariance.Size(); ++b) variance += da * direction[static_cast<std::size_t>(b)] * covariance.At(a, b);
    }
    // Rounding can leave a tiny negative variance, hence the clamp. A result of 0 is an answer; -1
    // says that no fitted variable was involved and lets callers fall back.
    return any ? std::sqrt(std::max(variance, 0.0)) : -1.0;
}

namespace {

// The fit's own uncertainty of parameter `index` of `owner`, following a
// link to its master; -1 when the fit did not vary it.
double VariableUncertainty(const FitOutcome& fit, const ComponentBase& owner, int index) {
    // A linked parameter skips this even if its operand was fitted, and is judged by its master
    // below.
    if (const int own = fit.Find(owner.WindowNumber, index); own >= 0 && !owner[index].IsLinked())
        return fit.Variables[static_cast<std::size_t>(own)].Uncertainty;
    const Parameter& p = owner[index];
    const auto* master = dynamic_cast<const ComponentBase*>(p.Master);
    if (!master) return -1.0;
    const int k = fit.Find(master->WindowNumber, p.MasterIndex);
    if (k < 0) return -1.0;
    // An operand of 0.5 halves the master's uncertainty; replacing or adding passes it on
    // unchanged.
    const double scale = (p.LinkMode & 0x0F) == LinkMultiply ? std::fabs(p.Value) : 1.0;
    return scale * fit.Variables[static_cast<std::size_t>(k)].Uncertainty;
}

}  // namespace

const FitOutcome* LastFitOutcome(const ComponentBase& component) { return LastFitOf(component); }

double ParameterUncertainty(const ComponentBase& component, int index) {
    if (index < 0 || index >= component.Count()) return 0.0;
    const FitOutcome* fit = LastFitOf(component);
    if (!fit) return 0.0;
    std::vector<double> gradient(static_cast<std::size_t>(component.Count()), 0.0);
    // A slope of 1 in this value alone makes the propagated result its own uncertainty.
    gradient[static_cast<std::size_t>(index)] = 1.0;
    if (const double propagated = CovariancePropagated(component, gradient); propagated >= 0) return propagated;
    return std::max(VariableUncertainty(*fit, component, index), 0.0);
}

double QuantityUncertainty(Peak& peak, const std::function<double()>& quantity) {
    const FitOutcome* fit = LastFitOf(peak);
    if (!fit) return 0.0;
    // The quantity's slope in each effective value: the value is moved and
    // put back. A linked value is read as a plain one for the moment.
    std::vector<double> gradient(static_cast<std::size_t>(peak.Count()), 0.0);
    double independent = 0.0;
    for (int i = 0; i < peak.Count(); ++i) {
        Parameter& p = peak[i];
        // A value no fitted variable moves adds nothing.
        const double sigma = VariableUncertainty(*fit, peak, i);
        // A linked value without a sigma still goes on when there is a covariance: its own operand
        // may have been fitted, which AddDirection sees and VariableUncertainty does not.
        if (sigma < 0.0 && (!p.IsLinked() || !fit->HasCovariance())) continue;
        // The effective value must be read before the link is cut, as it depends on the master.
        const double stored = p.Value, v = p.EffectiveValue();
        ParameterSet* master = p.Master;
        p.Master = nullptr;
        // A step scaled to the value, small against any uncertainty worth
        // showing and well above rounding.
        const double h = 1e-6 * std::max(std::fabs(v), sigma > 0.0 ? sigma : 1e-3);
        p.Value = v + h;
        // The quantity has to be worked out afresh from the peak's current values at each call; a
        // cached result would make the slope zero.
        const double up = quantity();
        p.Value = v - h;
        const double down = quantity();
        p.Value = stored;
        p.Master = master;
        // Central difference: the error of first order in h cancels.
        const double slope = (up - down) / (2.0 * h);
        gradient[static_cast<std::size_t>(i)] = slope;
        // Ignores correlations, so it serves only when the covariance gives no answer.
        if (sigma > 0.0) independent += slope * slope * sigma * sigma;
    }
    if (fit->HasCovariance())
        if (const double propagated = CovariancePropagated(peak, gradient); propagated >= 0) return propagated;
    return std::sqrt(independent);
}

double AreaUncertainty(Peak& peak) {
    return QuantityUncertainty(peak, [&peak] { return peak.PeakArea(); });
}

std::vector<std::string> CorrelationLines(const FitOutcome& covariance) {
    const int n = covariance.Size();
    std::vector<std::string> lines;
    lines.push_back("Correlation matrix of the fitted parameters:");
    char text[64];
    for (int i = 0; i < n; ++i) {
        // Numbered from 1, matching the table's rows and columns; labels bypass the fixed buffer,
        // so their length does not matter.
        std::snprintf(text, sizeof text, "%3d ", i + 1);
        lines.push_back(text + covariance.Variables[static_cast<std::size_t>(i)].Label);
    }
    const std::vector<double> r = CorrelationFromCovariance(covariance.Matrix, n);
    // Four blanks match the row number's width, and each column below is seven characters wide,
    // enough for -1.000.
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
