// Speed of the inelastic backgrounds: one Tougaard evaluation (direct sum and
// FFT correlation) and one Shirley evaluation of 10 passes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "components/kinds/backgrounds/BackgroundMath.h"
#include "components/kinds/backgrounds/TougaardConvolver.h"

namespace {

// Times three background routines on the same artificial spectrum, so that their figures can be
// set side by side. Each benchmark builds its input, setup and result vector before the timed
// loop, and the loop then repeats one evaluation into the same vector. The peaks' centres and
// widths are fractions of n, so a larger n samples the same curve more finely.
struct Synthetic {
    std::vector<double> energy, counts;
    explicit Synthetic(int n) : energy(static_cast<size_t>(n)), counts(static_cast<size_t>(n)) {
        for (int c = 0; c < n; ++c) {
            energy[size_t(c)] = 200.0 + 1200.0 * c / n;
            // For n = 1000 this peak is centred on channel 600, at energy 200 + 1200 * 0.6 = 920,
            // and falls to 1/e ten channels away.
            const double x = (c - 0.6 * n) / (0.01 * n);
            const double y = (c - 0.3 * n) / (0.02 * n);
            counts[size_t(c)] = 300 + 4000 * std::exp(-x * x) + 2000 * std::exp(-y * y) + 40 * std::sin(c * 0.37);
        }
    }
};

void TougaardDirectSum(benchmark::State& state) {
    const int n = int(state.range(0));
    Synthetic s(n);
    // Covers channels 0 to n - 1, with the same constants as in TougaardFft; keep the two alike,
    // or the times no longer compare.
    kiv::bgmath::TougaardSetup set{0, n - 1, 2866, 1643, 0, false, 250, 0};
    std::vector<double> values(static_cast<size_t>(n)), kernel, weighted;
    for (auto _ : state) {
        kiv::bgmath::TougaardDirect(s.energy, s.counts, set, values, kernel, weighted);
        benchmark::DoNotOptimize(values.data());
    }
}

void TougaardFft(benchmark::State& state) {
    const int n = int(state.range(0));
    Synthetic s(n);
    kiv::bgmath::TougaardSetup set{0, n - 1, 2866, 1643, 0, false, 250, 0};
    std::vector<double> values(static_cast<size_t>(n));
    // Lives across the iterations, so its construction is not timed.
    kiv::bgmath::TougaardConvolver conv;
    for (auto _ : state) {
        conv.Compute(s.energy, s.counts, set, values);
        benchmark::DoNotOptimize(values.data());
    }
}

void Shirley10(benchmark::State& state) {
    const int n = int(state.range(0));
    Synthetic s(n);
    kiv::bgmath::ShirleySetup set;
    set.lo = set.first = 0;
    set.hi = set.last = n - 1;
    set.difference = 500;
    set.base = 250;
    set.iterations = 10;
    std::vector<double> values(static_cast<size_t>(n)), work;
    int passes = 0;
    for (auto _ : state) {
        // K settles long before 10 passes on this data; a zero tolerance cannot
        // be asked for, so the pass count is reported next to the time.
        passes = kiv::bgmath::ShirleyCompute(s.energy, s.counts, set, values, work);
        benchmark::DoNotOptimize(values.data());
    }
    // Holds the count of the last iteration, since each one gets the same input.
    state.counters["passes"] = passes;
}

}  // namespace

// With tenfold steps in n, linear cost shows as 10 times the time and quadratic cost as 100 times.
BENCHMARK(TougaardDirectSum)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(TougaardFft)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(Shirley10)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
