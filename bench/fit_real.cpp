// Our Levenberg-Marquardt fit of a real spectrum, for the side-by-side run
// with fityk and scipy (bench/fit_real_vs_peers.py). Loads one spectrum of a
// file through the program's readers, puts a linear background (offset and
// slope) over all channels and one peak of the given kind in each energy
// window (the program's own estimates, limits included), and writes into DIR:
//   data.dat    energy (the peaks' scale), count, uncertainty per channel
//   start.txt   the starting model in the program's own parameters, one
//               function a line, each parameter as value, low and high limit
//               (equal limits: a fixed value):
//                 linear a0 lo hi  a1 lo hi              a0 + a1 E
//                 gauss  E0 lo hi  h lo hi  fwhm lo hi   h exp(-ln 2 (2 (E - E0) / fwhm)^2)
//                 voigt  E0 lo hi  I lo hi  wL lo hi  wG lo hi  area
//               the Voigt with Lorentz and Gauss widths (FWHM) wL and wG,
//               intensity I its area (area 1) or its height (area 0)
//   ours.txt    the fitted model in the same terms
// then prints one line:
//   ours <wssr> <channels> <free parameters> <status> <iterations> <values at a limit>
//
//   bench_fit_real --file F [--spectrum N] --shape gauss|voigt
//                  --windows E1:E2[,E3:E4...] --dir DIR [--log]   (the fit's log to stderr)
//                  [--method powell] [--max-iterations N (200)]
//                  [--open-limits]    (limits that hold no value: the
//                                      background's none, a peak's intensity
//                                      from 0, widths 1e-7 to 100 eV,
//                                      centres anywhere on the spectrum)
//                  [--resolution R]   (the count resolution at which the peaks'
//                                      walks end, instead of the data's)
//                  [--walk-factor F]  (the data's count resolution times F)
//   bench_fit_real --file F --list          (the spectra of a file: index, name, range)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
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
    std::snprintf(text, sizeof text, "%.12g", v);
    return text;
}

// The channel whose energy (on the peaks' scale) lies nearest to e.
int ChannelAt(const kiv::Component1Dim& c, int channels, double e) {
    int best = 0;
    for (int i = 1; i < channels; ++i)
        if (std::fabs(c.GetEnergy(i) - e) < std::fabs(c.GetEnergy(best) - e)) best = i;
    return best;
}

// One line of the model: kind, then value, low and high limit of each
// parameter.
std::string Describe(kiv::Component1Dim& c, bool background) {
    std::string line = background ? "linear" : dynamic_cast<kiv::Voigt2Peak*>(&c) ? "voigt" : "gauss";
    for (int i = 0; i < c.Count(); ++i) {
        const kiv::Parameter& p = c[i];
        const double v = p.EffectiveValue();
        const bool fixed = (p.Flags & kiv::FixedValue) != 0;
        line += " " + Real(v) + " " + Real(fixed ? v : p.LowLimit) + " " + Real(fixed ? v : p.HighLimit);
    }
    if (dynamic_cast<kiv::Voigt2Peak*>(&c)) line += (c.Terms & kiv::PeakTermHeight) ? " 0" : " 1";
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file, shape = "gauss", windows, dir = ".";
    int index = 0;
    bool list = false, log = false, powell = false, open = false;
    double resolution = 0.0, walkFactor = 1.0;
    int maxIterations = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (key == "--list") { list = true; continue; }
        if (key == "--log") { log = true; continue; }
        if (key == "--open-limits") { open = true; continue; }
        if (key == "--file") file = value;
        else if (key == "--spectrum") index = std::atoi(value.c_str());
        else if (key == "--shape") shape = value;
        else if (key == "--windows") windows = value;
        else if (key == "--dir") dir = value;
        else if (key == "--method") powell = value == "powell";
        else if (key == "--resolution") resolution = std::atof(value.c_str());
        else if (key == "--walk-factor") walkFactor = std::atof(value.c_str());
        else if (key == "--max-iterations") maxIterations = std::atoi(value.c_str());
        ++i;
    }
    kiv::ResetSettings();
    kiv::RegisterKinds();
    kiv::LoadOutcome loaded = kiv::LoadSpectrumFile(file, nullptr);
    if (!loaded.Ok || loaded.Spectra.empty()) {
        std::fprintf(stderr, "cannot load %s: %s\n", file.c_str(), loaded.Caption.c_str());
        return 1;
    }
    if (list) {
        for (std::size_t i = 0; i < loaded.Spectra.size(); ++i) {
            auto* s = dynamic_cast<kiv::Spectrum1Dim*>(loaded.Spectra[i].Spectrum.get());
            if (!s) continue;
            std::printf("%zu %s %d channels, %g .. %g\n", i, loaded.Spectra[i].Name.c_str(), s->PointCount,
                        s->EnergyTable.front(), s->EnergyTable.back());
        }
        return 0;
    }
    if (index < 0 || index >= static_cast<int>(loaded.Spectra.size())) return 1;
    auto* spectrum = dynamic_cast<kiv::Spectrum1Dim*>(loaded.Spectra[static_cast<std::size_t>(index)].Spectrum.get());
    if (!spectrum) return 1;
    spectrum->EnsureEnvelope();
    if (resolution > 0) spectrum->MinCountStep = static_cast<float>(resolution);
    if (walkFactor > 0 && spectrum->MinCountStep < 1e29f)
        spectrum->MinCountStep = static_cast<float>(spectrum->MinCountStep * walkFactor);
    kiv::test::FitUi ui;
    const int n = spectrum->PointCount;
    kiv::Component1Dim* bg = kiv::test::AddComponent(*spectrum, kiv::BackgroundKinds(), "Polynom", 0, n - 1, ui, 0x0c);
    if (!bg || bg->Count() != 2) return 1;
    for (int i = 0; open && i < 2; ++i) {
        (*bg)[i].LowLimit = -1e30f;
        (*bg)[i].HighLimit = 1e30f;
    }
    std::vector<kiv::Component1Dim*> peaks;
    std::stringstream list_(windows);
    for (std::string w; std::getline(list_, w, ',');) {
        const auto colon = w.find(':');
        if (colon == std::string::npos) return 1;
        int a = ChannelAt(*bg, n, std::atof(w.substr(0, colon).c_str()));
        int b = ChannelAt(*bg, n, std::atof(w.substr(colon + 1).c_str()));
        if (a > b) std::swap(a, b);
        kiv::Component1Dim* p =
            kiv::test::AddComponent(*spectrum, kiv::PeakKinds(), shape == "voigt" ? "Voigt-4" : "Gauss", a, b, ui);
        if (!p) return 1;
        if (open) {
            (*p)[0].LowLimit = static_cast<float>(std::min(bg->GetEnergy(0), bg->GetEnergy(n - 1)));
            (*p)[0].HighLimit = static_cast<float>(std::max(bg->GetEnergy(0), bg->GetEnergy(n - 1)));
            for (int i = 1; i < p->Count(); ++i) {
                (*p)[i].LowLimit = i == 1 ? 0.0f : 1e-7f;
                (*p)[i].HighLimit = i == 1 ? 1e12f : 100.0f;
            }
        }
        peaks.push_back(p);
    }

    auto writeModel = [&](const std::string& name) {
        std::ofstream out(dir + "/" + name);
        out << Describe(*bg, true) << "\n";
        for (kiv::Component1Dim* p : peaks) out << Describe(*p, false) << "\n";
    };
    {
        std::ofstream out(dir + "/data.dat");
        for (int c = 0; c < n; ++c)
            out << Real(bg->GetEnergy(c)) << " " << Real(spectrum->GetCount(c)) << " "
                << Real(spectrum->GetUncertainty(c)) << "\n";
    }
    writeModel("start.txt");

    kiv::Settings().MaxIterations = maxIterations;
    kiv::Settings().FitMethod = powell ? kiv::FitMethodPowell : kiv::FitMethodLevenbergMarquardt;
    const kiv::FitResult result = kiv::RunFit(*spectrum, ui);
    writeModel("ours.txt");
    if (log)
        for (const std::string& line : ui.log) std::fprintf(stderr, "%s\n", line.c_str());
    int atLimit = 0;
    std::vector<kiv::Component1Dim*> all = peaks;
    all.insert(all.begin(), bg);
    for (kiv::Component1Dim* c : all)
        for (int i = 0; i < c->Count(); ++i) {
            const kiv::Parameter& p = (*c)[i];
            if ((p.Flags & kiv::FixedValue) == 0 && (p.Value <= p.LowLimit || p.Value >= p.HighLimit)) {
                ++atLimit;
                std::fprintf(stderr, "at a limit: %s %s = %g [%g, %g]\n", c->GetLabel().c_str(), p.Name.c_str(),
                             p.Value, p.LowLimit, p.HighLimit);
            }
        }
    std::printf("ours %.10g %d %d %d %d %d\n", result.ChiSquare * result.Points, result.Points,
                result.FreeParameters, result.Status, result.Iterations, atLimit);
    return 0;
}
