// Our Levenberg-Marquardt fit of a real spectrum, for the side-by-side run
// with fityk and scipy (bench/fit_real_vs_peers.py). Loads one spectrum of a
// file through the program's readers, puts a linear background (offset and
// slope) over all channels and one peak of the given kind in each energy
// window (the program's own estimates), and writes into DIR:
//   data.dat    energy (the peaks' scale), count, uncertainty per channel
//   start.txt   the starting model in the peers' terms, one function a line:
//                 linear a0 a1                      a0 + a1 E
//                 gauss height center hwhm lo hi    (lo, hi: our limits of the
//                 voigt height center gwidth shape  centre)
//               where the Voigt is height V(x, shape) / V(0, shape),
//               x = (E - center) / gwidth
//   ours.txt    the fitted model in the same terms
// The limits are opened (the background's entirely; a peak's intensity from
// 0, widths 1e-7 to 100 eV, centres anywhere on the spectrum).
// then prints one line:
//   ours <wssr> <channels> <free parameters> <status> <iterations> <values at a limit>
//
//   bench_fit_real --file F [--spectrum N] --shape gauss|voigt
//                  --windows E1:E2[,E3:E4...] --dir DIR [--log]   (the fit's log to stderr)
//                  [--method powell] [--max-iterations N (200)]
//                  [--resolution R]   (the count resolution at which the peaks'
//                                      walks end, instead of the data's)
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

constexpr double kS = 0.832554611157698;  // sqrt(ln 2)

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

// One line of the model in the peers' terms.
std::string Describe(kiv::Component1Dim& c, bool background) {
    auto value = [&](int i) { return c[i].EffectiveValue(); };
    if (background) return "linear " + Real(value(0)) + " " + Real(value(1));
    const std::string limits = " " + Real(c[0].LowLimit) + " " + Real(c[0].HighLimit);
    if (auto* v = dynamic_cast<kiv::Voigt2Peak*>(&c)) {
        const double wl = value(2), wg = value(3);
        return "voigt " + Real(v->ProfileHeight()) + " " + Real(value(0)) + " " + Real(wg / (2 * kS)) + " " +
               Real(kS * wl / wg) + limits;
    }
    return "gauss " + Real(value(1)) + " " + Real(value(0)) + " " + Real(value(2) / 2) + limits;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file, shape = "gauss", windows, dir = ".";
    int index = 0;
    bool list = false, log = false, powell = false;
    double resolution = 0.0;
    int maxIterations = 200;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        const std::string value = i + 1 < argc ? argv[i + 1] : "";
        if (key == "--list") { list = true; continue; }
        if (key == "--log") { log = true; continue; }
        if (key == "--file") file = value;
        else if (key == "--spectrum") index = std::atoi(value.c_str());
        else if (key == "--shape") shape = value;
        else if (key == "--windows") windows = value;
        else if (key == "--dir") dir = value;
        else if (key == "--method") powell = value == "powell";
        else if (key == "--resolution") resolution = std::atof(value.c_str());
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
    kiv::test::FitUi ui;
    const int n = spectrum->PointCount;
    kiv::Component1Dim* bg = kiv::test::AddComponent(*spectrum, kiv::BackgroundKinds(), "Polynom", 0, n - 1, ui, 0x0c);
    if (!bg || bg->Count() != 2) return 1;
    // The background's limits from its estimate (half to one and a half
    // times the offset) would keep it from the peers' solutions.
    for (int i = 0; i < 2; ++i) {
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
        // Limits that hold no value: fityk's Levenberg-Marquardt takes none,
        // and the estimate's own (a third to three times a width, a fifth to
        // five times the intensity) would make the problems differ. The
        // centre may go anywhere on the spectrum (scipy gets that bound too).
        (*p)[0].LowLimit = static_cast<float>(std::min(bg->GetEnergy(0), bg->GetEnergy(n - 1)));
        (*p)[0].HighLimit = static_cast<float>(std::max(bg->GetEnergy(0), bg->GetEnergy(n - 1)));
        for (int i = 1; i < p->Count(); ++i) {
            (*p)[i].LowLimit = i == 1 ? 0.0f : 1e-7f;
            (*p)[i].HighLimit = i == 1 ? 1e12f : 100.0f;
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
