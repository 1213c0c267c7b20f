#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/SpectrumLoader.h"

using namespace kiv;

namespace {

struct ExportRow {
    const char* File;
    int Spectrum;
    const char* Region;
    int Points;
    double FirstEnergy, LastEnergy, FirstCount, LastCount;  // file order
};

// SPECS xy rows as xylib's xyconv reads the files (block by block); the
// VAMAS text export, which xylib does not read, as the file text has it; the
// report table as xyconv reads the blocks of vamas/assigned.vms it was
// derived from (binding energy = 1486.69 eV - kinetic energy).
const ExportRow kRows[] = {
    {"exports/SpecsLab2xyonly_SFAT.xy", 0, "Au4f 10pass MedArea", 800, 1159.9574, 1175.8994, 8.866199, 5.482158},
    {"exports/SpecsLab2xyonly_SFAT.xy", 1, "Au4f 50pass MedArea", 800, 1159.7872, 1239.4969, 250.69942, 62.412266},
    {"columns/mm-specs.xy", 0, "P 2p", 401, 139.87, 119.87, 661.88211, 569.33599},
    {"exports/vms_txt_export.txt", 0, "Cycle 3:Ni:Survey", 1201, 1200.0, -2.273737e-13, 4699.45, 636.463},
    {"exports/vms_txt_export.txt", 1, "Cycle 4:Ni:Ni2p", 501, 890.0, 840.0, 7694.49, 4171.84},
    {"exports/vms_txt_export.txt", 2, "Cycle 15:NiO:Survey", 1201, 1200.0, -2.273737e-13, 4025.6, 106.868},
    {"exports/vms_txt_export.txt", 3, "Cycle 14:NiO:Ni2p", 501, 890.0, 840.0, 5414.88, 3362.27},
    {"exports/casaxps_report_table.txt", 0, "Cycle 2:RW_WS2_MoS2_thicker:C 1s", 154, 299.975, 277.025, 7007, 5006},
    {"exports/casaxps_report_table.txt", 1, "Cycle 5:RW_WS2_MoS2_thicker:Mo 3d", 134, 239.975, 220.025, 26223, 16577},
    {"exports/casaxps_report_table.txt", 2, "Cycle 6:RW_WS2_MoS2_thicker:W 4f", 134, 44.975, 25.025, 5579, 2869},
};

TEST(Exports, EveryRegionMatchesXylibOrTheFileText) {
    ResetSettings();
    for (const ExportRow& row : kRows) {
        SCOPED_TRACE(std::string(row.File) + " region " + std::to_string(row.Spectrum));
        const std::string path = std::string(KIV_TEST_DATA) + "/" + row.File;
        const auto out = LoadSpectrumFile(path, nullptr);
        ASSERT_TRUE(out.Ok) << out.Message;
        ASSERT_LT(row.Spectrum, static_cast<int>(out.Spectra.size()));
        EXPECT_EQ(out.Spectra[row.Spectrum].Name, row.Spectrum ? path + "_" + std::to_string(row.Spectrum) : path);
        auto& s = *dynamic_cast<Spectrum1Dim*>(out.Spectra[row.Spectrum].Spectrum.get());
        EXPECT_EQ(s.Regions.at(0).Name, row.Region);
        ASSERT_EQ(s.PointCount, row.Points);
        const int last = s.PointCount - 1;
        const bool reversed = row.FirstEnergy > row.LastEnergy;
        const int a = reversed ? last : 0, b = reversed ? 0 : last;
        EXPECT_NEAR(s.EnergyTable[a], row.FirstEnergy, 1e-4 * std::max(1.0, std::fabs(row.FirstEnergy)));
        EXPECT_NEAR(s.EnergyTable[b], row.LastEnergy, 1e-4 * std::max(1.0, std::fabs(row.LastEnergy)));
        EXPECT_FLOAT_EQ(s.GetCount(a), static_cast<float>(row.FirstCount));
        EXPECT_FLOAT_EQ(s.GetCount(b), static_cast<float>(row.LastCount));
    }
}

// What the header lines say of the energy scale, the excitation energy and
// the counts.
TEST(Exports, ScaleExcitationAndUnitsFromTheHeaders) {
    const struct {
        const char* File;
        bool Binding;
        float Excitation;
        const char* CountUnit;
    } cases[] = {
        {"exports/SpecsLab2xyonly_SFAT.xy", false, 1253.6f, "counts/s"},
        {"columns/mm-specs.xy", true, 1486.61f, "counts/s"},
        {"exports/vms_txt_export.txt", true, 1486.61f, "counts"},
        {"exports/casaxps_report_table.txt", true, 1486.69f, "counts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        const auto out = LoadSpectrumFile(std::string(KIV_TEST_DATA) + "/" + c.File, nullptr);
        ASSERT_TRUE(out.Ok) << out.Message;
        for (const auto& loaded : out.Spectra) {
            auto& s = *dynamic_cast<Spectrum1Dim*>(loaded.Spectrum.get());
            EXPECT_EQ(s.EnergiesAreBinding, c.Binding);
            EXPECT_FLOAT_EQ(s.RootSettingsList.at(0).Excitation, c.Excitation);
            EXPECT_EQ(s.CountAxis.Unit, c.CountUnit);
        }
    }
}

// The fitted components, background and envelope of a report table are
// named among the columns not read; component names hold blanks.
TEST(Exports, ReportTableColumnsNotRead) {
    const auto out = LoadSpectrumFile(std::string(KIV_TEST_DATA) + "/exports/casaxps_report_table.txt", nullptr);
    ASSERT_TRUE(out.Ok) << out.Message;
    ASSERT_EQ(out.Spectra.size(), 3u);
    const auto& comments = out.Spectra[1].Spectrum->Comments;
    std::string notRead;
    for (const std::string& c : comments)
        if (c.rfind("Columns not read:", 0) == 0) notRead = c;
    for (const char* column : {"1 (K.E.)", "3 (Mo 3d MoS2 2H)", "8 (S 2s)", "(Background)", "(Envelope)", "(CPS)"})
        EXPECT_NE(notRead.find(column), std::string::npos) << column << " in: " << notRead;
}

}  // namespace

// A bad number in the second region refuses the file with the reason; it
// must not leave the first region loaded as if the file were whole.
TEST(Exports, BadNumberInALaterRegionRefusesTheFile) {
    std::ifstream in(std::string(KIV_TEST_DATA) + "/exports/SpecsLab2xyonly_SFAT.xy");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t second = text.find("Au4f 50pass");
    ASSERT_NE(second, std::string::npos);
    const std::size_t dataLine = text.find("\n1", second);
    ASSERT_NE(dataLine, std::string::npos);
    text.insert(dataLine + 1, "x");
    const std::string path = testing::TempDir() + "/bad_second_region.xy";
    std::ofstream(path) << text;
    const auto out = LoadSpectrumFile(path, nullptr);
    EXPECT_FALSE(out.Ok);
    EXPECT_NE(out.Message.find("unreadable number"), std::string::npos) << out.Message;
}
