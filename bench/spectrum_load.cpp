// Loading VAMAS files, recognition included: a file of 100 blocks of 1000
// points and a file of one block of 1,000,000 points, both written by this
// program; and the same million points as a two-column text file, so that
// BM_LoadColumnsMillionPoints / BM_LoadVamasMillionPoints is the column
// reader's cost per point relative to the VAMAS reader's. On a busy machine
// count instructions instead of timing:
//   valgrind --tool=callgrind --toggle-collect='kiv::LoadSpectrumFile*'
//     bench_spectrum_load --benchmark_filter=Columns --benchmark_min_time=0
// (one command line).
// Peak resident size is reported as a counter (kB).
// KIV_BENCH_WRITE=dir: only write the two files into dir and exit (used by
// spectrum_vs_xyconv.sh).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <string>

#include "spectrum/SpectrumLoader.h"

namespace {

std::string Block(int number, double start, int points) {
    std::string s;
    s.reserve(static_cast<size_t>(points) * 10 + 600);
    s += "block " + std::to_string(number) + "\nsample\n2024\n1\n1\n0\n0\n0\n0\n0\nXPS\nAl\n1486.6\n1\n1\n1\n0\n0\nFAT\n20\n1\n4\n0\n1\n1\n0\n0\nC\n1s\n-1\n";
    s += "Kinetic Energy\neV\n" + std::to_string(start) + "\n0.05\n1\ncounts\nd\npulse counting\n0.1\n1\n0\n0\n0\n0\n0\n";
    s += std::to_string(points) + "\n0\n100000\n";
    char line[32];
    for (int i = 0; i < points; ++i) {
        const int count = 1000 + static_cast<int>(800.0 * std::exp(-0.5 * std::pow((i - points / 2) / (points / 20.0 + 1), 2))) + static_cast<int>(i * 7919LL % 37);
        std::snprintf(line, sizeof line, "%d\n", count);
        s += line;
    }
    return s;
}

void WriteVamas(const std::string& path, int blocks, int points) {
    std::ofstream out(path, std::ios::binary);
    out << "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4\ninst\nmodel\nop\nexp\n0\nNORM\nREGULAR\n"
        << blocks << "\n0\n0\n0\n0\n0\n" << blocks << "\n";
    for (int b = 0; b < blocks; ++b) out << Block(b + 1, 100.0 + 60.0 * b, points);
    out << "end of experiment\n";
}

std::string Dir() {
    static const std::string dir = [] {
        auto d = std::filesystem::temp_directory_path() / "kiv_bench_spectrum";
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

const std::string& BlocksFile() {
    static const std::string path = [] {
        const std::string p = Dir() + "/blocks100x1000.vms";
        WriteVamas(p, 100, 1000);
        return p;
    }();
    return path;
}

const std::string& MillionFile() {
    static const std::string path = [] {
        const std::string p = Dir() + "/block1x1000000.vms";
        WriteVamas(p, 1, 1000000);
        return p;
    }();
    return path;
}

// The same million points as two columns of text, for the per-point cost of
// the column reader beside the VAMAS reader.
const std::string& MillionColumnFile() {
    static const std::string path = [] {
        const std::string p = Dir() + "/columns1000000.txt";
        std::ofstream out(p);
        out << "KE counts\n" << std::fixed << std::setprecision(3);
        for (int i = 0; i < 1000000; ++i) out << 100 + i * 0.001 << ' ' << i * 7919LL % 10000 << '\n';
        return p;
    }();
    return path;
}

void Load(benchmark::State& state, const std::string& path, size_t expectedSpectra) {
    for (auto _ : state) {
        auto out = kiv::LoadSpectrumFile(path, nullptr);
        if (!out.Ok || out.Spectra.size() != expectedSpectra) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(out.Spectra.data());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_kB"] = static_cast<double>(usage.ru_maxrss);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}

void BM_LoadVamas100Blocks(benchmark::State& state) { Load(state, BlocksFile(), 100); }
void BM_LoadVamasMillionPoints(benchmark::State& state) { Load(state, MillionFile(), 1); }

BENCHMARK(BM_LoadVamas100Blocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadVamasMillionPoints)->Unit(benchmark::kMillisecond);
void BM_LoadColumnsMillionPoints(benchmark::State& state) { Load(state, MillionColumnFile(), 1); }
BENCHMARK(BM_LoadColumnsMillionPoints)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (const char* dir = std::getenv("KIV_BENCH_WRITE")) {
        WriteVamas(std::string(dir) + "/blocks100x1000.vms", 100, 1000);
        WriteVamas(std::string(dir) + "/block1x1000000.vms", 1, 1000000);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
