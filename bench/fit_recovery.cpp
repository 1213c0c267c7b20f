// Recovery of known truth: seeded synthetic spectra (Gauss and Voigt peaks on
// linear and Shirley backgrounds, Poisson noise), fitted from the program's
// own estimates. Prints how often the fit ends no worse than the true
// parameters and how often the reported uncertainties cover the truth.
//
//   bench_fit_recovery [--cases N] [--channels N] [--no-table] [--show K]
//                      [benchmark flags]
// --show K prints case K's fit log with its start, fitted and true values.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../tests/fit/RecoveryHarness.h"

namespace {

using kiv::test::RecoveryOutcome;

// Runs seeded recovery cases through the test harness and condenses their outcomes into tables.
// The main function splits the command line between its own options and the benchmark library's,
// then either prints one case in detail and ends, or prints the tables and runs the registered
// benchmark. Table and single case both call RunRecoveryCase with a case index and a channel
// count, so a case is looked at again by giving the same two numbers.
const char* ShapeName(kiv::SyntheticShape s) { return s == kiv::SyntheticShape::Gauss ? "Gauss" : "Voigt"; }
const char* BackgroundName(kiv::SyntheticBackground b) {
    return b == kiv::SyntheticBackground::Linear ? "linear" : "Shirley";
}

// Runs all cases first and keeps their outcomes, then goes over them twice: once for the success
// rate and cost of each shape and background pair, once for the coverage of the uncertainties.
void PrintTable(int cases, int channels) {
    std::vector<RecoveryOutcome> all;
    for (int i = 0; i < cases; ++i) all.push_back(kiv::test::RunRecoveryCase(i, channels));

    std::printf("Recovery: %d seeded cases, %d channels, fit from the program's own estimates\n\n",
                cases, channels);
    std::printf("%-16s %6s %10s %12s %12s %10s %9s\n", "case kind", "cases", "fit<=truth",
                "mean evals", "mean iters", "mean ms", "max ms");
    struct Row {
        int cases = 0, ok = 0;
        double evals = 0, iters = 0, seconds = 0, maxSeconds = 0;
    };
    std::map<std::string, Row> rows;
    Row total;
    // Points into all, which must not grow or be reordered from here on.
    std::vector<const RecoveryOutcome*> failures;
    for (const RecoveryOutcome& r : all) {
        std::string key = std::string(ShapeName(r.Shape)) + "/" + BackgroundName(r.Background);
        // A case whose model could not be built counts as a failure, and a fit that just equals
        // the truth's chi-square counts as a success.
        bool ok = r.Built && r.FitChiSquare <= r.TruthChiSquare;
        if (!ok) failures.push_back(&r);
        // Each outcome goes into its own kind's row and into the total; failed cases stay in the
        // means of evaluations and time as well.
        for (Row* row : {&rows[key], &total}) {
            row->cases++;
            row->ok += ok;
            row->evals += static_cast<double>(r.Fit.Evaluations);
            row->iters += r.Fit.Iterations;
            row->seconds += r.Seconds;
            row->maxSeconds = std::max(row->maxSeconds, r.Seconds);
        }
    }
    // Added after the loop; the map sorts capitals before small letters, so this row prints below
    // the "Gauss/..." and "Voigt/..." ones.
    rows["all"] = total;
    for (const auto& [key, row] : rows)
        std::printf("%-16s %6d %9.1f%% %12.0f %12.1f %10.1f %9.1f\n", key.c_str(), row.cases,
                    100.0 * row.ok / row.cases, row.evals / row.cases, row.iters / row.cases,
                    1000 * row.seconds / row.cases, 1000 * row.maxSeconds);

    if (!failures.empty()) {
        std::printf("\nCases ending above the truth:\n");
        for (const RecoveryOutcome* r : failures)
            std::printf("  seed %llu %s/%s, %zu peaks: fit %.6f truth %.6f start %.3f status %d\n",
                        static_cast<unsigned long long>(r->Seed), ShapeName(r->Shape),
                        BackgroundName(r->Background), r->Peaks.size(), r->FitChiSquare,
                        r->TruthChiSquare, r->StartChiSquare, r->Fit.Status);
    }

    std::printf("\nCoverage of the reported uncertainties (|fit - truth| <= k sigma)\n");
    std::printf("%-8s %-14s %7s %8s %8s %8s %14s\n", "shape", "quantity", "peaks", "1 sigma",
                "2 sigma", "3 sigma", "median |z|");
    // Every outcome of the shape is used here, also those listed above as ending above the truth.
    for (kiv::SyntheticShape shape : {kiv::SyntheticShape::Gauss, kiv::SyntheticShape::Voigt}) {
        for (int q = 0; q < kiv::test::kQuantities; ++q) {
            int count = 0, within[3] = {0, 0, 0};
            std::vector<double> z;
            for (const RecoveryOutcome& r : all) {
                if (r.Shape != shape) continue;
                for (const auto& p : r.Peaks) {
                    if (!p.Has[q]) continue;
                    ++count;
                    double deviation = std::fabs(p.Fit[q] - p.Truth[q]);
                    double sigma = std::fabs(p.Sigma[q]);
                    z.push_back(sigma > 0 ? deviation / sigma : 1e9);
                    // The counts are cumulative: a deviation of 1.5 sigma adds to the 2 and 3
                    // sigma columns but not to the first.
                    for (int k = 0; k < 3; ++k) within[k] += deviation <= (k + 1) * sigma;
                }
            }
            // Guards the divisions by count and the median's index below, as z has exactly count
            // entries.
            if (count == 0) continue;
            std::sort(z.begin(), z.end());
            // The median is the upper middle element for an even count: of 4 values, the one at
            // index 2.
            std::printf("%-8s %-14s %7d %7.1f%% %7.1f%% %7.1f%% %14.2f\n", ShapeName(shape),
                        kiv::test::kQuantityNames[q], count, 100.0 * within[0] / count,
                        100.0 * within[1] / count, 100.0 * within[2] / count, z[z.size() / 2]);
        }
    }
    std::printf("(a normal error would give 68.3%% / 95.4%% / 99.7%%, median |z| 0.67)\n\n");
}

void ShowCase(int index, int channels) {
    RecoveryOutcome r = kiv::test::RunRecoveryCase(index, channels);
    std::printf("case %d: seed %llu %s/%s, %zu peaks, start %.6f truth %.6f fit %.6f status %d\n",
                index, static_cast<unsigned long long>(r.Seed), ShapeName(r.Shape),
                BackgroundName(r.Background), r.Peaks.size(), r.StartChiSquare, r.TruthChiSquare,
                r.FitChiSquare, r.Fit.Status);
    // Adds a line break only where the log line lacks one; the empty test must come first, because
    // back() needs at least one character.
    for (const std::string& line : r.Log)
        std::printf("%s%s", line.c_str(), !line.empty() && line.back() == '\n' ? "" : "\n");
    for (std::size_t i = 0; i < r.Peaks.size(); ++i)
        for (int q = 0; q < kiv::test::kQuantities; ++q)
            if (r.Peaks[i].Has[q])
                std::printf("peak %zu %-14s truth %12.5f start %12.5f fit %12.5f +/- %10.5f"
                            " limits %.5f..%.5f\n",
                            i + 1, kiv::test::kQuantityNames[q], r.Peaks[i].Truth[q],
                            r.Peaks[i].Start[q], r.Peaks[i].Fit[q], r.Peaks[i].Sigma[q],
                            r.Peaks[i].Low[q], r.Peaks[i].High[q]);
}

// Times the whole RunRecovery call with fixed arguments, not only the fit within it. The
// evaluation counter is overwritten in each iteration, so the last one is reported.
void BM_FitThreeGaussOnLine(benchmark::State& state) {
    for (auto _ : state) {
        RecoveryOutcome r = kiv::test::RunRecovery(7, kiv::SyntheticShape::Gauss,
                                                   kiv::SyntheticBackground::Linear,
                                                   static_cast<int>(state.range(0)), 3);
        benchmark::DoNotOptimize(r.FitChiSquare);
        state.counters["evaluations"] = static_cast<double>(r.Fit.Evaluations);
    }
}
BENCHMARK(BM_FitThreeGaussOnLine)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    int cases = 200, channels = 1000;
    bool table = true;
    int show = -1;
    // The benchmark library expects the program name as the first argument, so it is put in before
    // the flags passed on.
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        // An option that needs a value is taken only if another argument follows; as the last word
        // it falls through to rest.
        if (!std::strcmp(argv[i], "--cases") && i + 1 < argc)
            cases = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--channels") && i + 1 < argc)
            channels = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--show") && i + 1 < argc)
            show = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--no-table"))
            table = false;
        else
            rest.push_back(argv[i]);
    }
    // Case 0 is a valid choice, so -1 marks the option as not given. This mode ends before the
    // tables and benchmarks.
    if (show >= 0) {
        ShowCase(show, channels);
        return 0;
    }
    if (table) PrintTable(cases, channels);
    int restCount = static_cast<int>(rest.size());
    // Initialize takes the flags it knows out of the array and lowers the count, hence a variable
    // of its own and a modifiable array.
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
