/*
 * Builds small spectrum files in a scratch directory, loads them through LoadSpectrumFile, and
 * checks the energies, counts, uncertainties, settings and messages that come back. Text files are
 * literals or come from Lines and Numbered, while binary formats are assembled with Bytes. The
 * Readers fixture gives each test a fresh directory and reset settings, and real column files are
 * read from KIV_TEST_DATA. More than one reader can accept the same file, so several tests also
 * check which reader took it, and the last one fixes the order of the registry.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/EvaluationSettings.h"
#include "spectrum/ReaderRegistry.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/Spectrum2Dim.h"
#include "spectrum/SpectrumLoader.h"
#include "spectrum/readers/ColumnReader.h"
#include "spectrum/readers/MatrixReader.h"
#include "spectrum/readers/ScientaReader.h"
#include "../support/FakeUi.h"

using namespace kiv;
namespace fs = std::filesystem;

namespace {


// Little-endian byte builder.
struct Bytes {
    std::string Data;
    // Keeps only the low eight bits of v. Like the other builders it returns the object, so that a
    // record can be written as one chain in file order.
    Bytes& U8(int v) { Data.push_back(static_cast<char>(v)); return *this; }
    // Low byte first: 600, which is 0x0258, becomes 58 02. Masking lets values above the signed
    // 16-bit range, such as 60000, through as their bit pattern.
    Bytes& I16(int v) { U8(v & 0xff); return U8((v >> 8) & 0xff); }
    Bytes& I32(uint32_t v) { for (int i = 0; i < 4; ++i) U8((v >> (8 * i)) & 0xff); return *this; }
    // Copies the bit pattern into an integer and emits it by shifts, so the output is
    // little-endian whatever the byte order of the host.
    Bytes& F64(double v) { uint64_t b; std::memcpy(&b, &v, 8); for (int i = 0; i < 8; ++i) U8((b >> (8 * i)) & 0xff); return *this; }
    // Takes n + 1 bytes: a length byte, then the text filled up with zeros to n. The length is
    // taken before the resize, so text must not be longer than n or the two would disagree.
    Bytes& Counted(const std::string& text, int n) { U8(static_cast<int>(text.size())); std::string t = text; t.resize(n, '\0'); Data += t; return *this; }
    // Sets the total size of the data, not the number of bytes to add. A size below the current
    // one cuts the end off, which the matrix test uses to make a file one byte short.
    Bytes& Pad(size_t size) { Data.resize(size, '\0'); return *this; }
};

class Readers : public ::testing::Test {
protected:
    // The process id keeps test programs running side by side out of each other's files. Tests
    // within one process reuse the same name, so they depend on TearDown to empty it in between.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("kiv_readers_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        ResetSettings();
    }
    // remove_all deletes symbolic links without following them, so the looping links of the
    // failure test go as well.
    void TearDown() override { fs::remove_all(dir_); }
    // The name may contain directories, which are created first. Binary mode keeps carriage
    // returns and zero bytes as given, and the temporary stream closes at the end of its
    // statement, so the file is complete before its path is returned. An existing file of that
    // name is replaced.
    std::string Write(const std::string& name, const std::string& text) {
        const fs::path path = fs::path(dir_) / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // The result must hold a one-dimensional spectrum first: at(0) throws on an empty list, but
    // the cast is dereferenced without a check. The reference points into out, which has to
    // outlive it.
    static Spectrum1Dim& One(const LoadOutcome& out) { return *dynamic_cast<Spectrum1Dim*>(out.Spectra.at(0).Spectrum.get()); }
    std::string dir_;
};

std::string Lines(int n, const std::string& each) {
    std::string s;
    for (int i = 0; i < n; ++i) s += each + "\n";
    return s;
}

// Row i holds 100 + i and 10 * i + 1, so Numbered(12) runs from "100 1" to "111 111". The first
// energy is therefore 100 and the first count 1.
std::string Numbered(int n, const std::string& sep = " ") {
    std::string s;
    for (int i = 0; i < n; ++i) s += std::to_string(100 + i) + sep + std::to_string(10 * i + 1) + "\n";
    return s;
}

// ---- column format

// Column files as people write them: what each becomes.
TEST_F(Readers, ColumnFilesAsWritten) {
    // Where no column is taken as uncertainty, the expected value is the square root of the count:
    // 100 gives 10. A third column that is a labelled component, a running index or a second
    // energy scale must not be taken for one. Rows that start again at the first energy become
    // another dataset when the sweeps are equally long (3 + 3 rows), and another spectrum when
    // they are not (3 + 2 rows).
    const struct {
        const char* Name;
        std::string Text;
        int Spectra, Points, Datasets;
        double FirstEnergy, FirstCount;
        double Uncertainty;  // of channel 0 of dataset 0
        double LastDatasetCount = 0;  // count of channel 0 of the last dataset
    } cases[] = {
        {"two data lines", "1 10\n2 20\n", 1, 2, 1, 1, 10, std::sqrt(10.0)},
        {"last line without line feed", "1 10\n2 20\n3 30", 1, 3, 1, 1, 10, std::sqrt(10.0)},
        {"carriage returns alone", "E C\r1 10\r2 20\r3 30\r", 1, 3, 1, 1, 10, std::sqrt(10.0)},
        {"decimal commas and tabs", "E\tC\n1,5\t10,25\n2,5\t20,5\n", 1, 2, 1, 1.5, 10.25, std::sqrt(10.25)},
        {"decimal commas and semicolons", "1,5;10\n2,5;20\n", 1, 2, 1, 1.5, 10, std::sqrt(10.0)},
        {"commas between values", "1.5,10\n2.5,20\n", 1, 2, 1, 1.5, 10, std::sqrt(10.0)},
        {"labelled uncertainty", "E counts sigma\n1 100 50\n2 200 60\n3 300 70\n", 1, 3, 1, 1, 100, 50},
        {"labelled component", "KE counts C1s\n1 100 5\n2 200 6\n3 300 4\n", 1, 3, 1, 1, 100, 10},
        {"plausible uncertainty", "1.5 100 10\n2.5 100 11\n3.5 100 9\n4.5 100 12\n", 1, 4, 1, 1.5, 100, 10},
        {"index column", "1 100 0\n2 100 1\n3 100 2\n", 1, 3, 1, 1, 100, 10},
        {"binding energy column", "100 1e6 1386\n101 1e6 1385\n102 1e6 1384\n", 1, 3, 1, 100, 1e6, 1000},
        {"appended sweeps", "1 10\n2 20\n3 30\n1 11\n2 21\n3 31\n", 1, 3, 2, 1, 10, std::sqrt(10.0), 11},
        {"sweeps of other lengths", "1 10\n2 20\n3 30\n1 11\n2 21\n", 2, 3, 1, 1, 10, std::sqrt(10.0)},
        {"header of numbers", "2019\n1 10\n2 20\n", 1, 2, 1, 1, 10, std::sqrt(10.0)},
        {"blank lines in header and data", "2019\r\n\r\nE C\r\n1 10\r\n\r\n2 20\r\n", 1, 2, 1, 1, 10, std::sqrt(10.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto out = LoadSpectrumFile(Write("c.dat", c.Text), nullptr);
        ASSERT_TRUE(out.Ok) << out.Message;
        ASSERT_EQ(static_cast<int>(out.Spectra.size()), c.Spectra);
        auto& s = One(out);
        ASSERT_EQ(s.PointCount, c.Points);
        ASSERT_EQ(s.DatasetCount, c.Datasets);
        // GetCount and GetUncertainty read the selected dataset, so the selection has to come
        // before the checks.
        s.SelectDataset(0);
        EXPECT_FLOAT_EQ(s.EnergyTable[0], static_cast<float>(c.FirstEnergy));
        EXPECT_FLOAT_EQ(s.GetCount(0), static_cast<float>(c.FirstCount));
        EXPECT_FLOAT_EQ(s.GetUncertainty(0), static_cast<float>(c.Uncertainty));
        if (c.Datasets > 1) {
            s.SelectDataset(c.Datasets - 1);
            EXPECT_FLOAT_EQ(s.GetCount(0), static_cast<float>(c.LastDatasetCount));
        }
    }
}

// A token that is no number after the first data line refuses the file; it
// never turns the lines before it into header.
TEST_F(Readers, ColumnFileWithAWordAmongTheNumbers) {
    // Library number parsers commonly accept "nan" and "inf", and 1e400 overflows a double, so
    // these need refusing on purpose. The other two cover a placeholder and a number with letters
    // attached. The message must quote the token and count lines from 1.
    for (const char* token : {"nan", "inf", "1e400", "--", "12a"}) {
        SCOPED_TRACE(token);
        const std::string path = Write("w.dat", "1 10\n2 20\n3 " + std::string(token) + "\n4 40\n");
        const auto out = LoadSpectrumFile(path, nullptr);
        EXPECT_FALSE(out.Ok);
        EXPECT_NE(out.Message.find("unreadable number '" + std::string(token) + "' at line 3"), std::string::npos)
            << out.Message;
    }
    // The first data lines fix the column count. A wider line later refuses the file even though
    // each of its numbers is readable.
    const auto out = LoadSpectrumFile(Write("r.dat", "1 10\n2 20\n3 30 5\n"), nullptr);
    EXPECT_NE(out.Message.find("line 3 holds 3 numbers where the lines before hold 2"), std::string::npos) << out.Message;
}

// The three text lines must survive as comments in file order, and the word "Binding" in one of
// them has to set both the scale flag and EnergiesAreBinding.
TEST_F(Readers, ColumnHeaderWithBinding) {
    const auto out = LoadSpectrumFile(Write("h.dat", "title\nBinding energy [eV]\nsample\n" + Numbered(12)), nullptr);
    ASSERT_TRUE(out.Ok);
    const auto& s = One(out);
    EXPECT_EQ(s.Comments, (std::vector<std::string>{"title", "Binding energy [eV]", "sample"}));
    EXPECT_TRUE(s.RootSettingsList[0].ScaleFlags & ScaleBinding);
    EXPECT_TRUE(s.EnergiesAreBinding);
    EXPECT_EQ(s.PointCount, 12);
    EXPECT_FLOAT_EQ(s.EnergyTable[0], 100);
    EXPECT_FLOAT_EQ(s.GetCount(0), 1);
    EXPECT_EQ(s.EnergyAxis.Unit, "eV");
    EXPECT_EQ(s.CountAxis.Unit, "counts");
}

// A single column holds counts only, and the energies become channel numbers: the last of 20 rows
// holds 38 and gets energy 19. In the second file the unlabelled third column is taken as the
// uncertainty, so channel 3 gives 0.5 and not the square root of 103.
TEST_F(Readers, ColumnSingleAndThreeColumns) {
    std::string single;
    for (int i = 0; i < 20; ++i) single += std::to_string(i * 2) + "\n";
    auto out = LoadSpectrumFile(Write("s.dat", single), nullptr);
    ASSERT_TRUE(out.Ok);
    EXPECT_EQ(One(out).PointCount, 20);
    EXPECT_FLOAT_EQ(One(out).EnergyTable[19], 19);
    EXPECT_FLOAT_EQ(One(out).GetCount(19), 38);

    std::string three;
    for (int i = 0; i < 12; ++i) three += std::to_string(i) + "\t" + std::to_string(100 + i) + "\t0.5\n";
    out = LoadSpectrumFile(Write("t.dat", three), nullptr);
    ASSERT_TRUE(out.Ok);
    EXPECT_FLOAT_EQ(One(out).GetUncertainty(3), 0.5f);
    EXPECT_FLOAT_EQ(One(out).GetCount(3), 103);
}

struct ColumnRow {
    const char* File;
    int Points;
    double FirstEnergy, LastEnergy, FirstCount, LastCount;  // file order
    bool Binding;
    const char* Reader;
};

// The real column files: header lines, separators and number forms as their
// writers made them. mm-specs.xy is a SPECS "XY-Serializer" export of one
// region: the SPECS reader takes it, with the same energies and counts the
// column reader gave, and also its region name and excitation energy.
TEST_F(Readers, RealColumnFiles) {
    const ColumnRow rows[] = {
        {"C1s_sample.csv", 351, 301.5, 266.5, 1709, 393, true, "Column text"},
        {"111126_0100.csv", 291, 26, 606, 220.730699118004, 0.031105649875708, false, "Column text"},
        {"170109_1712_Ef.csv", 351, 5.30000019073486, -1.70000004768372, 9.63963, 1.12059, true, "Column text"},
        {"0-150W_NiWC1s_C1s.txt", 301, 300.0, 270.0, 1906, 1820, true, "Column text"},
        {"mm-specs.xy", 401, 139.87, 119.87, 661.882, 569.336, true, "SPECS xy"},
    };
    for (const auto& r : rows) {
        const std::string path = std::string(KIV_TEST_DATA) + "/columns/" + r.File;
        // Checked apart from the load, because another reader could give the same numbers and hide
        // a change in which one recognises the file.
        EXPECT_EQ(ReaderRegistry::Instance().Recognise(path).ReaderName, r.Reader) << r.File;
        const auto out = LoadSpectrumFile(path, nullptr);
        ASSERT_TRUE(out.Ok) << r.File;
        const auto& s = One(out);
        ASSERT_EQ(s.PointCount, r.Points) << r.File;
        // The spectrum holds its energies ascending, while the table gives them in file order.
        // C1s_sample.csv falls from 301.5 to 266.5, so its first row is expected at index 350 and
        // its last at index 0.
        const bool reversed = r.FirstEnergy > r.LastEnergy;
        const int a = reversed ? s.PointCount - 1 : 0, b = reversed ? 0 : s.PointCount - 1;
        EXPECT_NEAR(s.EnergyTable[a], r.FirstEnergy, 1e-4) << r.File;
        EXPECT_NEAR(s.EnergyTable[b], r.LastEnergy, 1e-4) << r.File;
        // The tolerance is a thousandth of the count, so 1709 may be off by about 1.7.
        EXPECT_NEAR(s.GetCount(a), r.FirstCount, 1e-3 * std::fabs(r.FirstCount)) << r.File;
        EXPECT_NEAR(s.GetCount(b), r.LastCount, 1e-3 * std::fabs(r.LastCount)) << r.File;
        EXPECT_EQ(s.EnergiesAreBinding, r.Binding) << r.File;
    }
}

// ---- header-of-numbers formats

TEST_F(Readers, IsotopAcceptsAPointCountOffByOne) {
    // From 100 to 110 in steps of 1 there are 11 channels, but the header says 12 and 12 counts
    // follow, and all 12 must be kept. With a factor of 2 and an offset of 0, channel 1 is at (1 *
    // 1 + 100) * 2 = 202.
    const auto out = LoadSpectrumFile(Write("i.dat", "100 1 110 0.5 3 12 0 2 0 0\n" + Lines(12, "7")), nullptr);
    ASSERT_TRUE(out.Ok);
    const auto& s = One(out);
    EXPECT_EQ(s.TypeName, "Spectrum1Dim Isotop");
    EXPECT_EQ(s.PointCount, 12);
    EXPECT_EQ(s.Regions[0].CycleCount, 3);
    EXPECT_FLOAT_EQ(s.Regions[0].DwellTime, 150);
    // Energies (j * step + start) * factor + offset.
    EXPECT_FLOAT_EQ(s.EnergyTable[1], 202);
}

// Ten header values and eleven counts, one to a line, look like a single column of 21 counts. The
// type name shows that the earlier reader got the file.
TEST_F(Readers, EarlierReaderWinsOverTheColumnFormat) {
    // One number per line: the column format could take it as well.
    const auto out = LoadSpectrumFile(Write("i2.dat", Lines(1, "100\n1\n110\n0.5\n3\n11\n0\n1\n0\n0") + Lines(11, "5")), nullptr);
    ASSERT_TRUE(out.Ok);
    EXPECT_EQ(One(out).TypeName, "Spectrum1Dim Isotop");
}

// The two headers differ only in their ninth number: 0 gives TRV-11 with one run of 11 counts, 2
// gives TRV-13 with three datasets.
TEST_F(Readers, DacStepFormats) {
    auto out = LoadSpectrumFile(Write("t11.dat", "7 3 0 0 2 20 10 1 0 11\n" + Lines(11, "4")), nullptr);
    ASSERT_TRUE(out.Ok);
    EXPECT_EQ(One(out).TypeName, "Spectrum1Dim TRV-11");
    EXPECT_EQ(One(out).SpectrumId, "7");
    EXPECT_EQ(One(out).SpectrometerId, 3);
    EXPECT_EQ(One(out).EnergyAxis.Unit, "DAC step");
    EXPECT_FLOAT_EQ(One(out).EnergyTable[10], 20);

    // Each count equals its position in the file. The 33 values make three datasets of 11, so the
    // last one must run from 22 to 32; any slip in the split would show.
    std::string counts;
    for (int i = 0; i < 33; ++i) counts += std::to_string(i) + "\n";
    out = LoadSpectrumFile(Write("t13.dat", "7 3 0 0 2 20 10 1 2 11\n" + counts), nullptr);
    ASSERT_TRUE(out.Ok);
    auto& s = One(out);
    EXPECT_EQ(s.TypeName, "Spectrum1Dim TRV-13");
    ASSERT_EQ(s.DatasetCount, 3);
    s.SelectDataset(2);
    EXPECT_FLOAT_EQ(s.GetCount(0), 22);
    EXPECT_FLOAT_EQ(s.GetCount(10), 32);
}

// Energies from 110 down to 100 in steps of 1 make 11 channels, in agreement with the point count
// in the header and the 11 lines after it.
TEST_F(Readers, Leybold) {
    const auto out = LoadSpectrumFile(Write("l.dat", "LEYBOLD run 5\n110 100 1 2 0.5 11 0 0 counts\n" + Lines(11, "9")), nullptr);
    ASSERT_TRUE(out.Ok);
    const auto& s = One(out);
    EXPECT_EQ(s.TypeName, "Spectrum1Dim Leybold");
    EXPECT_EQ(s.PointCount, 11);
    EXPECT_FLOAT_EQ(s.GetCount(0), 9);
    EXPECT_FLOAT_EQ(s.GetCount(10), 9);
    EXPECT_EQ(s.Regions[0].CycleCount, 2);
}

// ---- Scienta V6.0 set

std::string ScientaResults(int points, double hv) {
    // The fields are packed without gaps, so their order and widths are the format. Everything
    // before the counts takes 2 + 4 * 41 + 24 + 2 + 16 = 208 bytes.
    Bytes b;
    b.I16(600);
    for (int i = 0; i < 4; ++i) b.Counted("text" + std::to_string(i), 40);
    b.F64(0).F64(hv).F64(0).I16(points).F64(0).F64(0);
    // Counts rise from 100, so with 11 points the last is 110 and a reversed spectrum can be told
    // from one in file order.
    for (int i = 0; i < points; ++i) b.I32(100 + i);
    // Rounds the size up to a whole number of 128-byte blocks; 335 is the 208 bytes before the
    // counts plus 127. For 11 points, (44 + 335) / 128 is 2, giving 256 bytes for the 252 written.
    b.Pad(((4 * points + 335) / 128) * 128);
    return b.Data;
}

// Packed like the results, with the binding flag two bytes ahead of start, end and step. The 3 at
// the end comes back as the region's CycleCount.
std::string ScientaRegions(double start, double end, double step, bool binding) {
    Bytes b;
    b.I16(1).Counted("C1s", 12);
    for (int i = 0; i < 4; ++i) b.Counted("r" + std::to_string(i), 40);
    b.U8(1).I16(20);
    for (int i = 0; i < 4; ++i) b.F64(0);
    b.U8(0).F64(0).U8(0).I16(0).F64(0).U8(binding ? 1 : 0).U8(1);
    b.F64(start).F64(end).F64(step).F64(0.1).I16(3);
    return b.Data;
}

// The three members share a file name in sibling directories. Energies come from REGIONS, counts
// and excitation energy from RESULTS, so the checks pass only if the reader finds the whole set
// from whichever member is opened.
TEST_F(Readers, ScientaSetFromAnyMember) {
    Write("set/SPECIFIC/x01", "specific");
    Write("set/REGIONS/x01", ScientaRegions(280, 290, 1, false));
    Write("set/RESULTS/x01", ScientaResults(11, 1486.6));
    for (const char* member : {"SPECIFIC", "REGIONS", "RESULTS"}) {
        const auto out = LoadSpectrumFile(dir_ + "/set/" + member + "/x01", nullptr);
        ASSERT_TRUE(out.Ok) << member;
        const auto& s = One(out);
        EXPECT_EQ(s.PointCount, 11);
        EXPECT_FLOAT_EQ(s.EnergyTable[0], 280);
        EXPECT_FLOAT_EQ(s.GetCount(10), 110);
        EXPECT_FLOAT_EQ(s.RootSettingsList[0].Excitation, 1486.6f);
        EXPECT_EQ(s.Regions[0].CycleCount, 3);
    }
}

TEST_F(Readers, ScientaStepAndBindingEndAscending) {
    Write("neg/SPECIFIC/x", "s");
    Write("neg/REGIONS/x", ScientaRegions(290, 280, -1, false));
    Write("neg/RESULTS/x", ScientaResults(11, 1486.6));
    auto out = LoadSpectrumFile(dir_ + "/neg/RESULTS/x", nullptr);
    ASSERT_TRUE(out.Ok);
    EXPECT_FLOAT_EQ(One(out).EnergyTable[0], 280);
    EXPECT_FLOAT_EQ(One(out).EnergyTable[10], 290);
    // With a negative step the energies end up ascending, but the first count stays at channel 0.
    // The binding case below differs: there the counts are turned round.
    EXPECT_FLOAT_EQ(One(out).GetCount(0), 100);

    Write("bin/SPECIFIC/x", "s");
    Write("bin/REGIONS/x", ScientaRegions(280, 290, 1, true));
    Write("bin/RESULTS/x", ScientaResults(11, 1486.6));
    out = LoadSpectrumFile(dir_ + "/bin/RESULTS/x", nullptr);
    ASSERT_TRUE(out.Ok);
    const auto& s = One(out);
    EXPECT_TRUE(s.EnergiesAreBinding);
    EXPECT_FLOAT_EQ(s.EnergyTable[0], 280);
    EXPECT_FLOAT_EQ(s.EnergyTable[10], 290);
    EXPECT_FLOAT_EQ(s.GetCount(0), 110);  // the first count belongs to the high end
    // The energies are binding already, so 280 must come back unchanged and not as 1486.6 - 280 =
    // 1206.6.
    EXPECT_NEAR(s.GetEnergy(0, true, 1486.6), 280, 1e-4);
}

TEST_F(Readers, ScientaSetWithMissingMemberOrOtherVersion) {
    // No SPECIFIC member is written, and the load must fail although energies and counts are both
    // there.
    Write("miss/REGIONS/x", ScientaRegions(280, 290, 1, false));
    Write("miss/RESULTS/x", ScientaResults(11, 1486.6));
    test::FakeUi ui;
    EXPECT_FALSE(LoadSpectrumFile(dir_ + "/miss/RESULTS/x", &ui).Ok);

    std::string old = ScientaResults(11, 1486.6);
    // The version is stored low byte first, 58 02 for 600, so changing byte 0 alone gives 0x0257.
    old[0] = 0x57;  // version 599
    Write("old/SPECIFIC/x", "s");
    Write("old/REGIONS/x", ScientaRegions(280, 290, 1, false));
    Write("old/RESULTS/x", old);
    // Drops whatever the first load reported, so that messages[0] belongs to the second.
    ui.messages.clear();
    EXPECT_FALSE(LoadSpectrumFile(dir_ + "/old/RESULTS/x", &ui).Ok);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages[0].caption, "Sorry");
    EXPECT_EQ(ui.messages[0].text, "I can only use V6.0 format Scienta files.\nSend this file to the author");
}

// ---- TRV-21

TEST_F(Readers, Trv21ExtraDataset) {
    // Each data row holds count, uncertainty, energy and the count of the extra dataset. That
    // dataset has no uncertainty column: 60 gets a hundredth of itself, 0.6, while -5 gets the
    // smallest value, 0.01, because an uncertainty must stay positive. The identifier is cut from
    // the first line by position, right before 1486.6.
    const std::string text =
        "NA2?Al01+00C 01+00ID0011486.6\n"
        "3 4 0 1 0 1 1\n"
        "1 0 0 0 1\n"
        "100 1 102 0\n"
        "0 0 0 0 0 0 0 0 0\n"
        "0 0 0 0 5\n"
        "  a comment  \n"
        "10 1 100 50\n20 2 101 60\n30 3 102 -5\n";
    const auto out = LoadSpectrumFile(Write("trv21.dat", text), nullptr);
    ASSERT_TRUE(out.Ok) << out.Message;
    auto& s = One(out);
    EXPECT_EQ(s.TypeName, "Spectrum1Dim TRV-21");
    EXPECT_EQ(s.SpectrumId, "ID001");
    ASSERT_EQ(s.DatasetCount, 2);
    EXPECT_EQ(s.Comments, (std::vector<std::string>{"a comment"}));
    s.SelectDataset(0);
    EXPECT_FLOAT_EQ(s.GetCount(2), 30);
    EXPECT_FLOAT_EQ(s.GetUncertainty(2), 3);
    EXPECT_FLOAT_EQ(s.EnergyTable[2], 102);
    s.SelectDataset(1);
    EXPECT_FLOAT_EQ(s.GetCount(1), 60);
    EXPECT_FLOAT_EQ(s.GetUncertainty(1), 0.6f);
    EXPECT_FLOAT_EQ(s.GetUncertainty(2), 0.01f);
}

// A '!' stands where the accepted header has '?'. The load as a whole must fail, so no later
// reader may take these lines either.
TEST_F(Readers, Trv21RefusesBadCheckCharacters) {
    const auto out = LoadSpectrumFile(Write("bad21.dat", "NA2!Al01+00C 01+00ID0011486.6\n3 4 0 1 0 1 1\n"), nullptr);
    EXPECT_FALSE(out.Ok);
}

// ---- block binary

TEST_F(Readers, BlockBinaryMarkers) {
    Bytes b;
    // The header has to exist before its bytes are set by index; the channel words are then
    // appended from byte 512 on.
    b.Pad(512);
    b.Data[356] = 1;
    b.Data[357] = 23;
    b.Data[510] = 123;
    b.Data[266] = 0;
    b.Data[267] = 1;  // 256 channels
    b.Data[358] = 4;
    // The top byte of each word carries a marker number and the lower 24 bits the count. The
    // marker changes at channels 100 and 200, which become FirstMarker and LastMarker, and channel
    // 255 must read 255 * 3 = 765 without the marker bits.
    for (uint32_t i = 0; i < 256; ++i) b.I32((i < 100 ? 0u : i < 200 ? 1u : 2u) << 24 | (i * 3));
    const auto out = LoadSpectrumFile(Write("mca.bin", b.Data), nullptr);
    ASSERT_TRUE(out.Ok);
    const auto& s = One(out);
    EXPECT_EQ(s.PointCount, 256);
    EXPECT_FLOAT_EQ(s.GetCount(255), 765);
    EXPECT_FLOAT_EQ(s.EnergyTable[255], 255);
    EXPECT_EQ(s.RootSettingsList[0].FirstMarker, 100);
    EXPECT_EQ(s.RootSettingsList[0].LastMarker, 200);
    EXPECT_EQ(s.Regions[0].CycleCount, 4);
}

// ---- two-dimensional matrices

std::string Matrix(int d, int s, int e, size_t size) {
    // Three 16-bit numbers, then e matrices of d * d 16-bit values. Only the first matrix varies,
    // from 1000 upwards; the others hold 60000, so a range taken over all of them would show at
    // once.
    Bytes b;
    b.I16(d).I16(s).I16(e);
    for (int p = 0; p < e; ++p)
        for (int i = 0; i < d * d; ++i) b.I16(p == 0 ? 1000 + i : 60000);
    b.Pad(size);
    return b.Data;
}

TEST_F(Readers, MatrixFiles) {
    // The size fits the header exactly: 6 + 2 * 16 * 16 * 10 = 5126 bytes.
    auto out = LoadSpectrumFile(Write("m.bin", Matrix(16, 2, 10, 5126)), nullptr);
    ASSERT_TRUE(out.Ok);
    EXPECT_EQ(out.View, ViewKind::TwoDim);
    auto* m = dynamic_cast<Spectrum2Dim*>(out.Spectra[0].Spectrum.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Rows, 16);
    EXPECT_EQ(m->PointCount, 10);
    EXPECT_EQ(m->MinValue, 1000);
    EXPECT_EQ(m->MaxValue, 1255);  // the first matrix only
    // Value 18 of the first matrix is 1 * 16 + 2, so the last index runs fastest.
    EXPECT_FLOAT_EQ(m->GetMatrixValue(0, 1, 2), 1018);

    // One byte short of the size the header calls for.
    EXPECT_FALSE(LoadSpectrumFile(Write("m2.bin", Matrix(16, 2, 10, 5125)), nullptr).Ok);
    // Here 6 + 4 * 16 * 16 * 5 is 5126 too, so the size agrees with the header and the refusal
    // must come from the 4 in second place.
    EXPECT_FALSE(LoadSpectrumFile(Write("m4.bin", Matrix(16, 4, 5, 5126)), nullptr).Ok);
}

// ---- loading

TEST_F(Readers, LoadRemembersDirectoryAndExtension) {
    const std::string path = Write("data.xps", Numbered(11));
    const auto out = LoadSpectrumFile(path, nullptr);
    ASSERT_TRUE(out.Ok);
    EXPECT_EQ(out.Spectra[0].Name, path);
    EXPECT_EQ(LoadBatchAnswer(path), path);
    EXPECT_EQ(Settings().DataExtension, "xps");
    // Compared as text, so the remembered directory must have no trailing slash, just as the
    // extension has no dot.
    EXPECT_EQ(Settings().DataDirectory, dir_);
    // A dot in a directory name does not start an extension.
    EXPECT_EQ(ExtensionOf("/a.b/noext"), "");
    EXPECT_EQ(DirectoryOf("file.dat"), ".");
}

// One message per failed load, naming the file and the reason.
TEST_F(Readers, FailureMessagesNameTheFileAndTheReason) {
    fs::create_directories(dir_ + "/folder.dat");
    // A link can be created before its target exists, which allows two links to point at each
    // other.
    fs::create_symlink(dir_ + "/loop2", dir_ + "/loop1");
    fs::create_symlink(dir_ + "/loop1", dir_ + "/loop2");
    const struct {
        std::string Path;
        std::string Reason;
    } cases[] = {
        {Write("empty.dat", ""), "the file is empty"},
        {dir_ + "/folder.dat", "a directory, not a file"},
        {dir_ + "/loop1", "a loop of symbolic links"},
        {dir_ + "/absent.dat", "no such file"},
        {Write("junk.dat", "hello world\n"), "not a spectrum of any known format (Isotop, VAMAS, "},
        {Write("cut.vms", "VAMAS Surface Chemical Analysis Standard Data Transfer Format\ninst\nmodel\n"),
         "the file ends early, at line 4"},
        {Write("word.dat", "1 2\n3 4\n5 x6\n7 8\n"), "unreadable number 'x6' at line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        test::FakeUi ui;
        const auto out = LoadSpectrumFile(c.Path, &ui);
        EXPECT_FALSE(out.Ok);
        EXPECT_TRUE(out.Spectra.empty());
        // Many readers may look at a file before it is refused, but the user gets one message and
        // not one for each reader.
        ASSERT_EQ(ui.messages.size(), 1u);
        // Caption and text are joined so that the checks hold whichever of the two carries the
        // path or the reason.
        const std::string shown = ui.messages[0].caption + "|" + ui.messages[0].text;
        EXPECT_NE(shown.find(c.Path + ": "), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.Reason), std::string::npos) << shown;
    }
}

TEST_F(Readers, EveryLoadOwnsItsSpectrum) {
    const std::string path = Write("twice.dat", Numbered(11));
    auto a = LoadSpectrumFile(path, nullptr);
    auto b = LoadSpectrumFile(path, nullptr);
    ASSERT_TRUE(a.Ok && b.Ok);
    EXPECT_NE(a.Spectra[0].Spectrum.get(), b.Spectra[0].Spectrum.get());
    // Changing the first copy must leave the second at its count from the file, 1, so a cache
    // handing out one shared spectrum would fail here.
    One(a).SetCount(0, -5);
    EXPECT_FLOAT_EQ(One(b).GetCount(0), 1);
}

// Order decides which reader gets a file that several accept, so the undemanding column format
// comes after the specific ones. Adding, renaming or moving a reader has to be matched here.
TEST(Registry, Order) {
    std::vector<std::string> names;
    for (const auto& e : ReaderRegistry::Instance().Entries()) names.push_back(e.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Isotop", "VAMAS", "Scienta V6.0", "TRV-11", "TRV-13", "TRV-21",
                                               "Isotop 2", "Block binary", "Leybold", "SPECS xy",
                                               "VAMAS text export", "Scienta SES text", "Scienta SES text (2-D)",
                                               "Column text", "2-D matrix"}));
}

}  // namespace
