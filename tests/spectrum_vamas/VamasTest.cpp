/*
 * Checks the VAMAS reader through the spectrum loader in two ways. Real files are compared with a
 * table of expected block values and with single known fields, while small files are composed in
 * memory by Block and File, written to a folder of the running process and loaded from there. The
 * composed files show how blocks are grouped into datasets, regions and spectra, which oddities
 * are tolerated and how a refusal is worded. The settings are shared by the whole process, so
 * tests that depend on them or change them reset them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/SpectrumLoader.h"
#include "spectrum/readers/VamasReader.h"

using namespace kiv;

namespace {

struct BlockRow {
    const char* File;
    int Spectrum, Dataset, Points;
    // First and last follow the order in the file, so FirstEnergy may be the larger one.
    double FirstEnergy, LastEnergy, FirstCount, LastCount;
};

const BlockRow kBlocks[] = {
#include "VamasBlockTable.inc"
};

std::string Data(const std::string& name) { return std::string(KIV_TEST_DATA) + "/vamas/" + name; }

// The spectrum belongs to out, which must outlive the reference. An index out of range throws; the
// spectrum there must be one-dimensional. The reference is not const even though out is, which
// lets a test select a dataset on a const outcome.
Spectrum1Dim& OneDim(const LoadOutcome& out, int index) {
    return *dynamic_cast<Spectrum1Dim*>(out.Spectra.at(index).Spectrum.get());
}

// Every block of every real file: channel count, first and last energy and
// count as the file text has them (in file order; the spectrum may hold the
// block reversed so that energies ascend).
TEST(VamasFiles, EveryBlockMatchesTheFileText) {
    ResetSettings();
    std::string loaded;
    LoadOutcome out;
    for (const BlockRow& row : kBlocks) {
        // Neighbouring rows of one file share a single load. Rows that are not grouped by file
        // still give the right result, at the cost of loading again.
        if (loaded != row.File) {
            out = LoadSpectrumFile(Data(row.File), nullptr);
            loaded = row.File;
            ASSERT_TRUE(out.Ok) << row.File;
        }
        SCOPED_TRACE(std::string(row.File) + " spectrum " + std::to_string(row.Spectrum) + " dataset " +
                     std::to_string(row.Dataset));
        ASSERT_LT(row.Spectrum, static_cast<int>(out.Spectra.size()));
        Spectrum1Dim& s = OneDim(out, row.Spectrum);
        ASSERT_EQ(s.PointCount, row.Points);
        ASSERT_LT(row.Dataset, s.DatasetCount);
        // GetCount answers for the selected dataset, so the selection must come before the counts
        // are compared.
        s.SelectDataset(row.Dataset);
        const int last = s.PointCount - 1;
        const bool reversed = row.FirstEnergy > row.LastEnergy;
        // a is the stored index of the file's first point and b that of its last. A block of 111
        // points running from 539 down to 528 gives a = 110 and b = 0.
        const int a = reversed ? last : 0, b = reversed ? 0 : last;
        // Energies are 32-bit reals: within one unit in the last place.
        const double tol = 1.2e-7 * std::max({1.0, std::fabs(row.FirstEnergy), std::fabs(row.LastEnergy)});
        // The tolerance grows with the larger energy of the block: about 6.5e-5 at 539, and never
        // below 1.2e-7 for energies under 1.
        EXPECT_NEAR(s.EnergyTable[a], row.FirstEnergy, tol);
        EXPECT_NEAR(s.EnergyTable[b], row.LastEnergy, tol);
        EXPECT_FLOAT_EQ(s.GetCount(a), static_cast<float>(row.FirstCount));
        EXPECT_FLOAT_EQ(s.GetCount(b), static_cast<float>(row.LastCount));
        // Holds whichever way the file ran.
        EXPECT_LE(s.EnergyTable[0], s.EnergyTable[last]);
    }
}

TEST(VamasFiles, FurtherSpectraAreNamedAfterTheFile) {
    const auto out = LoadSpectrumFile(Data("0-150W.vms"), nullptr);
    ASSERT_TRUE(out.Ok);
    ASSERT_EQ(out.Spectra.size(), 5u);
    EXPECT_EQ(out.Spectra[0].Name, Data("0-150W.vms"));
    EXPECT_EQ(out.Spectra[1].Name, Data("0-150W.vms") + "_1");
    EXPECT_EQ(out.Spectra[4].Name, Data("0-150W.vms") + "_4");
    // Each region names its species and transition, for the window titles.
    const Region& ni = OneDim(out, 1).Regions.at(0);
    EXPECT_EQ(ni.Species, "Ni");
    EXPECT_EQ(ni.Transition, "2p");
    EXPECT_EQ(ni.Name, "Ni 2p");
}

TEST(VamasFiles, BindingEnergyFileKeepsItsBindingEnergies) {
    // start 539, step -0.1, 111 points, "Binding Energy", 1486.7 eV
    const auto out = LoadSpectrumFile(Data("vamas.vms"), nullptr);
    ASSERT_TRUE(out.Ok);
    const Spectrum1Dim& s = OneDim(out, 0);
    EXPECT_TRUE(s.EnergiesAreBinding);
    // The last point is 539 - 110 * 0.1 = 528, and it comes first because the block is stored
    // reversed.
    EXPECT_NEAR(s.EnergyTable.front(), 528.0, 1e-3);
    EXPECT_NEAR(s.EnergyTable.back(), 539.0, 1e-3);
    EXPECT_EQ(s.RootSettingsList[0].ScaleFlags & ScaleBinding, ScaleBinding);
    EXPECT_FLOAT_EQ(s.RootSettingsList[0].Excitation, 1486.7f);
    // Shown on the binding scale: the file's own values, with or without hv.
    EXPECT_NEAR(s.GetEnergy(0, true, 1486.7), 528.0, 1e-3);
    EXPECT_NEAR(s.GetEnergy(0, true, -1.0), 528.0, 1e-3);
    // Kinetic scale with a known hv: hv - BE.
    EXPECT_NEAR(s.GetEnergy(0, false, 1486.7), 958.7, 1e-3);
    EXPECT_EQ(s.EnergyAxis.Unit, "eV");
}

TEST(VamasFiles, KineticFileShowsBindingEnergiesThroughTheExcitation) {
    const auto out = LoadSpectrumFile(Data("survey.vms"), nullptr);
    ASSERT_TRUE(out.Ok);
    const Spectrum1Dim& s = OneDim(out, 0);
    EXPECT_FALSE(s.EnergiesAreBinding);
    EXPECT_NEAR(s.GetEnergy(0, false, 1486.69), 286.69, 1e-3);
    // The same point on the other scale: 1486.69 - 286.69 = 1200.
    EXPECT_NEAR(s.GetEnergy(0, true, 1486.69), 1200.0, 1e-3);
}

TEST(VamasFiles, UncertaintiesFollowTheMode) {
    ResetSettings();
    // Mode 2 gives every point checked here an uncertainty of 1, mode 0 the square root of its
    // count. The file is loaded again after the change, so the test does not depend on whether the
    // mode is applied while loading or while reading.
    Settings().UncertaintyMode = 2;
    auto out = LoadSpectrumFile(Data("vamas.vms"), nullptr);
    ASSERT_TRUE(out.Ok);
    EXPECT_FLOAT_EQ(OneDim(out, 0).GetUncertainty(5), 1.0f);
    Settings().UncertaintyMode = 0;
    out = LoadSpectrumFile(Data("vamas.vms"), nullptr);
    const Spectrum1Dim& s = OneDim(out, 0);
    EXPECT_FLOAT_EQ(s.GetUncertainty(5), std::sqrt(s.GetCount(5)));
    // Puts the settings back for the tests that follow in this process.
    ResetSettings();
}

TEST(VamasFiles, CommentsCarryHeaderAndBlockFields) {
    const auto out = LoadSpectrumFile(Data("vamas.vms"), nullptr);
    const auto& c = OneDim(out, 0).Comments;
    // Compares whole lines, so padding, the blank after the colon and the number of decimals all
    // count: "Technique   :XPS" has no blank where "X energy    : 1486.700000" has one.
    auto has = [&](const std::string& text) { return std::find(c.begin(), c.end(), text) != c.end(); };
    EXPECT_TRUE(has("Institution : CSM"));
    EXPECT_TRUE(has("Expt. Mode  : NORM"));
    EXPECT_TRUE(has("Block 1 ident: O1s_Sect_Sect"));
    EXPECT_TRUE(has("X energy    : 1486.700000"));
    EXPECT_TRUE(has("Technique   :XPS"));
    EXPECT_TRUE(has("Pass energy :200"));
}

// ---- small files written by the tests

struct BlockSpec {
    // The defaults describe five points at 100, 101, 102, 103 and 104. Tests change single fields
    // to make a block continue, repeat or leave the region of another.
    double Start = 100.0, Step = 1.0;
    std::vector<double> Values = std::vector<double>(5, 10.0);
    std::string AbscissaLabel = "Kinetic Energy";
};

// VAMAS fields are known by their position alone, one to a line, so a line added or dropped here
// shifts the meaning of all that follow. The counts of comment lines and of additional parameters
// are 0, so neither list follows. The number of values comes from b.Values and therefore agrees
// with the lines written; after it stand the minimum and maximum, then the values.
std::string Block(const BlockSpec& b, int number) {
    std::ostringstream s;
    s << "block " << number << "\nsample\n2020\n1\n1\n0\n0\n0\n0\n0\nXPS\nAl\n1486.6\n1\n1\n1\n0\n0\nFAT\n20\n1\n4\n0\n1\n1\n0\n0\n"
      << "C\n1s\n-1\n" << b.AbscissaLabel << "\neV\n" << b.Start << "\n" << b.Step << "\n1\ncounts\nd\npulse counting\n0.1\n1\n0\n0\n0\n0\n0\n"
      << b.Values.size() << "\n0\n1\n";
    for (double v : b.Values) s << v << "\n";
    return s.str();
}

// inclusion is the count of the parameter inclusion list followed by its entries, each on a line;
// the default is an empty list, with which every block is written in full. The three zeros after
// it announce no further header entries, and the block count is taken from blocks.
std::string File(const std::vector<BlockSpec>& blocks, const std::string& inclusion = "0\n") {
    std::ostringstream s;
    s << "VAMAS Surface Chemical Analysis Standard Data Transfer Format 1988 May 4\ninst\nmodel\nop\nexp\n0\nNORM\nREGULAR\n1\n0\n"
      << inclusion << "0\n0\n0\n" << blocks.size() << "\n";
    // Blocks are numbered from 1, which the tests use to find "block 1" in the text.
    for (size_t i = 0; i < blocks.size(); ++i) s << Block(blocks[i], static_cast<int>(i) + 1);
    s << "end of experiment\n";
    return s.str();
}

// Gives each test an empty-handed start: default settings and a folder that is removed again
// afterwards.
class VamasFixture : public ::testing::Test {
protected:
    // Returns the path to load. Without a name every call writes the same file, so a test that
    // writes several texts must load each before writing the next.
    std::string Write(const std::string& text, const std::string& name = "t.vms") {
        const std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void SetUp() override {
        // The process id keeps test programs running in parallel out of each other's folders;
        // tests within one process run in turn and can reuse the name.
        dir_ = std::filesystem::temp_directory_path() / ("kiv_vamas_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        ResetSettings();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

TEST_F(VamasFixture, RepeatedRegionBecomesDatasets) {
    BlockSpec b;
    const auto out = LoadSpectrumFile(Write(File({b, b, b})), nullptr);
    ASSERT_TRUE(out.Ok);
    ASSERT_EQ(out.Spectra.size(), 1u);
    // Equal start, step and length make the blocks repeats of one region: three datasets over the
    // same 5 energies, not 15 points.
    EXPECT_EQ(OneDim(out, 0).DatasetCount, 3);
    EXPECT_EQ(OneDim(out, 0).PointCount, 5);
}

TEST_F(VamasFixture, ContinuingRegionsShareOneSpectrum) {
    BlockSpec a, b;
    // The first block ends at 100 + 4 * 1 = 104.
    b.Start = 104.0;  // where the first one ends
    const auto out = LoadSpectrumFile(Write(File({a, b})), nullptr);
    ASSERT_TRUE(out.Ok);
    ASSERT_EQ(out.Spectra.size(), 1u);
    EXPECT_EQ(OneDim(out, 0).RegionCount, 2);
    // The energy 104 is held twice, once for each region; joining does not merge the common point.
    EXPECT_EQ(OneDim(out, 0).PointCount, 10);
}

TEST_F(VamasFixture, DistantRegionsOpenFurtherSpectra) {
    BlockSpec a, b;
    // Far beyond the 104 where the first block ends, so the block cannot continue that spectrum.
    b.Start = 500.0;
    const std::string path = Write(File({a, b}));
    const auto out = LoadSpectrumFile(path, nullptr);
    ASSERT_TRUE(out.Ok);
    ASSERT_EQ(out.Spectra.size(), 2u);
    EXPECT_EQ(out.Spectra[1].Name, path + "_1");
    EXPECT_NEAR(OneDim(out, 1).EnergyTable[0], 500.0, 1e-4);
}

TEST_F(VamasFixture, SameStartAndStepButOtherLengthIsAnotherRegion) {
    BlockSpec a, b;
    // 7 values against 5: start and step alone do not make a repeat, since all datasets of a
    // spectrum share one point count.
    b.Values.assign(7, 3.0);
    const auto out = LoadSpectrumFile(Write(File({a, b})), nullptr);
    ASSERT_TRUE(out.Ok);
    ASSERT_EQ(out.Spectra.size(), 2u);
    EXPECT_EQ(OneDim(out, 1).PointCount, 7);
}

TEST_F(VamasFixture, BindingLabelInAnyCaseMarksBindingScale) {
    for (const char* label : {"binding energy", "BINDING ENERGY", "Binding Energy"}) {
        BlockSpec b;
        b.AbscissaLabel = label;
        b.Values = {1, 2, 3, 4, 5};
        const auto out = LoadSpectrumFile(Write(File({b})), nullptr);
        ASSERT_TRUE(out.Ok) << label;
        EXPECT_TRUE(OneDim(out, 0).EnergiesAreBinding) << label;
        EXPECT_TRUE(OneDim(out, 0).RootSettingsList[0].ScaleFlags & ScaleBinding);
    }
}

TEST_F(VamasFixture, InclusionListKeepsOnlyListedParametersAfterTheFirstBlock) {
    BlockSpec a;
    // The list has 3 entries, parameters 1, 2 and 3: year, month and day. Later blocks give only
    // these; start, step and labels carry over from the first block, which is why the second block
    // becomes a dataset of the same region.
    std::string text = File({a}, "3\n1\n2\n3\n");
    // A second block holding identifiers, year, month, day and the values.
    const std::string second = "block 2\nsample\n2021\n2\n3\n5\n0\n1\n0\n1\n2\n3\n4\n";
    // Replacing zero characters inserts the block in front of the end line. The header's block
    // count has to be raised with it, as it says how many blocks follow.
    text.replace(text.find("end of experiment"), 0, second);
    // The block count stands just before the first block.
    text.replace(text.find("\n1\nblock 1"), 3, "\n2\n");
    const auto out = LoadSpectrumFile(Write(text), nullptr);
    ASSERT_TRUE(out.Ok) << out.Message;
    ASSERT_EQ(out.Spectra.size(), 1u);
    EXPECT_EQ(OneDim(out, 0).DatasetCount, 2);
    OneDim(out, 0).SelectDataset(1);
    // The values of the second block are 0 to 4, so its last count tells it apart from the first
    // block's constant 10.
    EXPECT_FLOAT_EQ(OneDim(out, 0).GetCount(4), 4.0f);
}

TEST_F(VamasFixture, ToleratedOddities) {
    BlockSpec b;
    std::string text = "\r\n\r\n" + File({b}) + "\r\n\r\n";
    // CRLF everywhere and trailing blanks on numeric lines.
    std::string crlf;
    for (char c : text) {
        // "5\n" becomes "5 \r\n". The line breaks added around the text already had a CR and
        // become "\r \r\n", so blank lines made of stray characters are covered too.
        if (c == '\n') crlf += " \r";
        crlf += c;
    }
    const auto out = LoadSpectrumFile(Write(crlf), nullptr);
    ASSERT_TRUE(out.Ok);
    EXPECT_EQ(OneDim(out, 0).PointCount, 5);
}

// Line number (from 1) of the first occurrence of what in text.
int LineOf(const std::string& text, const std::string& what) {
    // what must occur in text. When it begins with a line break, the result is the line which that
    // break ends, so the first full line of what is one further on; the callers add their offsets
    // accordingly.
    const size_t at = text.find(what);
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n')) + 1;
}

// A file that is not VAMAS is left to the other readers; a VAMAS file that
// cannot be read is refused with the reason and the line, never read as
// zeros.
TEST_F(VamasFixture, RefusedFilesSayWhy) {
    BlockSpec b;
    // Distinct values make the second one findable in the text.
    b.Values = {10, 11, 12, 13, 14};
    const std::string good = File({b});
    // The number of values, minimum, maximum and the first two values. Searching for them together
    // avoids a match on some other 5 or 11.
    const std::string values = "\n5\n0\n1\n10\n11\n";
    // The last three characters of values are "11\n", so stepping back 3 from its end lands on the
    // second value, and 2 characters are replaced.
    auto withValue = [&](const std::string& token) {
        std::string t = good;
        t.replace(t.find(values) + values.size() - 3, 2, token);  // the second value
        return t;
    };
    // Changes the first occurrence only; what has to be long enough to single out the intended
    // line.
    auto replaced = [&](const std::string& what, const std::string& by) {
        std::string t = good;
        t.replace(t.find(what), what.size(), by);
        return t;
    };
    // LineOf gives the line before the "5"; from there 5, 0, 1, 10 and 11 are lines +1 to +5.
    const int secondValue = LineOf(good, values) + 5;
    // Here the match begins at the break before "100", so the start energy is one line further.
    const int start = LineOf(good, "\n100\n1\n1\ncounts") + 1;
    // With too many values announced the reader runs on into "end of experiment" and stops at its
    // first word, hence 'end'. "nan" and "-inf" are spellings that C number parsing accepts, and
    // 1e400 exceeds the largest double of about 1.8e308; all three must be refused like plain
    // text.
    const struct {
        const char* Name;
        std::string Text;
        std::string Reason;
    } cases[] = {
        {"no VAMAS line", "VAMOS\n" + good.substr(good.find('\n') + 1), "not a spectrum of any known format ("},
        {"no end line", good.substr(0, good.find("end of experiment")),
         "the file ends early, at line " + std::to_string(LineOf(good, "end of experiment"))},
        {"comment count not a number", replaced("exp\n0\n", "exp\nx\n"), "unreadable number 'x' at line 6"},
        {"more values announced than present", replaced("\n5\n0\n1\n", "\n999999\n0\n1\n"),
         "unreadable number 'end' at line " + std::to_string(LineOf(good, "end of experiment"))},
        {"letters before digits", withValue("x237"), "unreadable number 'x237' at line " + std::to_string(secondValue)},
        {"characters after digits", withValue("6#82"), "unreadable number '6#82' at line " + std::to_string(secondValue)},
        {"not a number", withValue("nan"), "unreadable number 'nan' at line " + std::to_string(secondValue)},
        {"infinite", withValue("-inf"), "unreadable number '-inf' at line " + std::to_string(secondValue)},
        {"beyond a double", withValue("1e400"), "unreadable number '1e400' at line " + std::to_string(secondValue)},
        {"abscissa start", replaced("\n100\n1\n1\ncounts", "\ninf\n1\n1\ncounts"),
         "unreadable number 'inf' at line " + std::to_string(start)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = Write(c.Text);
        const auto out = LoadSpectrumFile(path, nullptr);
        EXPECT_FALSE(out.Ok);
        EXPECT_NE(out.Message.find(path), std::string::npos) << out.Message;
        EXPECT_NE(out.Message.find(c.Reason), std::string::npos) << out.Message;
    }
    // The unedited text loads, so each refusal above comes from its one edit.
    EXPECT_TRUE(LoadSpectrumFile(Write(good), nullptr).Ok);
}

TEST(VamasCodes, LookupTables) {
    EXPECT_EQ(VamasReader::ExperimentModeCode("NOEXP"), 9);
    EXPECT_EQ(VamasReader::ExperimentModeCode("MAP"), 1);
    // A name outside the table gives -1 instead of an error.
    EXPECT_EQ(VamasReader::ExperimentModeCode("other"), -1);
    EXPECT_EQ(VamasReader::ScanModeCode("MAPPING"), 3);
    EXPECT_EQ(VamasReader::TechniqueCode("AES diff"), 1);
    EXPECT_EQ(VamasReader::TechniqueCode("XRF"), 14);
}

}  // namespace
