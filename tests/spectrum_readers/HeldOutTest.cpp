// The held-out check: every file of the shared collection of real spectra
// (../shared/testdata beside the source tree) that xylib reads opens here
// with the same blocks, energies and counts as xylib's xyconv gives. Skips
// when the collection or xyconv is not there. Prints which files open in
// both, and why the others open in one only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "settings/EvaluationSettings.h"
#include "spectrum/ReaderRegistry.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/SpectrumLoader.h"
#include "spectrum/readers/TextTable.h"

using namespace kiv;
namespace fs = std::filesystem;

namespace {

std::string CollectionDir() {
    std::vector<std::string> candidates;
    if (const char* dir = std::getenv("KIV_HELD_OUT_DATA")) candidates.push_back(dir);
    candidates.push_back(std::string(KIV_SOURCE_DIR) + "/../shared/testdata");
    candidates.push_back("/work/shared/testdata");
    for (const std::string& c : candidates) {
        std::error_code ec;
        if (fs::is_directory(c, ec)) return c;
    }
    return {};
}

struct Block {
    std::string Name;
    std::vector<double> X, Y;
};

// The blocks xyconv reads from path as the given file type ("" lets it
// guess); false with why when it does not read the file.
bool Xyconv(const std::string& type, const std::string& path, std::vector<Block>& blocks, std::string& why) {
    const std::string out = testing::TempDir() + "/held_out.xy", err = testing::TempDir() + "/held_out.err";
    const std::string command = "xyconv " + (type.empty() ? std::string() : "-t " + type + " ") + "'" + path + "' '" + out +
                                "' >/dev/null 2>'" + err + "'";
    fs::remove(out);
    if (std::system(command.c_str()) != 0) {
        std::ifstream e(err);
        std::getline(e, why);
        return false;
    }
    std::string text;
    ReadWholeFile(out, text);
    blocks.clear();
    std::vector<double> row;
    for (const TextLine& line : SplitLines(text)) {
        const std::string_view l = line.Text;
        if (l.rfind("### block", 0) == 0) {
            blocks.push_back(Block{std::string(l.substr(std::min<size_t>(l.size(), 10))), {}, {}});
            continue;
        }
        if (l.empty() || l[0] == '#') continue;
        row.clear();
        if (ParseNumbers(l, false, row) != LineKind::Numbers || row.size() < 2) continue;
        if (blocks.empty()) blocks.emplace_back();
        blocks.back().X.push_back(row[0]);
        blocks.back().Y.push_back(row[1]);
    }
    blocks.erase(std::remove_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.X.empty(); }), blocks.end());
    if (blocks.empty()) why = "no data";
    return !blocks.empty();
}

// The xylib reader for the format our reader recognised; empty when xylib
// has none.
std::string XylibType(const std::string& reader, const std::string& path) {
    if (reader == "VAMAS") return "vamas";
    if (reader == "SPECS xy") return "specsxy";
    if (reader == "Column text") return Lower(ExtensionOf(path)) == "csv" ? "csv" : "text";
    return {};
}

struct Series {
    std::vector<double> X, Y;
};

// xyconv writes six decimals; we keep 32-bit reals.
bool Near(double ours, double theirs) { return std::fabs(ours - theirs) <= 1e-6 + 1e-6 * std::fabs(theirs); }

// Whether the block (in ascending energy) is a run of channels of a series.
bool Contains(const Series& s, Block b) {
    if (b.X.size() > 1 && b.X.front() > b.X.back()) {
        std::reverse(b.X.begin(), b.X.end());
        std::reverse(b.Y.begin(), b.Y.end());
    }
    for (size_t start = 0; start + b.X.size() <= s.X.size(); ++start) {
        if (!Near(s.X[start], b.X[0])) continue;
        bool all = true;
        for (size_t i = 0; i < b.X.size() && all; ++i) all = Near(s.X[start + i], b.X[i]) && Near(s.Y[start + i], b.Y[i]);
        if (all) return true;
    }
    return false;
}

// xylib's generic text reader takes every row of numbers of a multi-region
// export as one block (its first two columns). Then our spectra, in file
// order, must be those rows: each spectrum's counts forwards or backwards,
// its energies as they are or as excitation minus them (a kinetic-energy
// first column beside our binding energies).
void CompareRows(const LoadOutcome& out, const std::vector<Block>& blocks) {
    Block all;
    for (const Block& b : blocks) {
        all.X.insert(all.X.end(), b.X.begin(), b.X.end());
        all.Y.insert(all.Y.end(), b.Y.begin(), b.Y.end());
    }
    size_t at = 0;
    for (const LoadedSpectrum& l : out.Spectra) {
        auto* s = dynamic_cast<Spectrum1Dim*>(l.Spectrum.get());
        ASSERT_NE(s, nullptr);
        const size_t n = static_cast<size_t>(s->PointCount);
        ASSERT_LE(at + n, all.X.size()) << l.Name;
        const double hv = s->RootSettingsList[0].Excitation;
        auto same = [&](bool backwards) {
            for (size_t i = 0; i < n; ++i) {
                const size_t k = at + (backwards ? n - 1 - i : i);
                const double e = s->EnergyTable[i];
                if (!Near(s->GetCount(static_cast<int>(i)), all.Y[k]) || !(Near(e, all.X[k]) || Near(hv - e, all.X[k])))
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(same(false) || same(true)) << l.Name << " is not rows " << at + 1 << " to " << at + n;
        at += n;
    }
    EXPECT_EQ(at, all.X.size()) << "rows of numbers in all";
}

}  // namespace

TEST(HeldOut, EveryFileXylibReadsOpensWithItsBlocks) {
    const std::string dir = CollectionDir();
    if (dir.empty()) GTEST_SKIP() << "no collection of real spectra beside the source tree";
    if (std::system("xyconv -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "xyconv (package libxy-bin) is not installed";
    ResetSettings();
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file() && e.path().extension() != ".md") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());

    std::ostringstream summary;
    int both = 0;
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        const std::string shortName = path.substr(dir.size() + 1);
        const LoadOutcome out = LoadSpectrumFile(path, nullptr);
        const std::string reader = out.Ok ? ReaderRegistry::Instance().Recognise(path).ReaderName : std::string();
        std::string type = XylibType(reader, path), why;
        const bool generic = type.empty();
        std::vector<Block> blocks;
        // Without a reader for the format, xylib may still read the numbers
        // as plain text.
        const bool xylib = Xyconv(generic ? "text" : type, path, blocks, why);
        if (generic) type = "only as plain text";
        summary << "  " << shortName << ": ours " << (out.Ok ? reader : "refused (" + out.Message + ")") << "; xylib "
                << (xylib ? type + ", " + std::to_string(blocks.size()) + " blocks" : "no (" + why + ")") << "\n";
        if (xylib && !out.Ok) ADD_FAILURE() << "xylib reads it, we do not: " << out.Message;
        if (!xylib || !out.Ok) continue;
        ++both;
        if (generic) {
            CompareRows(out, blocks);
            continue;
        }

        std::vector<Series> ours;
        size_t ourPoints = 0, theirPoints = 0;
        for (const LoadedSpectrum& l : out.Spectra) {
            auto* s = dynamic_cast<Spectrum1Dim*>(l.Spectrum.get());
            ASSERT_NE(s, nullptr);
            for (int d = 0; d < s->DatasetCount; ++d) {
                s->SelectDataset(d);
                Series series;
                for (int i = 0; i < s->PointCount; ++i) {
                    series.X.push_back(s->EnergyTable[i]);
                    series.Y.push_back(s->GetCount(i));
                }
                ourPoints += series.X.size();
                ours.push_back(std::move(series));
            }
        }
        for (const Block& b : blocks) {
            theirPoints += b.X.size();
            EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [&](const Series& s) { return Contains(s, b); }))
                << "block '" << b.Name << "' (" << b.X.size() << " points from " << b.X.front() << ") is not among ours";
        }
        EXPECT_EQ(ourPoints, theirPoints) << "points in all blocks";
    }
    std::cout << "Files of " << dir << ", " << both << " of " << files.size() << " read by both:\n" << summary.str();
    EXPECT_GT(both, 0);
}
