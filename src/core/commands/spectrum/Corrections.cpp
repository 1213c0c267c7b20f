/*
 * Applies numerical corrections to the energies or counts of a spectrum and keeps its list of
 * excluded channels in order. The calibration, transmission and dead time corrections calculate
 * into a scratch vector, check each value, and copy it back only when all have passed, so a
 * refusal leaves the spectrum as it was. Smoothing makes its checks first and then overwrites the
 * counts as it goes. Each correction that is carried out ends by adding a comment with the values
 * used. ExcludeRange works on a range list alone and relies on that list being sorted.
 */
#include "commands/spectrum/Corrections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "format/FormatNumber.h"

namespace kiv {

namespace {

CorrectionResult Refused(const std::string& problem) {
    return {CorrectionStatus::Refused, problem};
}

CorrectionResult Skipped() { return {CorrectionStatus::Skipped, {}}; }

}  // namespace

CorrectionResult CalibrateEnergyScale(Spectrum1Dim& s, double a, double b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return Refused("Energy scale values must be finite");
    if (!(b > 0)) return Refused("Energy scale slope must be positive");
    // A negative point count would turn into a huge size in the unsigned conversion, hence the
    // lower limit of zero.
    std::vector<float> energies(static_cast<std::size_t>(std::max(s.PointCount, 0)));
    if (s.PointCount > 0) {
        const double eMin = s.EnergyTable[0];
        for (int i = 0; i < s.PointCount; ++i) {
            // With a first energy of 100, slope 2 and shift 1, the channel at 101 becomes 100 + 1
            // * 2 + 1 = 103, and the first channel becomes 101. The sum is made in double; the
            // check below looks at the float, which can overflow where the double did not.
            energies[i] = static_cast<float>(eMin + (s.EnergyTable[i] - eMin) * b + a);
            if (!std::isfinite(energies[i])) return Refused("Energy scale out of range");
        }
    }
    std::copy(energies.begin(), energies.end(), s.EnergyTable.begin());
    s.Comments.push_back("E-scale adjusted as E(i)'= EMin + " + FormatNumber(a, 6, 8, false) +
                         " + (E(i)-EMin)*" + FormatNumber(b, -1, 8, false) + ")");
    return {};
}

CorrectionResult CorrectTransmission(Spectrum1Dim& s, double x) {
    // This comes before the test for finite values, so minus infinity counts as skipped, while NaN
    // fails the comparison and is refused by the next line.
    if (x <= -10) return Skipped();
    if (!std::isfinite(x)) return Refused("Transmission exponent must be a finite number");
    // Written as a negation so that a NaN energy is refused too. The logarithm below needs a
    // positive argument.
    for (int i = 0; i < s.PointCount; ++i)
        if (!(s.EnergyTable[i] > 0)) return Refused("Transmission correction needs positive energies");
    std::vector<double> power(static_cast<std::size_t>(std::max(s.PointCount, 0)));
    double s1 = 0, s2 = 0;
    for (int i = 0; i < s.PointCount; ++i) {
        power[i] = std::exp(x * std::log(static_cast<double>(s.EnergyTable[i])));
        s1 += s.GetResidual(i);
        s2 += s.GetResidual(i) * power[i];
    }
    // The factor keeps the sum of the residuals: residuals 10 and 10 with powers 1 and 4 give f =
    // 20 / 50 = 0.4, and the corrected residuals 4 and 16 again add up to 20.
    const double f = s2 != 0 ? s1 / s2 : s1;
    std::vector<float> counts(power.size());
    for (int i = 0; i < s.PointCount; ++i) {
        counts[i] = static_cast<float>(s.GetCount(i) * power[i] * f);
        if (!std::isfinite(counts[i])) return Refused("Transmission correction out of range");
    }
    for (int i = 0; i < s.PointCount; ++i) s.SetCount(i, counts[i]);
    s.Comments.push_back("Transmission corrected with " + FormatNumber(f, 6, 8, false) + "*E(i)^(" +
                         FormatNumber(x, 4, 6, false) + ")");
    return {};
}

CorrectionResult CorrectDeadTime(Spectrum1Dim& s, double tau, bool exponential) {
    // The negated comparison also skips a NaN dead time.
    if (!(tau > 0)) return Skipped();
    if (s.Regions.empty() || s.CurrentRegion < 0 || s.CurrentRegion >= static_cast<int>(s.Regions.size()))
        return Refused("Deadtime correction needs dwell time and cycles");
    const Region& r = s.Regions[static_cast<std::size_t>(s.CurrentRegion)];
    if (!(r.DwellTime > 0) || r.CycleCount <= 0)
        return Refused("Deadtime correction needs dwell time and cycles");
    // Dead time in seconds divided by the whole counting time of a channel, so that count * k is
    // the dead fraction. With tau 10, a dwell time of 0.5 and 2 cycles, k is 1e-5.
    const double k = tau * 1e-6 / (static_cast<double>(r.DwellTime) * r.CycleCount);

    std::vector<float> counts(static_cast<std::size_t>(std::max(s.PointCount, 0)));
    for (int i = 0; i < s.PointCount; ++i) {
        const double c = s.GetCount(i);
        double y;
        if (!exponential) {
            // Despite its name, this is the live fraction: 10000 counts with k = 1e-5 leave 0.9,
            // and the corrected count is about 11111.
            const double lost = 1.0 - c * k;
            // A rate at or beyond the dead-time limit has no true rate.
            if (!(lost > 0)) return Refused("Deadtime too long for the measured count rates");
            y = c / lost;
        } else {
            y = c;
            double previous = c;
            // Solves y = c * exp(k * y) by repeated insertion, starting from the measured count,
            // for at most ten steps or until the change falls below MinCountStep. For c = 10000
            // and k = 1e-5 the values run 11051.7, 11168.6, 11181.6 and so on. A value that grows
            // to infinity is refused below.
            for (int n = 0; n < 10; ++n) {
                y = c * std::exp(k * y);
                if (std::fabs(y - previous) < s.MinCountStep) break;
                previous = y;
            }
        }
        const float v = static_cast<float>(y);
        if (!std::isfinite(v)) return Refused("Deadtime too long for the measured count rates");
        counts[i] = v;
    }
    for (int i = 0; i < s.PointCount; ++i) s.SetCount(i, counts[i]);
    s.Comments.push_back(std::string(exponential ? "Exponential deadtime correction with "
                                                 : "Linear deadtime correction with ") +
                         FormatNumber(tau, -1, 8, false) + " usec");
    return {};
}

CorrectionResult SmoothQuadraticClassic(Spectrum1Dim& s, int n, int* usedPoints) {
    if (n < 5) return Skipped();
    // The weights are allocated by the window: no wider than the data.
    if (n > s.PointCount)
        return Refused("Smoothing window of " + std::to_string(n) + " points is wider than the spectrum");
    // An even window loses a point: 6 gives m = 2 and so 5 points.
    const int m = (n - 1) / 2;
    if (usedPoints) *usedPoints = 2 * m + 1;
    std::vector<double> w(static_cast<std::size_t>(m) + 1);
    // This is m * (m + 1), formed in double. For m = 2 it is 6, and the weights below become
    // 17/35, 12/35 and -3/35; with both sides counted they add up to 1, so a constant spectrum
    // keeps its level.
    const double mm = m + double(m) * m;
    for (int i = 0; i <= m; ++i)
        w[i] = (9.0 * mm - 15.0 * i * i - 3.0) / (2.0 * m + 1.0) / (4.0 * mm - 3.0);
    if (s.PointCount > 2 * m) {
        float* c = s.Counts();
        // The first and last m channels have no full window and keep their counts. The left
        // neighbours in the sum are already smoothed values, so smoothing from a copy would give
        // other results.
        for (int i = m; i <= s.PointCount - m - 1; ++i) {
            double sum = 0;
            for (int j = -m; j <= m; ++j) sum += c[i + j] * w[static_cast<std::size_t>(std::abs(j))];
            c[i] = static_cast<float>(sum);
        }
    }
    s.Comments.push_back("Classic " + FormatNumber(2 * m + 1, 0, 4, true) + " point quadratic smoothing");
    return {};
}

// Expects sorted ranges that do not touch and leaves them so. Both ends are inclusive channels.
void ExcludeRange(SpectrumBase::ExclusionList& ranges, int first, int last, int firstShown,
                  int lastShown) {
    if (first > last) std::swap(first, last);
    if (first == firstShown && last == lastShown) {
        ranges.clear();
        return;
    }
    auto touching = std::find_if(ranges.begin(), ranges.end(), [&](const ExcludedRange& r) {
        // The margin of one channel makes direct neighbours count as touching: an existing 10 to
        // 20 and a new 21 to 30 become 10 to 30.
        return r.Last >= first - 1 && r.First <= last + 1;
    });
    if (touching != ranges.end()) {
        touching->First = std::min(touching->First, first);
        touching->Last = std::max(touching->Last, last);
    } else {
        // The new range goes before the first one that starts behind it, or at the end, which
        // keeps the order.
        auto after = std::find_if(ranges.begin(), ranges.end(),
                                  [&](const ExcludedRange& r) { return r.First > last; });
        ranges.insert(after, ExcludedRange{first, last});
    }
    // Neighbours that now overlap or touch become one range.
    for (std::size_t i = 0; i + 1 < ranges.size();) {
        // A grown range can reach its successor: adding 6 to 9 to the ranges 1-5 and 10-15 first
        // gives 1-9, then 1-15. The index stays put after a merge, because the merged range may
        // touch the next one as well.
        if (ranges[i].Last + 1 >= ranges[i + 1].First) {
            ranges[i].First = std::min(ranges[i].First, ranges[i + 1].First);
            ranges[i].Last = std::max(ranges[i].Last, ranges[i + 1].Last);
            ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i) + 1);
        } else {
            ++i;
        }
    }
}

}  // namespace kiv
