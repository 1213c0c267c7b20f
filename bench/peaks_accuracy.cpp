// Accuracy of the Voigt kernels against the Faddeeva function of libcerf:
// V(x, y) = Re w(x + i y) over x in [0, 100], y in [1e-4, 100] (log grids,
// plus a fine linear x grid near the centre). Prints, per method, the largest
// relative error (where the value exceeds 1e-12) and the largest absolute
// error, where they sit and in which region of the method, then times one
// evaluation of each kernel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "components/kinds/peaks/SymmetricPeaks.h"
#include "components/kinds/peaks/VoigtFunctions.h"

extern "C" {
// Declared by hand. With C linkage the linker matches the name alone, so both signatures must
// agree exactly with the library's.
double re_w_of_z(double x, double y);
double erfcx(double x);
}

namespace {

using namespace kiv;

// Ties the kernel's arguments to the profile's widths: y = S * w2 / w3 and x = 2 * S * distance /
// w3, so x = S lies half a Gauss width from the centre.
constexpr double S = 0.832554611157698;
constexpr double K = 1.6651097890139386;

std::string DraysonRegion(double x, double y) {
    if ((y < 1.0 && x < 4.0) || y < 1.8 / (x + 1.0)) return "I (series, Dawson)";
    if (y >= 2.5 || x >= 4.0) return "III (Gauss-Hermite)";
    return "II (integrated quadrature)";
}

// Either coordinate reaching 5 is enough, so y = 5 counts as far even at x = 0.
std::string Voigt4RegionName(double x, double y) {
    if (y >= 5.0 || x >= 5.0) return "far (2 poles)";
    return "near (Drayson)";
}

// Running maxima over one set of points. The relative and the absolute maximum each keep their own
// place and region, because they can come from different points.
struct Worst {
    double relative = 0, relX = 0, relY = 0, relValue = 0;
    double absolute = 0, absX = 0, absY = 0, absValue = 0;
    long above = 0, counted = 0;
    std::string relRegion, absRegion;
    void Add(double x, double y, double got, double want, const std::string& region) {
        const double a = std::fabs(got - want);
        // A NaN is stored at once and then stays, since no comparison with it is true; only a
        // later NaN replaces it and its place. Finite errors therefore cannot cover up a failed
        // value.
        if (a > absolute || std::isnan(a)) {
            absolute = a;
            absX = x;
            absY = y;
            absValue = want;
            absRegion = region;
        }
        // Keeps the division away from zero. A NaN reference fails this test too and shows up in
        // the absolute error alone.
        if (std::fabs(want) > 1e-12) {
            ++counted;
            const double r = a / std::fabs(want);
            if (r > 1e-5) ++above;
            if (r > relative || std::isnan(r)) {
                relative = r;
                relX = x;
                relY = y;
                relValue = want;
                relRegion = region;
            }
        }
    }
    void Print(const char* name) const {
        std::printf("%-26s max rel %.3e at x=%-10.4g y=%-10.4g (V=%.3e) [%s]\n", name, relative, relX, relY,
                    relValue, relRegion.c_str());
        std::printf("%-26s max abs %.3e at x=%-10.4g y=%-10.4g (V=%.3e) [%s]\n", "", absolute, absX, absY,
                    absValue, absRegion.c_str());
        std::printf("%-26s %ld of %ld points with V > 1e-12 above 1e-5 relative\n", "", above, counted);
    }
};

// Gives 2,502 values, not sorted: zero, 2,000 linear steps, then 501 logarithmic ones starting
// again at 1e-3. Points such as 1 and 10 occur in both parts and are counted twice.
std::vector<double> Grid() {
    std::vector<double> xs{0.0};
    for (int i = 1; i <= 2000; ++i) xs.push_back(i * 0.005);                      // 0 .. 10
    for (int i = 0; i <= 500; ++i) xs.push_back(std::pow(10.0, -3.0 + 5.0 * i / 500));  // 1e-3 .. 100
    return xs;
}

void PrintAccuracy() {
    const std::vector<double> xs = Grid();
    std::vector<double> ys;
    for (int j = 0; j <= 600; ++j) ys.push_back(std::pow(10.0, -4.0 + 6.0 * j / 600));  // 1e-4 .. 100

    Worst four, six, two, twoSwapped, normalising;
    Worst fourBands[3];  // y < 0.01, 0.01 <= y < 1, y >= 1
    // Worst of each region, for the note.
    std::vector<std::pair<std::string, Worst>> fourRegions, sixRegions;
    // Returning a reference lets Add change the stored entry instead of a copy. It holds only
    // until another region is appended, as push_back may move the list, so callers use it within
    // one statement.
    auto regionEntry = [](std::vector<std::pair<std::string, Worst>>& list, const std::string& name) -> Worst& {
        for (auto& e : list)
            if (e.first.substr(0, 6) == name.substr(0, 6)) return e.second;
        list.push_back({name, Worst{}});
        return list.back().second;
    };
    for (double y : ys) {
        const double v0 = voigt::Drayson(0.0, y);
        // On the axis x = 0 the real part of w(i y) equals erfcx(y), which gives a second
        // reference for the same kernel.
        normalising.Add(0.0, y, v0, erfcx(y), DraysonRegion(0.0, y));
        // The Voigt-2 profile at the widths of this y (Gauss width 1): its
        // height-normalised shape against V(x, y) / V(0, y).
        const double w3 = 1.0, w2 = y * w3 / S;
        const VoigtApproximation a = ApproximateVoigt(w2, w3);
        // Dividing by this brings the reference to 1 at x = 0, where the approximation is Eta + (1
        // - Eta) = 1 as well.
        const double exact0 = re_w_of_z(0.0, y);
        for (double x : xs) {
            const double exact = re_w_of_z(x, y);
            const double v4 = voigt::PolesOrDrayson(x, y);
            const double v6 = voigt::Drayson(x, y);
            four.Add(x, y, v4, exact, Voigt4RegionName(x, y));
            // Lower bounds are inclusive: y = 0.01 goes to band 1 and y = 1 to band 2.
            fourBands[y < 0.01 ? 0 : y < 1.0 ? 1 : 2].Add(x, y, v4, exact, Voigt4RegionName(x, y));
            six.Add(x, y, v6, exact, DraysonRegion(x, y));
            regionEntry(fourRegions, Voigt4RegionName(x, y)).Add(x, y, v4, exact, Voigt4RegionName(x, y));
            regionEntry(sixRegions, DraysonRegion(x, y)).Add(x, y, v6, exact, DraysonRegion(x, y));

            // The kind has no Lorentzian cut-off.
            const double d = x * w3 / (2.0 * S);
            // q is the distance in half widths of the profile. With R = 1, x = S gives d = 0.5 and
            // q = 1, where the Lorentz part is down to half; gz is then about 0.8326, which halves
            // the Gauss part too.
            const double q = 2.0 * d / a.R, gz = K * d / a.R;
            // From |gz| = 3.4 on the Gauss part is dropped; exp(-11.56) is just under 1e-5 there.
            const double pv = a.Eta / (q * q + 1.0) + (std::fabs(gz) >= 3.4 ? 0.0 : (1.0 - a.Eta) * std::exp(-gz * gz));
            two.Add(x, y, pv, exact / exact0, "profile");

            // The same with the two widths exchanged (w2 as the Gauss width).
            const VoigtApproximation b = ApproximateVoigt(w3, w2);
            // Stays zero past the cut-off, where the Lorentz factor is about 1 / 99857. A point
            // there whose exact ratio exceeds 1e-12 thus has a relative error of 1.
            double pvs = 0.0;
            const double qs = 2.0 * (x * w3 / (2.0 * S)) / b.R;
            if (std::fabs(qs) < 316.0) {
                const double g = K * (x * w3 / (2.0 * S)) / b.R;
                pvs = b.Eta / (qs * qs + 1.0) + (std::fabs(g) >= 3.4 ? 0.0 : (1.0 - b.Eta) * std::exp(-g * g));
            }
            twoSwapped.Add(x, y, pvs, exact / exact0, std::fabs(qs) >= 316.0 ? "beyond the Lorentzian cut-off" : "profile");
        }
    }
    std::printf("Voigt kernels against libcerf re_w_of_z (%zu x %zu points)\n", xs.size(), ys.size());
    four.Print("Voigt-4 (far poles, Drayson near)");
    for (auto& e : fourRegions) e.second.Print(("  " + e.first).c_str());
    fourBands[0].Print("  y < 0.01");
    fourBands[1].Print("  0.01 <= y < 1");
    fourBands[2].Print("  y >= 1");
    six.Print("Voigt-6 (Drayson)");
    for (auto& e : sixRegions) e.second.Print(("  " + e.first).c_str());
    normalising.Print("V(0,y) Drayson vs erfcx");
    two.Print("Voigt-2 shape vs V/V(0,y)");
    twoSwapped.Print("Voigt-2, widths exchanged");
    std::printf("\n");
}

void Voigt4Call(benchmark::State& state) {
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(voigt::PolesOrDrayson(x, 0.7));
        x = x < 20.0 ? x + 0.01 : 0.0;
    }
}
BENCHMARK(Voigt4Call);

void DraysonCall(benchmark::State& state) {
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(voigt::Drayson(x, 0.7));
        x = x < 20.0 ? x + 0.01 : 0.0;
    }
}
BENCHMARK(DraysonCall);

void LibcerfCall(benchmark::State& state) {
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(re_w_of_z(x, 0.7));
        x = x < 20.0 ? x + 0.01 : 0.0;
    }
}
BENCHMARK(LibcerfCall);

}  // namespace

int main(int argc, char** argv) {
    // Runs before the flags are parsed, so the table is printed whatever filter or output format
    // is asked for.
    PrintAccuracy();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
