/*
 * Feeds cut, random and contradictory files to LoadSpectrumFile and checks that it either refuses
 * them or returns spectra that can be used. The fixture writes each input below a directory of its
 * own, and Load then opens it and walks through whatever was returned. Most tests accept a refusal
 * as readily as a success; those that demand one look at Ok directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/Spectrum2Dim.h"
#include "spectrum/SpectrumLoader.h"

using namespace kiv;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the \r\n pairs, which the search for a count line in a later test depends on.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Hostile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kiv_hostile_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        ResetSettings();
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = fs::path(dir_) / name;
        // A name may hold directories, as "s/RESULTS/x" does.
        fs::create_directories(path.parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is used. Truncating lets one name serve for many inputs.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path.string();
    }
    // Loads; a loaded spectrum must be usable throughout.
    void Load(const std::string& path) {
        // Ok is not checked, since refusing a damaged file is a proper outcome.
        const auto out = LoadSpectrumFile(path, nullptr);
        for (const auto& l : out.Spectra)
            if (auto* s = dynamic_cast<Spectrum1Dim*>(l.Spectrum.get())) {
                ASSERT_GE(s->PointCount, 1);
                // Must hold before the loop below, which indexes the energy table by PointCount.
                ASSERT_EQ(static_cast<int>(s->EnergyTable.size()), s->PointCount);
                for (int d = 0; d < s->DatasetCount; ++d) {
                    s->SelectDataset(d);
                    // The results do not matter; the calls read the channels of each dataset and
                    // would run out of bounds if the tables were shorter than announced.
                    s->MaxCount(0, s->PointCount - 1, true);
                    s->NearestChannel(s->EnergyTable[s->PointCount / 2]);
                }
            } else if (auto* image = dynamic_cast<Spectrum2Dim*>(l.Spectrum.get())) {
                ASSERT_EQ(static_cast<int>(image->EnergyTable.size()), image->PointCount);
                for (int row = 0; row < image->Rows; ++row)
                    for (int column = 0; column < image->Columns; ++column) image->GetMatrixValue(0, row, column);
            }
    }
    // Every prefix of the text, each as a file of its own.
    void EveryPrefix(const std::string& name, const std::string& bytes, size_t stride = 1) {
        // Starts with the empty file. With a stride of 1 it ends with the complete text; a larger
        // stride may step over the full length.
        for (size_t n = 0; n <= bytes.size(); n += stride) Load(Write(name, bytes.substr(0, n)));
    }
    std::string dir_;
};

const char* const kSmallFormats[] = {
    // Isotop, TRV-11, TRV-13, Leybold, column, TRV-21
    "100 1 110 0.5 3 11 0 1 0 0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n",
    "7 3 0 0 2 20 10 1 0 11\n1 2 3 4 5 6 7 8 9 10 11\n",
    "7 3 0 0 2 20 10 1 2 11\n" "1 2 3 4 5 6 7 8 9 10 11 1 2 3 4 5 6 7 8 9 10 11 1 2 3 4 5 6 7 8 9 10 11\n",
    "LEYBOLD\n110 100 1 2 0.5 11 0 0 counts\n1 2 3 4 5 6 7 8 9 10 11\n",
    "E C\n1,2\n2,3\n3,4\n4,5\n5,6\n6,7\n7,8\n8,9\n9,10\n10,11\n11,12\n12,13\n",
    "NA2?Al01+00C 01+00ID0011486.6\n3 4 0 1 0 1 1\n1 0 0 0 1\n100 1 102 0\n0 0 0 0 0 0 0 0 0\n0 0 0 0 5\nc\n"
    "10 1 100 50\n20 2 101 60\n30 3 102 -5\n",
};

TEST_F(Hostile, TruncatedTextFormatsAtEveryLength) {
    int i = 0;
    for (const char* text : kSmallFormats) EveryPrefix("small" + std::to_string(i++) + ".dat", text);
}

TEST_F(Hostile, TruncatedVamasAtEveryLength) {
    const std::string data = std::string(KIV_TEST_DATA) + "/vamas/";
    EveryPrefix("v.vms", ReadFile(data + "vamas.vms"));
    // Larger files: a prime stride visits every part of the structure.
    EveryPrefix("m.npl", ReadFile(data + "Mutlipak_vms.npl"), 97);
    // The larger strides keep the number of loads down while the cuts still fall at varying places
    // within lines.
    EveryPrefix("i.vms", ReadFile(data + "irregular.vms"), 101);
    EveryPrefix("a.vms", ReadFile(data + "ARXPS.vms"), 211);
}

TEST_F(Hostile, TruncatedScientaTextAtEveryLength) {
    EveryPrefix("ses.txt", ReadFile(std::string(KIV_TEST_DATA) + "/scienta/ses_two_regions.txt"));
}

TEST_F(Hostile, TruncatedBinaryFormatsAtEveryLength) {
    // A header of 512 bytes and 256 values of four bytes make 1536 bytes. Cutting every 7 bytes
    // also stops inside values, not just between them.
    std::string mca(512, '\0');
    mca[356] = 1, mca[357] = 23, mca[510] = 123, mca[267] = 1;
    for (int i = 0; i < 256; ++i) mca += std::string("\x05\x00\x00\x01", 4);
    EveryPrefix("mca.bin", mca, 7);
    // Six bytes in front of 5120 data bytes, 5126 in all.
    std::string matrix = std::string("\x10\x00\x02\x00\x0a\x00", 6) + std::string(5120, '\x07');
    EveryPrefix("m.bin", matrix, 5);
}

TEST_F(Hostile, ScientaSetWithDamagedMembers) {
    std::string results;
    // Appends the low byte first, so 600 is written as 58 02 in hexadecimal.
    auto put16 = [](std::string& s, int v) { s.push_back(static_cast<char>(v & 0xff)), s.push_back(static_cast<char>(v >> 8)); };
    put16(results, 600);
    // Two bytes are already written and 4 * 41 + 24 = 188 follow, so the 11 lands at offset 190;
    // padding then brings the file to 256 bytes.
    results += std::string(4 * 41 + 24, '\0');
    put16(results, 11);
    results.resize(256, '\x01');
    const std::string regions(300, '\x02');
    Write("s/SPECIFIC/x", "s");
    Write("s/RESULTS/x", results);
    // Only the REGIONS member is cut, while loading goes through the intact RESULTS member, so the
    // fault lies in a file other than the one opened.
    for (size_t n = 0; n <= regions.size(); n += 3) {
        Write("s/REGIONS/x", regions.substr(0, n));
        Load(dir_ + "/s/RESULTS/x");
    }
    // With a member gone the set must be refused, even when opened through one that is present.
    fs::remove(dir_ + "/s/REGIONS/x");
    EXPECT_FALSE(LoadSpectrumFile(dir_ + "/s/SPECIFIC/x", nullptr).Ok);
}

TEST_F(Hostile, BinaryGarbage) {
    // The fixed seed repeats the same bytes in every run, so a failure can be reproduced.
    std::mt19937 random(12345);
    // The list includes 1536 and 5126, the full lengths of the two binary inputs built above.
    for (size_t size : {1u, 6u, 7u, 100u, 512u, 1536u, 4096u, 5126u}) {
        for (int round = 0; round < 8; ++round) {
            std::string bytes(size, '\0');
            for (auto& c : bytes) c = static_cast<char>(random());
            // Odd rounds start like the last of the small text formats, so that random bytes also
            // follow a familiar beginning.
            if (size >= 6 && round % 2) bytes[0] = 'N', bytes[1] = 'A', bytes[2] = '2', bytes[3] = '?';
            Load(Write("g.bin", bytes));
        }
    }
}

TEST_F(Hostile, AbsurdSizesAndNumbers) {
    const char* const texts[] = {
        // TRV-13 announcing 31999 datasets of 31999 points in a few bytes
        "7 3 0 0 1 31998 10 1 31998 31999\n1 2 3\n",
        // Isotop with a huge and a negative point count
        "0 1 31998 0 1 31999 0 1 0 0\n1\n",
        "0 -1 -5 0 1 -4 0 1 0 0\n1\n",
        // NaN and infinity tokens in the counts
        "100 1 110 0.5 3 11 0 1 0 0\nnan inf -inf 1e999 NaN 5 6 7 8 9 10\n",
        // VAMAS header with negative and enormous counts
        "VAMAS\na\nb\nc\nd\n-1\nNORM\nREGULAR\n1\n0\n0\n0\n0\n0\n1\n",
        "VAMAS\na\nb\nc\nd\n0\nNORM\nREGULAR\n1\n2000000000\n",
        "VAMAS\na\nb\nc\nd\n0\nNORM\nREGULAR\n1\n0\n-2000000000\n1\n",
        "VAMAS\na\nb\nc\nd\n0\nNORM\nREGULAR\n1\n0\n0\n0\n0\n2000000000\n-7\n",
        "VAMAS\na\nb\nc\nd\n0\nNORM\nREGULAR\n1\n0\n0\n0\n0\n0\n2000000000\nend of experiment\n",
    };
    int i = 0;
    for (const char* text : texts) Load(Write("absurd" + std::to_string(i++) + ".dat", text));
}

TEST_F(Hostile, VamasAnnouncingMoreValuesThanItHolds) {
    std::string text = ReadFile(std::string(KIV_TEST_DATA) + "/vamas/vamas.vms");
    const size_t at = text.find("\r\n111\r\n");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 7, "\r\n2147483647\r\n");
    EXPECT_FALSE(LoadSpectrumFile(Write("big.vms", text), nullptr).Ok);
    // The position is unchanged, and 14 covers the ten digits written before plus two line ends of
    // two bytes each.
    text.replace(at, 14, "\r\n-111\r\n");
    EXPECT_FALSE(LoadSpectrumFile(Write("neg.vms", text), nullptr).Ok);
}

TEST_F(Hostile, KeptFuzzInputs) {
    const fs::path kept = fs::path(KIV_TEST_DATA) / "fuzz";
    // Reports the test as skipped when the directory is absent, instead of letting it pass without
    // loading a file.
    if (!fs::exists(kept)) GTEST_SKIP();
    for (const auto& entry : fs::recursive_directory_iterator(kept))
        if (entry.is_regular_file() && entry.path().filename() != "README.md") Load(entry.path().string());
}

}  // namespace
