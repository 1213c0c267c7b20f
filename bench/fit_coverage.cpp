// Coverage of the fit's uncertainties (Levenberg-Marquardt, or Powell with
// --method powell; either takes them from the covariance at its best point): seeded synthetic
// spectra of one Gauss or Voigt peak on a linear background, fitted from the
// program's own estimates. For every parameter kind, the share of the cases
// whose truth lies within one and within two reported uncertainties (about
// 68 % and 95 % when the uncertainties are right).
//
// Two switches take out the known sources of bias, to measure each: the
// uncertainties of the observed counts (Neyman weights, which pull a fit
// below the truth) replaced by those of the expected counts, and the count
// resolution at which the peaks' walks end (1 for integer counts; the tails
// beyond are not in the model but are in the data) made finer.
//
//   bench_fit_coverage [--cases N] [--channels N]     (default 250 per shape)
//                      [--weights observed|expected] [--resolution R]
//                      [--method lm|powell]
//                      [--dump FILE]   (one line per Voigt case: seed, status,
//                                       truth, fit and uncertainty of the
//                                       Lorentz and Gauss widths, whether a
//                                       value ended on a limit)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "../tests/fit/FitTestSupport.h"
#include "components/kinds/Peak.h"
#include "fit/FitDriver.h"
#include "fit/FitUncertainty.h"
#include "settings/EvaluationSettings.h"

namespace {

struct Tally {
    int cases = 0, one = 0, two = 0;
    void Add(double fit, double truth, double sigma) {
        if (!(sigma > 0) || !std::isfinite(fit)) return;
        ++cases;
        const double z = std::fabs(fit - truth) / sigma;
        one += z <= 1.0;
        two += z <= 2.0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    int cases = 250, channels = 400;
    double resolution = 0.0;
    bool expectedWeights = false;
    bool powell = false;
    std::string dumpPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--cases") cases = std::atoi(argv[i + 1]);
        else if (key == "--channels") channels = std::atoi(argv[i + 1]);
        else if (key == "--resolution") resolution = std::atof(argv[i + 1]);
        else if (key == "--weights") expectedWeights = std::string(argv[i + 1]) == "expected";
        else if (key == "--dump") dumpPath = argv[i + 1];
        else if (key == "--method") powell = std::string(argv[i + 1]) == "powell";
    }
    std::map<std::string, Tally> table;
    std::ofstream dump;
    if (!dumpPath.empty()) {
        dump.open(dumpPath);
        dump << "seed status wL wL_fit wL_sigma wG wG_fit wG_sigma at_limit\n";
    }
    int failed = 0;
    for (int shape = 0; shape < 2; ++shape) {
        const bool voigt = shape == 1;
        for (int seed = 1; seed <= cases; ++seed) {
            kiv::SyntheticRandom random(static_cast<std::uint64_t>(seed) * 7919u + static_cast<std::uint64_t>(shape));
            kiv::SyntheticSpectrum s;
            s.Seed = static_cast<std::uint64_t>(seed) * 31u + static_cast<std::uint64_t>(shape);
            s.Channels = channels;
            s.FirstEnergy = 280;
            s.EnergyStep = 0.05;
            s.BaseLevel = random.Uniform(20, 200);
            // A background that stays above half its level over the 20 eV:
            // a steeper slope took it below zero counts at one end, where the
            // counts are cut at 0 and a linear background cannot follow them
            // (those cases were most of the misses of the Lorentz width).
            s.Slope = std::clamp(random.Uniform(-5, 5), -s.BaseLevel / 20, s.BaseLevel / 20);
            s.SlopeOrigin = 290;
            kiv::SyntheticPeak p;
            p.Shape = voigt ? kiv::SyntheticShape::Voigt : kiv::SyntheticShape::Gauss;
            p.Energy = random.Uniform(288, 292);
            p.Intensity = random.Uniform(300, 5000);
            p.Width = random.Uniform(0.8, 2.0);
            if (voigt) p.LorentzWidth = random.Uniform(0.3, 1.0);
            s.Peaks.push_back(p);
            kiv::Synthesise(s);

            kiv::ResetSettings();
            kiv::Settings().MaxIterations = 200;
            if (powell) kiv::Settings().FitMethod = kiv::FitMethodPowell;
            auto spectrum = kiv::test::MakeSpectrum(s);
            if (resolution > 0) spectrum->MinCountStep = static_cast<float>(resolution);
            if (expectedWeights)
                for (int c = 0; c < channels; ++c)
                    spectrum->SetUncertainty(c, static_cast<float>(std::sqrt(s.Expected[c])));
            kiv::test::FitUi ui;
            const int n = channels;
            auto* bg = kiv::test::AddComponent(*spectrum, kiv::BackgroundKinds(), "Polynom", 0, n - 1, ui, 0x0c);
            const int centre = static_cast<int>((p.Energy - s.FirstEnergy) / s.EnergyStep);
            const int half = static_cast<int>(p.Width / s.EnergyStep);
            auto* peak = static_cast<kiv::Peak*>(kiv::test::AddComponent(
                *spectrum, kiv::PeakKinds(), voigt ? "Voigt-4" : "Gauss", centre - half, centre + half, ui));
            if (!bg || !peak) {
                ++failed;
                continue;
            }
            // Limits wide enough that none holds a value: the estimate's own
            // limits (a third to three times a width) would cut some truths off.
            for (int i = 1; i < peak->Count(); ++i) {
                (*peak)[i].LowLimit = i == 1 ? 0.0f : 0.01f;
                (*peak)[i].HighLimit = i == 1 ? 1e7f : 20.0f;
            }
            // The truth of every value, and of the area, on the kind's own terms.
            // The generator's Voigt is I V(x, y); the kind's intensity is its
            // area, sqrt(pi) Wg / (2 s) times I, or its height I V(0, y).
            double intensity = p.Intensity;
            if (voigt) {
                const double s2 = 0.832554611157698, y = s2 * p.LorentzWidth / p.Width;
                intensity *= (peak->Terms & kiv::PeakTermHeight) ? kiv::VoigtProfile(0.0, y)
                                                                 : std::sqrt(std::numbers::pi) * p.Width / (2.0 * s2);
            }
            std::vector<double> truth = {p.Energy, intensity, voigt ? p.LorentzWidth : p.Width};
            if (voigt) truth.push_back(p.Width);
            const std::vector<double> start = [&] {
                std::vector<double> v;
                for (int i = 0; i < peak->Count(); ++i) v.push_back((*peak)[i].Value);
                return v;
            }();
            for (std::size_t i = 0; i < truth.size(); ++i) (*peak)[static_cast<int>(i)].Value = truth[i];
            peak->SetModified(true);
            peak->Compute();
            const double trueArea = peak->PeakArea();
            for (std::size_t i = 0; i < start.size(); ++i) (*peak)[static_cast<int>(i)].Value = start[i];
            peak->SetModified(true);
            peak->Compute();
            kiv::RebuildEnvelope(*spectrum);

            const kiv::FitResult r = kiv::RunFit(*spectrum, ui);
            if (voigt && dump.is_open()) {
                int atLimit = 0;
                for (int i = 0; i < peak->Count(); ++i) {
                    const kiv::Parameter& q = (*peak)[i];
                    if (q.Value <= q.LowLimit || q.Value >= q.HighLimit) atLimit |= 1 << i;
                }
                dump << seed << " " << r.Status << " " << truth[2] << " " << (*peak)[2].Value << " "
                     << kiv::ParameterUncertainty(*peak, 2) << " " << truth[3] << " " << (*peak)[3].Value << " " << kiv::ParameterUncertainty(*peak, 3) << " "
                     << atLimit << "\n";
            }
            if ((r.Status != kiv::kFitConverged && r.Status != kiv::kFitNoDecrease) ||
                !spectrum->CurrentComponents()[0]->LastFit) {
                ++failed;
                continue;
            }
            const std::string prefix = voigt ? "Voigt " : "Gauss ";
            const char* names[] = {"position", "intensity", voigt ? "Lorentz width" : "width", "Gauss width"};
            for (std::size_t i = 0; i < truth.size(); ++i)
                table[prefix + names[i]].Add((*peak)[static_cast<int>(i)].Value, truth[i],
                                             kiv::ParameterUncertainty(*peak, static_cast<int>(i)));
            table[prefix + "area"].Add(peak->PeakArea(), trueArea, kiv::AreaUncertainty(*peak));
        }
    }
    std::printf("%-22s %6s %10s %10s\n", "parameter", "cases", "within 1", "within 2");
    for (const auto& [name, t] : table)
        std::printf("%-22s %6d %9.1f%% %9.1f%%\n", name.c_str(), t.cases, 100.0 * t.one / std::max(t.cases, 1),
                    100.0 * t.two / std::max(t.cases, 1));
    std::printf("cases not converged or not built: %d\n", failed);
    return 0;
}
