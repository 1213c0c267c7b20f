/*
 * Tests the token and binary reading of SpectrumDocument and the spectrum model that readers fill.
 * The reading tests feed a string stream and check the value together with ReadStatus or
 * BinaryFailed, since a value alone cannot tell a failure. Most model tests build a spectrum with
 * Make, then call SetUp, which orders the energies and derives the display formats, or query it
 * directly. Uncertainties follow the process-wide settings in force when a count is stored, so a
 * test must choose the mode before it calls Make.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/Spectrum2Dim.h"
#include "spectrum/SpectrumDocument.h"

using namespace kiv;

namespace {

// A spectrum of the given energies and counts, set up as a reader would.
std::unique_ptr<Spectrum1Dim> Make(const std::vector<float>& energies, const std::vector<std::vector<float>>& counts) {
    auto s = std::make_unique<Spectrum1Dim>();
    // Both sizes must be set before Allocate, which makes room according to them.
    s->PointCount = static_cast<int>(energies.size());
    s->DatasetCount = static_cast<int>(counts.size());
    EXPECT_TRUE(s->Allocate(nullptr));
    for (int d = 0; d < s->DatasetCount; ++d) {
        // StoreCount and GetCount work on the selected dataset, so each one is selected before it
        // is filled.
        s->SelectDataset(d);
        for (int i = 0; i < s->PointCount; ++i) s->StoreCount(i, counts[d][i]);
    }
    s->EnergyTable = energies;
    return s;
}

// ---- tokenizer

TEST(Tokenizer, RealsAndIntegers) {
    // What can be read before the fault is kept: "12abc" gives 12 and "1.5x" gives 1.5, both with
    // a bad status. An integer too large stops at 2147483647, while a real that is no finite
    // number, such as "nan" or "1e999", gives 0.
    const struct {
        const char* Text;
        bool Integer;
        double Value;
        int Status;
    } cases[] = {
        {"-.5", false, -0.5, ReadOk},     {".5", false, 0.5, ReadOk},       {"12abc", true, 12, ReadBadInteger},
        {"1.5x", false, 1.5, ReadBadReal}, {"1e+037", false, 1e37, ReadOk}, {"70E-9", false, 70e-9, ReadOk},
        {"08", true, 8, ReadOk},           {"+5", true, 5, ReadOk},         {"nan", false, 0, ReadBadReal},
        {"inf", false, 0, ReadBadReal},    {"-inf", false, 0, ReadBadReal}, {"1e999", false, 0, ReadBadReal},
        {"", false, 0, ReadNothingLeft},   {"99999999999", true, 2147483647, ReadBadInteger},
        {"abc", false, 0, ReadBadReal},    {"5.0", true, 5, ReadBadInteger},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.Text);
        SpectrumDocument doc;
        const double v = c.Integer ? doc.ReadInteger(in) : doc.ReadReal(in);
        EXPECT_DOUBLE_EQ(v, c.Value) << c.Text;
        EXPECT_EQ(doc.ReadStatus, c.Status) << c.Text;
    }
}

TEST(Tokenizer, SeparatorsAndLines) {
    // Runs of separators and empty lines yield no empty tokens, so the two commas before 5 do not
    // produce a value.
    std::istringstream in("1, 2|3\r\n\n4\t,,5\n");
    SpectrumDocument doc;
    std::vector<int> got;
    for (;;) {
        const int v = doc.ReadInteger(in);
        // Only the status can end the loop, as any integer may be a genuine value.
        if (doc.ReadStatus != ReadOk) break;
        got.push_back(v);
    }
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(doc.ReadStatus, ReadNothingLeft);
}

TEST(Tokenizer, ReadTextThenBlankSeparatedRest) {
    std::istringstream in("ABCDE12,3\n4,5\n");
    SpectrumDocument doc;
    EXPECT_EQ(doc.ReadText(in, 5), "ABCDE");
    // After ReadText the rest of that line is split at blanks alone, so the comma stays inside the
    // token.
    EXPECT_EQ(doc.NextToken(in), "12,3");
    EXPECT_EQ(doc.NextToken(in), "4");  // a new line: all separators again
    // Drops the 5 still waiting on the second line.
    doc.ResetLine();
    EXPECT_EQ(doc.ReadText(in, 0), "");
}

TEST(Tokenizer, LongLinesAreReadWhole) {
    std::string line;
    // The numbers 0 to 2999 with their blanks make a line of 13890 characters, which a short fixed
    // line buffer would cut.
    for (int i = 0; i < 3000; ++i) line += std::to_string(i) + " ";
    std::istringstream in(line + "\n");
    SpectrumDocument doc;
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(doc.ReadInteger(in), i);
    EXPECT_EQ(doc.ReadStatus, ReadOk);
}

TEST(Tokenizer, ResetLineDropsTheRestOfTheLine) {
    std::istringstream in("1 2 3\n4\n");
    SpectrumDocument doc;
    EXPECT_EQ(doc.ReadInteger(in), 1);
    doc.ResetLine();
    EXPECT_EQ(doc.ReadInteger(in), 4);
}

TEST(BinaryHelpers, LittleEndianAndShortReads) {
    // Low byte first: 58 02 is 0x0258 = 600, the next four bytes are 0x80000001, and 00 00 80 3f
    // is the float 1.0. The single ff left over is too short for another 32-bit read, which must
    // return 0 and raise BinaryFailed.
    const unsigned char bytes[] = {0x58, 0x02, 0x01, 0x00, 0x00, 0x80, 0x00, 0x00, 0x80, 0x3f, 0xff};
    std::istringstream in(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    SpectrumDocument doc;
    EXPECT_EQ(doc.ReadInt16(in), 600);
    EXPECT_EQ(doc.ReadInt32(in), static_cast<int32_t>(0x80000001u));
    EXPECT_FLOAT_EQ(doc.ReadFloat(in), 1.0f);
    EXPECT_FALSE(doc.BinaryFailed);
    EXPECT_EQ(doc.ReadInt32(in), 0);
    EXPECT_TRUE(doc.BinaryFailed);
}

// ---- model

TEST(Spectrum, UncertaintyRules) {
    // Mode 0 takes the square root of the magnitude but gives at least 1, so 0.25 gives 1 and not
    // 0.5. Mode 3 takes a percentage, here 1 percent: 200 gives 2, and a zero count still gets
    // 0.01 instead of zero.
    const struct {
        double Count;
        int Mode;
        float Expected;
    } cases[] = {
        {9, 0, 3}, {-9, 0, 3}, {0.25, 0, 1}, {9, 1, 3}, {0, 1, 1}, {9, 2, 1}, {-3, 2, 1},
        {200, 3, 2}, {-200, 3, 2}, {0, 3, 0.01f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(UncertaintyForCount(c.Count, c.Mode, 1.0), c.Expected) << c.Count << " mode " << c.Mode;
}

TEST(Spectrum, StoreCountUsesTheSettingsMode) {
    ResetSettings();
    // Must come before Make, because StoreCount works out the uncertainty as it stores: 10 percent
    // of 50 is 5.
    Settings().UncertaintyMode = 3;
    Settings().UncertaintyPercentage = 10.0f;
    auto s = Make({0, 1}, {{50, 0}});
    EXPECT_FLOAT_EQ(s->GetUncertainty(0), 5.0f);
    EXPECT_GT(s->GetUncertainty(1), 0.0f);
    EXPECT_FLOAT_EQ(s->EnergyTable[0], 0.0f);
    ResetSettings();
}

TEST(Spectrum, NearestChannel) {
    auto s = Make({10, 20}, {{1, 1}});
    EXPECT_EQ(s->NearestChannel(15), 0);  // a tie goes to the lower channel
    EXPECT_EQ(s->NearestChannel(15.1), 1);
    auto up = Make({0, 1, 2, 3, 4, 5}, {{0, 0, 0, 0, 0, 0}});
    EXPECT_EQ(up->NearestChannel(3.4), 3);
    // Energies beyond either end give the end channel, not an invalid index.
    EXPECT_EQ(up->NearestChannel(-7), 0);
    EXPECT_EQ(up->NearestChannel(70), 5);
    // The order of the table does not matter: 3.4 is nearest to 3, which sits in channel 2 here.
    auto down = Make({5, 4, 3, 2, 1, 0}, {{0, 0, 0, 0, 0, 0}});
    EXPECT_EQ(down->NearestChannel(3.4), 2);
}

TEST(Spectrum, MinAndMaxCount) {
    // Mode 0 makes the uncertainties 10, 4 and 2. With them included, the minimum compares 100, 16
    // - 4 = 12 and 4 - 2 = 2.
    Settings().UncertaintyMode = 0;
    auto s = Make({0, 1, 2}, {{100, 16, 4}});
    EXPECT_FLOAT_EQ(s->MaxCount(0, 2, false), 100);
    EXPECT_FLOAT_EQ(s->MinCount(0, 2, false), 4);
    // The first channel enters with its count alone.
    EXPECT_FLOAT_EQ(s->MinCount(0, 2, true), 2);
    // Channel 1 enters as 16, not as 16 + 4 = 20, and channel 2 as 4 + 2 = 6.
    EXPECT_FLOAT_EQ(s->MaxCount(1, 2, true), 16);
    EXPECT_FLOAT_EQ(s->MaxCount(2, 2, true), 4);
}

TEST(Spectrum, DescendingEnergiesAreReversedAndMarkedBinding) {
    // Reversing the energies must carry along the counts and uncertainties of each dataset, or
    // they would belong to the wrong channels.
    auto s = Make({3, 2, 1, 0}, {{30, 20, 10, 0}, {3, 2, 1, 0}});
    ASSERT_TRUE(s->SetUp());
    EXPECT_EQ(s->EnergyTable, (std::vector<float>{0, 1, 2, 3}));
    s->SelectDataset(0);
    EXPECT_FLOAT_EQ(s->GetCount(0), 0);
    EXPECT_FLOAT_EQ(s->GetCount(3), 30);
    EXPECT_FLOAT_EQ(s->GetUncertainty(3), std::sqrt(30.0f));
    s->SelectDataset(1);
    EXPECT_FLOAT_EQ(s->GetCount(3), 3);
    EXPECT_TRUE(s->EnergiesAreBinding);
    for (const auto& r : s->RootSettingsList) {
        EXPECT_TRUE(r.ScaleFlags & ScaleBinding);
        EXPECT_TRUE(r.DisplayFlags & DisplayReversed);
    }
}

TEST(Spectrum, SetUpFormats) {
    // A single channel has no neighbour to take an energy step from, and SetUp must still succeed.
    auto one = Make({5}, {{7}});
    ASSERT_TRUE(one->SetUp());
    EXPECT_EQ(one->ChannelDigits, 1);
    EXPECT_EQ(one->RootSettingsList[0].DisplayFlags & DisplayLogScale, 0);

    // The counts decide the scale: 10 to 1000000 gives 3, 10 to 2000 gives 2, and 100 to 900 gives
    // -1.
    const struct {
        float Low, High;
        int Scale;
    } spans[] = {{10, 1e6f, 3}, {10, 2e3f, 2}, {100, 900, -1}};
    for (const auto& c : spans) {
        auto s = Make({0, 1, 2}, {{c.Low, c.High, c.Low}});
        ASSERT_TRUE(s->SetUp());
        EXPECT_EQ(s->RootSettingsList[0].IntensityScale, c.Scale) << c.High;
        if (c.Scale == 3) {
            EXPECT_EQ(s->CountAxis.Precision, -1);
        }
    }
    auto e = Make({100.0f, 100.5f, 101.0f}, {{1, 2, 3}});
    ASSERT_TRUE(e->SetUp());
    // Step 0.5: two decimals; three integer digits.
    EXPECT_EQ(e->EnergyAxis.Precision, 2);
    // Six characters hold 101.00: three digits, the point and two decimals.
    EXPECT_EQ(e->EnergyAxis.Width, 6);
    EXPECT_EQ(e->ChannelDigits, 2);
}

TEST(Spectrum, SetUpSurvivesExtremeValues) {
    // Equal energies and zero counts leave no step and no range to divide by.
    auto s = Make({0, 0, 0}, {{0, 0, 0}});
    EXPECT_TRUE(s->SetUp());
    // The span of 6e38 is beyond the largest float, about 3.4e38.
    auto big = Make({-3e38f, 0, 3e38f}, {{3e38f, -3e38f, 0}});
    EXPECT_TRUE(big->SetUp());
}

TEST(Spectrum, RootFactoryAndSetUpHookRunPerDataset) {
    std::vector<int> created, prepared;
    SpectrumBase::RootFactory = [&](SpectrumBase&, int d) {
        created.push_back(d);
        return ComponentPtr();
    };
    SpectrumBase::RootSetUp = [&](SpectrumBase& s, int d) {
        // The dataset must already be selected when the hook runs, so that the hook can use the
        // per-dataset calls.
        EXPECT_EQ(s.CurrentDataset, d);
        prepared.push_back(d);
    };
    auto s = Make({0, 1}, {{1, 2}, {3, 4}, {5, 6}});
    s->SetUp();
    // The hooks are shared by all spectra and refer to this test's local vectors, so leaving them
    // set would let later tests write into destroyed objects.
    SpectrumBase::RootFactory = nullptr;
    SpectrumBase::RootSetUp = nullptr;
    EXPECT_EQ(created, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(prepared, (std::vector<int>{0, 1, 2}));
}

TEST(Spectrum, SelectDatasetKeepsEachDatasetsComponentIndex) {
    auto s = Make({0, 1}, {{1, 2}, {3, 4}});
    s->SelectDataset(0);
    // The index belongs to the selected dataset: it is put away on switching to dataset 1, which
    // starts at 0, and comes back with dataset 0.
    s->CurrentComponent = 3;
    s->SelectDataset(1);
    EXPECT_EQ(s->CurrentComponent, 0);
    EXPECT_FLOAT_EQ(s->GetCount(0), 3);
    s->SelectDataset(0);
    EXPECT_EQ(s->CurrentComponent, 3);
}

TEST(Spectrum, EnvelopeBookkeeping) {
    auto s = Make({0, 1, 2, 3}, {{5, 5, 5, 5}});
    EXPECT_FALSE(s->HasEnvelope());
    // Without an envelope the residual is the count itself.
    EXPECT_FLOAT_EQ(s->GetResidual(1), 5);
    const float v[] = {1, 2, 3};
    // Both channel bounds are inclusive. The envelope becomes 0, 1, 2, 3 here and 0, 1, 3, 5 after
    // the next call, so the residual in channel 3 is 5 - 5 = 0.
    s->AddToEnvelope(v, 1, 3);
    s->AddToEnvelope(v, 2, 4);  // the channel past the end is ignored
    EXPECT_FLOAT_EQ(s->GetEnvelope(0), 0);
    EXPECT_FLOAT_EQ(s->GetEnvelope(2), 3);
    EXPECT_FLOAT_EQ(s->GetResidual(3), 0);
    // Takes out the first contribution only; channel 2 keeps 3 - 2 = 1.
    s->RemoveFromEnvelope(v, 1, 3);
    EXPECT_FLOAT_EQ(s->GetEnvelope(2), 1);
}

TEST(Spectrum, EnergyScales) {
    auto s = Make({280, 290}, {{1, 1}});
    EXPECT_DOUBLE_EQ(s->GetEnergy(0, false, 1486.6), 280);
    // The flag asks for binding energy, which is excitation minus kinetic energy: 1486.6 - 280 =
    // 1206.6. With an excitation of -1 the table value comes back unchanged.
    EXPECT_NEAR(s->GetEnergy(0, true, 1486.6), 1206.6, 1e-9);
    EXPECT_DOUBLE_EQ(s->GetEnergy(0, true, -1), 280);
    s->EnergiesAreBinding = true;
    EXPECT_DOUBLE_EQ(s->GetEnergy(0, true, 1486.6), 280);
    EXPECT_DOUBLE_EQ(s->GetEnergy(0, true, -1), 280);
    EXPECT_NEAR(s->GetEnergy(0, false, 1486.6), 1206.6, 1e-9);
    // Shown energies map back to the table with the same call.
    EXPECT_NEAR(s->ConvertEnergy(s->GetEnergy(1, false, 1486.6), false, 1486.6), 290, 1e-9);
}

TEST(Spectrum, CloneHoldsItsOwnData) {
    auto s = Make({0, 1}, {{1, 2}});
    s->Comments.push_back("c");
    s->EnsureEnvelope();
    auto copy = s->CloneSpectrum();
    auto* c = dynamic_cast<Spectrum1Dim*>(copy.get());
    ASSERT_NE(c, nullptr);
    // Changing the original after cloning shows that the copy does not share its counts.
    s->SetCount(0, 99);
    EXPECT_FLOAT_EQ(c->GetCount(0), 1);
    EXPECT_TRUE(c->HasEnvelope());
    EXPECT_EQ(c->Comments, s->Comments);
    EXPECT_EQ(c->ComponentLists.size(), 1u);
}

TEST(Spectrum, AllocateRefusesAbsurdSizes) {
    for (int points : {0, -1}) {
        Spectrum1Dim s;
        s.PointCount = points;
        EXPECT_FALSE(s.Allocate(nullptr));
    }
    Spectrum1Dim s;
    // 2^20 points times 2^15 datasets is 2^35 values, more than a 32-bit int can count, so the
    // product must not be formed in one unchecked.
    s.PointCount = 1 << 20;
    s.DatasetCount = 1 << 15;
    EXPECT_FALSE(s.Allocate(nullptr));
}

TEST(Spectrum, RegionsAreNamedOnAllocation) {
    Spectrum1Dim s;
    s.PointCount = 3;
    s.RegionCount = 2;
    ASSERT_TRUE(s.Allocate(nullptr));
    EXPECT_EQ(s.Regions[1].Name, "Reg#1");
    // Allocation leaves the last region current, and the names count from 0 as the indices do.
    EXPECT_EQ(s.CurrentRegion, 1);
    EXPECT_EQ(s.EnergyAxis.Unit, "arb.u.");
    EXPECT_EQ(s.CountAxis.Name, "Intensity");
}

class CalibrationFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process number keeps test programs running side by side out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() / ("kiv_cal_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void Write(const std::string& text) { std::ofstream(dir_ + "/KIV.CAL") << text; }
    std::string dir_;
};

TEST_F(CalibrationFile, MatchingRecordCalibratesEnergies) {
    Write("1 0 1\n5 100 0.5\n9 7 7\n");
    auto s = Make({0, 10}, {{1, 1}});
    // Number 4 picks the record that starts with 5, giving 100 + 0.5 * 10 = 105 for the second
    // channel.
    s->SpectrumNumber = 4;
    EXPECT_TRUE(s->ApplyCalibrationFile(dir_));
    EXPECT_FLOAT_EQ(s->EnergyTable[1], 105);
    EXPECT_EQ(s->EnergyAxis.Unit, "eV");
    EXPECT_DOUBLE_EQ(s->EnergyAxis.Factor, 0.5);
}

TEST_F(CalibrationFile, RecordsBelowTheNumberLeaveReaderUnits) {
    // Neither record calibrates the energies of number 7, yet the fourth value of the first one,
    // 3.5, still becomes the offset of the count axis.
    Write("1 0 1 3.5\n2 100 0.5\n");
    auto s = Make({0, 10}, {{1, 1}});
    s->EnergyAxis.Unit = "DAC step";
    s->SpectrumNumber = 7;
    EXPECT_TRUE(s->ApplyCalibrationFile(dir_));
    EXPECT_FLOAT_EQ(s->EnergyTable[1], 10);
    EXPECT_EQ(s->EnergyAxis.Unit, "DAC step");
    EXPECT_EQ(s->CountAxis.Unit, "Arb. u");
    EXPECT_DOUBLE_EQ(s->CountAxis.Offset, 3.5);
}

TEST_F(CalibrationFile, MissingFileChangesNothing) {
    auto s = Make({0, 10}, {{1, 1}});
    // A missing calibration file is no error, so the call still returns true.
    EXPECT_TRUE(s->ApplyCalibrationFile(dir_ + "/nowhere"));
    EXPECT_FLOAT_EQ(s->EnergyTable[1], 10);
}

TEST(Spectrum2D, MatrixCellsOutsideThePointZeroMatrixReadZero) {
    Spectrum2Dim s;
    s.PointCount = 3;
    s.Rows = s.Columns = 2;
    ASSERT_TRUE(s.Allocate(nullptr));
    s.SetMatrixValue(0, 1, 1, 4.0f);
    // Only point 0 has a matrix; this write is dropped and must not disturb its cells.
    s.SetMatrixValue(1, 1, 1, 9.0f);
    EXPECT_FLOAT_EQ(s.GetMatrixValue(0, 1, 1), 4.0f);
    EXPECT_FLOAT_EQ(s.GetMatrixValue(1, 1, 1), 0.0f);
    // Row 2 is one past the end of a 2 by 2 matrix.
    EXPECT_FLOAT_EQ(s.GetMatrixValue(0, 2, 0), 0.0f);
    EXPECT_EQ(s.TypeName, "Spectrum 2Dim");
    EXPECT_EQ(s.SpectrumType, 2);
}

}  // namespace
