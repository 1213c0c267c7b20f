// Our fit on a synthetic spectrum file, for the side-by-side run with fityk
// (bench/fit_vs_fityk.sh). Writes the spectrum as a three-column file
// (energy, count, uncertainty), loads it through the program's readers,
// builds the model from the program's own estimates, writes those starting
// values as fityk function definitions, fits, and prints one result line:
//   ours <fit processor seconds> <evaluations> <chi2/N> <wssr> <N> <status> <iterations>
//
//   bench_fit_vs_fityk --shape gauss|voigt --peaks N --channels N --seed S
//                      --dir DIR [--max-iterations N] [--repeat N] [--method powell|lm]
//                      [--reuse 1]   (the spectrum file of an earlier run: no synthesis,
//                                     so the process is load, estimates and fit alone)
//                      [--log 1]     (the fit's log to stderr)
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/fit/FitTestSupport.h"
#include "components/kinds/peaks/SymmetricPeaks.h"
#include "fit/FitDriver.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/SpectrumLoader.h"

namespace {

std::string Real(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

constexpr double kSqrtLn2 = 0.832554611157698;

}  // namespace

int main(int argc, char** argv) {
    std::string shapeName = "gauss", dir = ".";
    int peaks = 3, channels = 1000, maxIterations = 30, repeat = 1;
    int method = kiv::FitMethodPowell;
    bool reuse = false, log = false;
    std::uint64_t seed = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i], value = argv[i + 1];
        if (key == "--shape") shapeName = value;
        else if (key == "--peaks") peaks = std::atoi(value.c_str());
        else if (key == "--channels") channels = std::atoi(value.c_str());
        else if (key == "--seed") seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (key == "--dir") dir = value;
        else if (key == "--max-iterations") maxIterations = std::atoi(value.c_str());
        else if (key == "--repeat") repeat = std::atoi(value.c_str());
        else if (key == "--reuse") reuse = value == "1";
        else if (key == "--log") log = value == "1";
        else if (key == "--method") method = value == "lm" ? kiv::FitMethodLevenbergMarquardt : kiv::FitMethodPowell;
    }
    const bool voigt = shapeName == "voigt";
    kiv::SyntheticSpectrum truth;
    const std::string dataPath = dir + "/data.dat";
    if (!reuse) {
        truth = kiv::RandomSpectrum(seed, voigt ? kiv::SyntheticShape::Voigt : kiv::SyntheticShape::Gauss,
                                    kiv::SyntheticBackground::Linear, channels, peaks);
        std::ofstream out(dataPath);
        out << "# kiv-synth seed " << seed << ": energy, count, uncertainty\n";
        char line[128];
        for (int c = 0; c < channels; ++c) {
            double y = truth.Counts[c];
            std::snprintf(line, sizeof line, "%.4f %.0f %.6f\n", truth.Energies[c], y,
                          std::max(1.0, std::sqrt(y)));
            out << line;
        }
    }
    double bestSeconds = 1e30;
    int found = 0;
    kiv::FitResult result;
    for (int run = 0; run < repeat; ++run) {
        kiv::ResetSettings();
        kiv::RegisterKinds();
        kiv::LoadOutcome loaded = kiv::LoadSpectrumFile(dataPath, nullptr);
        if (!loaded.Ok || loaded.Spectra.empty()) {
            std::fprintf(stderr, "cannot load %s: %s\n", dataPath.c_str(), loaded.Caption.c_str());
            return 1;
        }
        auto* spectrum = dynamic_cast<kiv::Spectrum1Dim*>(loaded.Spectra[0].Spectrum.get());
        if (!spectrum) return 1;
        spectrum->EnsureEnvelope();
        kiv::test::FitUi ui;
        const int n = spectrum->PointCount;
        kiv::Component1Dim* bg =
            kiv::test::AddComponent(*spectrum, kiv::BackgroundKinds(), "Polynom", n / 10, n - 1 - n / 10, ui);
        std::vector<kiv::Component1Dim*> model;
        for (int i = 0; i < peaks; ++i)
            model.push_back(kiv::test::AddComponent(*spectrum, kiv::PeakKinds(), voigt ? "Voigt-4" : "Gauss",
                                                    0, n - 1, ui));
        if (!bg || bg->Count() != 3) return 1;

        if (run == 0 && !reuse) {
            // The same starting values as fityk functions.
            std::ofstream out(dir + "/start.fit");
            double e0 = (*bg)[0].Value, b = (*bg)[1].Value, c = (*bg)[2].Value;
            out << "F += Linear(a0=~" << Real(b - c * e0) << ", a1=~" << Real(c) << ")\n";
            for (kiv::Component1Dim* p : model) {
                double e = (*p)[0].Value, i = (*p)[1].Value;
                if (!voigt) {
                    out << "F += Gaussian(height=~" << Real(i) << ", center=~" << Real(e)
                        << ", hwhm=~" << Real((*p)[2].Value / 2) << ")\n";
                } else {
                    double wl = (*p)[2].Value, wg = (*p)[3].Value;
                    double y = kSqrtLn2 * wl / wg;
                    // The kind's intensity is its area by default: the height is
                    // what the kind computes from it.
                    const auto* v = dynamic_cast<const kiv::Voigt2Peak*>(p);
                    const double height = v ? v->ProfileHeight() : i * kiv::VoigtProfile(0, y);
                    out << "F += Voigt(height=~" << Real(height) << ", center=~"
                        << Real(e) << ", gwidth=~" << Real(wg / (2 * kSqrtLn2)) << ", shape=~"
                        << Real(y) << ")\n";
                }
            }
        }

        if (run == 0 && !reuse) {
            // How many true peaks an estimate landed on (within the true
            // peak's width, positive, each true peak counted once).
            std::vector<bool> taken(truth.Peaks.size(), false);
            for (kiv::Component1Dim* p : model) {
                for (std::size_t t = 0; t < truth.Peaks.size(); ++t) {
                    const kiv::SyntheticPeak& tp = truth.Peaks[t];
                    double reach = tp.Width + tp.LorentzWidth;
                    if (!taken[t] && (*p)[1].Value > 0 && std::fabs((*p)[0].Value - tp.Energy) < reach) {
                        taken[t] = true;
                        ++found;
                        break;
                    }
                }
            }
        }

        kiv::Settings().MaxIterations = maxIterations;
        kiv::Settings().FitMethod = method;
        // Processor time, as fityk reports its fit's: on a shared machine the
        // wall time measures the neighbours.
        const std::clock_t start = std::clock();
        result = kiv::RunFit(*spectrum, ui);
        if (log)
            for (const std::string& line : ui.log) std::fprintf(stderr, "%s\n", line.c_str());
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        bestSeconds = std::min(bestSeconds, seconds);
    }
    std::printf("ours %.4f %ld %.8g %.8g %d %d %d\n", bestSeconds, result.Evaluations, result.ChiSquare,
                result.ChiSquare * result.Points, result.Points, result.Status, result.Iterations);
    std::printf("ours-minimisation-evaluations %ld\n", result.MinimiserEvaluations);
    std::printf("ours-estimates-found %d of %d\n", found, peaks);
    return 0;
}
