/*
 * Turns peak areas into atomic percentages with uncertainties. Quantify first makes one row for
 * each peak, in input order, and either corrects its area or records why it is skipped. It then
 * gathers the elements with their distinct levels, weights the peaks and normalises. The
 * covariance and share lambdas read the rows, weights and total by reference, so these must be
 * complete before share is called. One index i means the same peak in the input, the rows, the
 * weights and the covariance matrix.
 */
#include "quant/Composition.h"

#include <cmath>
#include <map>
#include <numbers>
#include <set>

namespace kiv {

namespace {

double AsymmetryFactor(double beta, double angleDegrees) {
    const double s = std::sin(angleDegrees * std::numbers::pi / 180.0);
    return 1.0 + 0.5 * beta * (1.5 * s * s - 1.0);
}

// The deviation from 1 is proportional to beta, so testing with 2, the largest value a user's
// table may hold, settles it for smaller ones. At 54.7356 degrees sin^2 is 2/3 and the factor is
// 1; at 90 degrees it would be 1.5.
bool AtMagicAngle(double angleDegrees) {
    return std::fabs(AsymmetryFactor(2.0, angleDegrees) - 1.0) < 1e-6;
}

}  // namespace

const char* SkipText(QuantSkip why) {
    switch (why) {
        case QuantSkip::UnknownLevel: return "unknown level";
        case QuantSkip::NoSensitivity: return "no RSF";
        case QuantSkip::NoArea: return "no area";
        case QuantSkip::NoKineticEnergy: return "no kinetic energy";
        default: return "";
    }
}

QuantResult Quantify(const std::vector<QuantPeak>& peaks, const SensitivityTable& table,
                     const QuantOptions& options, const std::vector<double>& areaCovariance) {
    QuantResult result;
    const std::size_t n = peaks.size();
    const bool corrected = options.TransmissionExponent != 0.0 || options.PathExponent != 0.0;
    std::set<std::string> withoutBeta;

    // Peak rows: sensitivity and corrections.
    for (const QuantPeak& p : peaks) {
        QuantRow row;
        row.Component = p.Component;
        row.Assignment = p.Assignment;
        row.Label = p.Label;
        row.Region = p.Region;
        row.Energy = p.Energy;
        row.Area = p.Area;
        row.AreaUncertainty = p.AreaUncertainty;
        row.Level = ParseCoreLevel(p.Assignment);
        std::optional<Sensitivity> s;
        if (!row.Level) {
            row.Skip = QuantSkip::UnknownLevel;
        } else {
            // The canonical text replaces the given one, so "fe2p3/2" and "Fe 2p3/2" count as one
            // level when the levels are collected below.
            row.Assignment = row.Level->Text();
            s = table.Find(*row.Level);
            if (!s) row.Skip = QuantSkip::NoSensitivity;
        }
        // The negated comparison also rejects a NaN area. Each test runs only while Skip is None,
        // so the first reason found is the one kept.
        if (row.Skip == QuantSkip::None && !(p.Area > 0.0 && std::isfinite(p.Area))) row.Skip = QuantSkip::NoArea;
        if (row.Skip == QuantSkip::None && corrected && !(p.KineticEnergy > 0.0)) row.Skip = QuantSkip::NoKineticEnergy;
        if (row.Skip == QuantSkip::None) {
            row.Rsf = s->Rsf;
            double factor = 1.0;
            // Both corrections are powers of the same energy, so their exponents add: with 0 and
            // 0.6 a peak at 1000 eV gets 1000^0.6, about 63.1.
            if (corrected)
                factor *= std::pow(p.KineticEnergy, options.TransmissionExponent + options.PathExponent);
            // A level without beta keeps an angular factor of 1, which is exact at the magic
            // angle; only another angle calls for a note.
            if (s->Beta)
                factor *= AsymmetryFactor(*s->Beta, options.AngleDegrees);
            else if (!AtMagicAngle(options.AngleDegrees))
                withoutBeta.insert(row.Assignment);
            row.Correction = factor;
            row.CorrectedArea = p.Area / (row.Rsf * factor);
        } else if (s) {
            // The sensitivity was found but the area or the energy failed; it is kept so that the
            // output tables can still show it.
            row.Rsf = s->Rsf;
        }
        result.Peaks.push_back(row);
    }

    // Elements in the order of their first peak; the levels of each.
    std::vector<std::string> order;
    std::map<std::string, std::set<std::string>> levels;
    for (const QuantRow& r : result.Peaks) {
        if (r.Skip != QuantSkip::None) continue;
        const std::string& e = r.Level->Element;
        if (!levels.count(e)) order.push_back(e);
        levels[e].insert(r.Assignment);
    }
    if (order.empty()) {
        bool assigned = false;
        for (const QuantRow& r : result.Peaks) assigned = assigned || r.Skip != QuantSkip::UnknownLevel;
        result.Problem = peaks.empty() ? "No peak is assigned to a core level"
                         : assigned    ? "No assigned peak has both a sensitivity factor and an area"
                                       : "No peak is assigned to a known core level";
        return result;
    }

    // Weights: amount of element = sum of its peaks' a_i / number of its levels.
    std::vector<double> weight(n, 0.0);
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const QuantRow& r = result.Peaks[i];
        if (r.Skip != QuantSkip::None) continue;
        // With corrected areas of 60 for Fe 2p3/2, 40 for Fe 2p1/2 and 100 for O 1s, Fe has two
        // levels and counts 30 + 20 = 50; the total is 150 and O gets 66.67 at.%.
        weight[i] = 1.0 / static_cast<double>(levels[r.Level->Element].size());
        total += weight[i] * r.CorrectedArea;
    }

    // Covariance of the corrected areas.
    auto covariance = [&](std::size_t i, std::size_t j) {
        const QuantRow& a = result.Peaks[i];
        const QuantRow& b = result.Peaks[j];
        if (a.Skip != QuantSkip::None || b.Skip != QuantSkip::None) return 0.0;
        double c;
        // A matrix that is not n x n, the empty default included, is ignored, and the areas then
        // count as independent.
        if (areaCovariance.size() == n * n)
            c = areaCovariance[i * n + j];
        else
            c = i == j ? a.AreaUncertainty * a.AreaUncertainty : 0.0;
        // Sensitivities and corrections are treated as exact numbers, so they only scale the
        // covariance of the measured areas.
        return c / (a.Rsf * a.Correction * b.Rsf * b.Correction);
    };
    // The share 100 * sum_{i in set} w_i a_i / total and its uncertainty.
    auto share = [&](const std::vector<bool>& in, double& value, double& uncertainty) {
        double part = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            if (in[i]) part += weight[i] * result.Peaks[i].CorrectedArea;
        std::vector<double> gradient(n, 0.0);
        // Derivative of the share by each corrected area. A peak outside the set still
        // contributes, because it changes the total; a skipped peak has weight 0 and therefore
        // gradient 0.
        for (std::size_t i = 0; i < n; ++i)
            gradient[i] = 100.0 * weight[i] * ((in[i] ? 1.0 : 0.0) / total - part / (total * total));
        double variance = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                if (gradient[i] != 0.0 && gradient[j] != 0.0) variance += gradient[i] * gradient[j] * covariance(i, j);
        value = 100.0 * part / total;
        // Rounding may leave a tiny negative variance where the true one is 0, as for a single
        // element at 100 at.%; the clamp keeps sqrt from returning NaN.
        uncertainty = std::sqrt(std::max(0.0, variance));
    };

    for (std::size_t i = 0; i < n; ++i) {
        if (result.Peaks[i].Skip != QuantSkip::None) continue;
        std::vector<bool> in(n, false);
        in[i] = true;
        share(in, result.Peaks[i].AtomicPercent, result.Peaks[i].AtomicPercentUncertainty);
    }
    for (const std::string& e : order) {
        QuantRow row;
        row.Assignment = e;
        row.IsElement = true;
        std::vector<bool> in(n, false);
        double areaVariance = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            const QuantRow& r = result.Peaks[i];
            if (r.Skip != QuantSkip::None || r.Level->Element != e) continue;
            in[i] = true;
            row.Area += r.Area;
            // Area is the plain sum of the measured areas, while CorrectedArea carries the weights
            // and so is the mean over the element's levels.
            row.CorrectedArea += weight[i] * r.CorrectedArea;
        }
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                if (in[i] && in[j])
                    areaVariance += areaCovariance.size() == n * n ? areaCovariance[i * n + j]
                                    : i == j ? result.Peaks[i].AreaUncertainty * result.Peaks[i].AreaUncertainty
                                             : 0.0;
        row.AreaUncertainty = std::sqrt(std::max(0.0, areaVariance));
        share(in, row.AtomicPercent, row.AtomicPercentUncertainty);
        result.Elements.push_back(row);
        if (levels[e].size() > 1) {
            std::string list;
            for (const std::string& l : levels[e]) list += (list.empty() ? "" : ", ") + l;
            result.Notes.push_back(e + " is the mean of its levels " + list);
        }
    }
    for (const std::string& l : withoutBeta)
        result.Notes.push_back("No asymmetry parameter for " + l + ": its angular correction is left out");
    return result;
}

}  // namespace kiv
