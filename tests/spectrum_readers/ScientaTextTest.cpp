/*
 * Loads a two-region SES fixture through the spectrum loader and checks the reader chosen, the
 * kind of each spectrum and its energies, counts and names. The later tests read the fixture's
 * text, edit it in memory, write the result to the temporary folder and load that copy, so the
 * fixture stays unchanged. The edits search for exact pieces of the text, CRLF line ends included,
 * so a change to the fixture's layout or numbers must be followed here.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "settings/EvaluationSettings.h"
#include "spectrum/ReaderRegistry.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/Spectrum2Dim.h"
#include "spectrum/SpectrumLoader.h"

using namespace kiv;

namespace {

const std::string kFixture = std::string(KIV_TEST_DATA) + "/scienta/ses_two_regions.txt";

// Binary mode keeps the CRLF line ends on every platform; the searches for "[Data 2]\r\n" depend
// on them.
std::string FixtureText() {
    std::ifstream in(kFixture, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string WriteTemp(const std::string& name, const std::string& text) {
    const std::string path = testing::TempDir() + "/" + name;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test loads it. An existing file of that name is overwritten.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

}  // namespace

// A binding-energy 1-D region and a kinetic 2-D image in one file: two
// windows, each of its own kind, with energies ascending.
TEST(ScientaText, OneAndTwoDimensionalRegions) {
    ResetSettings();
    EXPECT_EQ(ReaderRegistry::Instance().Recognise(kFixture).ReaderName, "Scienta SES text");
    const auto out = LoadSpectrumFile(kFixture, nullptr);
    ASSERT_TRUE(out.Ok) << out.Message;
    EXPECT_EQ(out.View, ViewKind::OneDim);
    ASSERT_EQ(out.Spectra.size(), 2u);

    auto* o1s = dynamic_cast<Spectrum1Dim*>(out.Spectra[0].Spectrum.get());
    ASSERT_NE(o1s, nullptr);
    // 11 points from 531.0 to 536.0 make a step of 0.5 eV.
    ASSERT_EQ(o1s->PointCount, 11);
    EXPECT_EQ(o1s->Regions[0].Name, "O1s");
    EXPECT_TRUE(o1s->EnergiesAreBinding);
    EXPECT_FLOAT_EQ(o1s->RootSettingsList[0].Excitation, 1486.6f);
    EXPECT_FLOAT_EQ(o1s->EnergyTable[0], 531.0f);
    EXPECT_FLOAT_EQ(o1s->EnergyTable[10], 536.0f);
    EXPECT_FLOAT_EQ(o1s->GetCount(0), 9990.0f);  // the file's last row
    EXPECT_FLOAT_EQ(o1s->GetCount(10), 1200.0f);
    EXPECT_EQ(o1s->Regions[0].CycleCount, 3);
    EXPECT_FLOAT_EQ(o1s->Regions[0].DwellTime, 0.2f);

    auto* map = dynamic_cast<Spectrum2Dim*>(out.Spectra[1].Spectrum.get());
    ASSERT_NE(map, nullptr);
    // Spectra after the first take the path plus a running number as their name.
    EXPECT_EQ(out.Spectra[1].Name, kFixture + "_1");
    EXPECT_EQ(map->Regions[0].Name, "VB map");
    ASSERT_EQ(map->PointCount, 6);
    EXPECT_EQ(map->Rows, 6);
    EXPECT_EQ(map->Columns, 4);
    EXPECT_FALSE(map->EnergiesAreBinding);
    EXPECT_FLOAT_EQ(map->RootSettingsList[0].Excitation, 21.2182f);
    EXPECT_FLOAT_EQ(map->EnergyTable[0], 16.20f);
    EXPECT_FLOAT_EQ(map->EnergyTable[5], 16.45f);
    // The last two arguments are row (energy) and column (scale value), so (0, 5, 3) is the last
    // cell of the 6 x 4 image.
    EXPECT_FLOAT_EQ(map->GetMatrixValue(0, 0, 0), 448.0f);
    EXPECT_FLOAT_EQ(map->GetMatrixValue(0, 0, 3), 567.0f);
    EXPECT_FLOAT_EQ(map->GetMatrixValue(0, 5, 3), 69.0f);
    EXPECT_EQ(map->MinValue, 68);
    EXPECT_EQ(map->MaxValue, 567);
    EXPECT_EQ(map->ColumnScaleName, "Y-Scale [deg]");
    EXPECT_EQ(map->ColumnScale, (std::vector<float>{-3.0f, -1.0f, 1.0f, 3.0f}));
}

// A file whose first region is an image opens in the two-dimensional view.
TEST(ScientaText, ImageFirstOpensTwoDimensional) {
    std::string text = FixtureText();
    // The kept sections still carry the number 2 although one region is announced, so the first
    // region of a file need not be number 1.
    text = "[Info]\r\nNumber of Regions=1\r\n\r\n" + text.substr(text.find("[Region 2]"));
    const std::string path = WriteTemp("ses_image_first.txt", text);
    EXPECT_EQ(ReaderRegistry::Instance().Recognise(path).ReaderName, "Scienta SES text (2-D)");
    const auto out = LoadSpectrumFile(path, nullptr);
    ASSERT_TRUE(out.Ok) << out.Message;
    EXPECT_EQ(out.View, ViewKind::TwoDim);
    ASSERT_EQ(out.Spectra.size(), 1u);
    auto* map = dynamic_cast<Spectrum2Dim*>(out.Spectra[0].Spectrum.get());
    ASSERT_NE(map, nullptr);
    EXPECT_FLOAT_EQ(map->GetMatrixValue(0, 2, 1), 394.0f);
}

// Rows written from high to low energy are stored from low to high.
TEST(ScientaText, DescendingImageRowsAreStoredAscending) {
    std::string text = FixtureText();
    text = "[Info]\r\nNumber of Regions=1\r\n\r\n" + text.substr(text.find("[Region 2]"));
    // 10 is the length of "[Data 2]\r\n", so data is the start of the first row.
    const size_t data = text.find("[Data 2]\r\n") + 10;
    std::string rows = text.substr(data), reversed;
    // Walks backwards, with end just past the row being taken. "a\r\nb\r\n" has end 6, then 4,
    // then 1, and gives "b\r\na\r\n"; the empty piece after the last line break is skipped by end
    // > start.
    for (size_t end = rows.size(); end > 0;) {
        size_t start = rows.rfind("\r\n", end - 1);
        start = start == std::string::npos ? 0 : start + 2;
        if (end > start) reversed += rows.substr(start, end - start) + "\r\n";
        end = start >= 2 ? start - 2 : 0;
    }
    text = text.substr(0, data) + reversed;
    const auto out = LoadSpectrumFile(WriteTemp("ses_descending.txt", text), nullptr);
    ASSERT_TRUE(out.Ok) << out.Message;
    auto* map = dynamic_cast<Spectrum2Dim*>(out.Spectra[0].Spectrum.get());
    ASSERT_NE(map, nullptr);
    // The same values as for the unreversed fixture: counts must move together with their
    // energies.
    EXPECT_FLOAT_EQ(map->EnergyTable[0], 16.20f);
    EXPECT_FLOAT_EQ(map->GetMatrixValue(0, 0, 0), 448.0f);
    EXPECT_FLOAT_EQ(map->GetMatrixValue(0, 5, 0), 68.0f);
}

// A SES file that cannot be read is refused with the reason, not handed to
// the column reader.
TEST(ScientaText, BrokenFilesAreRefusedWithTheReason) {
    // Each case swaps one piece of the fixture for another. A row of the map is one energy plus 4
    // counts, hence 5 numbers; cutting at 16.35 leaves the rows at 16.20, 16.25 and 16.30, hence 3
    // of 6.
    const struct {
        const char* Name;
        const char* From;
        const char* To;  // null: the file ends before From
        const char* Reason;
    } cases[] = {
        {"value missing", "  68  69  69  69", "  68  69  69", "holds 4 numbers where region 'VB map' has 5"},
        {"bad token", "  9990", "  99x0", "unreadable number '99x0' at line 53"},
        {"cut short", "   16.3500  183", nullptr, "region 'VB map' holds 3 rows of data where its Dimension 1 size says 6"},
        {"more regions announced", "Number of Regions=2", "Number of Regions=3", "announces 3 regions but holds 2"},
        {"three dimensions", "Dimension 2 size=4", "Dimension 2 size=4\r\nDimension 3 size=2", "region 'VB map' has 3 dimensions"},
        {"scale and size disagree", "Dimension 2 size=4", "Dimension 2 size=5", "Dimension 2 size 5 but 4 values"},
        {"data before its region", "[Region 2]", "[Region 7]", "section [Info 2] before its [Region 2]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string text = FixtureText();
        const size_t at = text.find(c.From);
        // Stops when the fixture no longer holds the piece; otherwise a cut at npos would keep the
        // whole file and test nothing.
        ASSERT_NE(at, std::string::npos);
        text = c.To ? text.replace(at, std::string(c.From).size(), c.To) : text.substr(0, at);
        const std::string path = WriteTemp("ses_broken.txt", text);
        const auto out = LoadSpectrumFile(path, nullptr);
        EXPECT_FALSE(out.Ok);
        EXPECT_NE(out.Message.find(c.Reason), std::string::npos) << out.Message;
        // The suffix shows which reader refused the file.
        EXPECT_NE(out.Message.find("(Scienta SES text file)"), std::string::npos) << out.Message;
    }
}
