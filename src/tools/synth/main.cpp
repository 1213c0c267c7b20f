// kiv-synth: writes a synthetic spectrum (plain column format) and its truth.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fit/Synthetic.h"

namespace {

// Answers 2 for main to return, so that a script can tell a wrong command line from a file that
// could not be written, which gives 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: kiv-synth [--seed N] [--shape gauss|voigt] [--background linear|shirley]\n"
                 "                 [--channels N] [--peaks N] [--truth FILE] OUTPUT\n");
    return 2;
}

// False when the file could not be opened or the write failed, as either leaves the stream in a
// failed state. Binary mode keeps the line ends as the text has them.
bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 1;
    kiv::SyntheticShape shape = kiv::SyntheticShape::Gauss;
    kiv::SyntheticBackground background = kiv::SyntheticBackground::Linear;
    long channels = 1000, peaks = 3;
    std::string output, truth;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // At the end of the line it gives an empty string: a last "--channels" becomes 0 and is
        // refused by the range check.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--seed") {
            seed = std::strtoull(value().c_str(), nullptr, 10);
        } else if (arg == "--shape") {
            std::string v = value();
            if (v == "gauss") shape = kiv::SyntheticShape::Gauss;
            else if (v == "voigt") shape = kiv::SyntheticShape::Voigt;
            else return Usage();
        } else if (arg == "--background") {
            std::string v = value();
            if (v == "linear") background = kiv::SyntheticBackground::Linear;
            else if (v == "shirley") background = kiv::SyntheticBackground::Shirley;
            else return Usage();
        } else if (arg == "--channels") {
            channels = std::strtol(value().c_str(), nullptr, 10);
        } else if (arg == "--peaks") {
            peaks = std::strtol(value().c_str(), nullptr, 10);
        } else if (arg == "--truth") {
            truth = value();
        } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
            output = arg;
        } else {
            return Usage();
        }
    }
    // Checked while the numbers are still long, so the casts to int below cannot cut them.
    if (output.empty() || channels < 11 || channels > 10000000 || peaks < 1 || peaks > 1000)
        return Usage();

    kiv::SyntheticSpectrum s = kiv::RandomSpectrum(seed, shape, background,
                                                   static_cast<int>(channels), static_cast<int>(peaks));
    if (!WriteFile(output, kiv::ColumnFileText(s))) {
        std::fprintf(stderr, "kiv-synth: cannot write %s\n", output.c_str());
        return 1;
    }
    // Written from the same spectrum as the output, so the two belong together. If this write
    // fails, the output file stays behind.
    if (!truth.empty() && !WriteFile(truth, kiv::TruthText(s))) {
        std::fprintf(stderr, "kiv-synth: cannot write %s\n", truth.c_str());
        return 1;
    }
    return 0;
}
