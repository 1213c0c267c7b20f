/*
 * Drives the quantification commands through a spectrum window and checks what they leave behind:
 * the peak's assignment, the log line, the message shown, quant.dat and the Print page. A test
 * opens a sample file, replays command lines to build peaks, gives them core levels and then saves
 * or computes the composition. The settings behind Quantification() outlive a single test, so
 * SetUp puts them back to their defaults. An assignment goes to the current peak, so it has to
 * come after the line that creates or selects that peak.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/FrameFixture.h"
#include "batch/BatchProcessor.h"
#include "commands/quant/QuantCommands.h"
#include "commands/SpectrumFrameModel.h"
#include "components/kinds/Peak.h"
#include "menus/CommandIds.h"
#include "quant/SpectrumQuant.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/Spectrum1Dim.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;
using test::FakeUi;

using test::Slurp;

// Splits at LF only, so a CR stays at the end of the line. The table test relies on this: its
// expected header ends in \r, and it cuts the last character off a row before splitting it into
// fields.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l)) lines.push_back(l);
    return lines;
}

// std::getline yields nothing after a final tab, so the last empty column is added by hand:
// "a\tb\t" gives "a", "b" and "". A row with a blank last cell thus keeps its column count.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string f;
    while (std::getline(in, f, '\t')) fields.push_back(f);
    if (!line.empty() && line.back() == '\t') fields.push_back("");
    return fields;
}

// Two peaks on the C 1s spectrum; the windows say which level they stand for.
const std::vector<std::string> kTwoPeaks = {
    "Component|Change|New|1",
    "Settings|Display|Zoom...|300|275|0|4000",
    "Settings|Display|Marker...|287|284",
    "Component|Change|Peak|Gauss|0x0|0x0",
    "Component|Change|New|2",
    "Settings|Display|Zoom...|300|275|0|4000",
    "Settings|Display|Marker...|290|287",
    "Component|Change|Peak|Gauss|0x0|0x0",
};

class QuantCommandsTest : public test::FrameFixture {
protected:
    static void SetUpTestSuite() { EnterFolder("kiv_quant"); }

    void SetUp() override {
        FrameFixture::SetUp();
        Quantification() = QuantSettings{};
        // NothingAssignedWritesNothing takes the absence of this file as proof, and a table left
        // by an earlier test would hide a save that failed.
        fs::remove("quant.dat");
    }

    // Finds a component by its window number, not by its place in the list. The cast to a
    // reference throws std::bad_cast when the window holds something other than a peak, so a
    // broken setup ends the test at once.
    static Peak& PeakIn(SpectrumFrameModel& f, int window) {
        for (auto& c : f.Spectrum().CurrentComponents())
            if (c->WindowNumber == window) return dynamic_cast<Peak&>(*c);
        throw std::runtime_error("no such window");
    }
};

TEST_F(QuantCommandsTest, AssignRecordsClearsAndRefuses) {
    auto f = Open("columns/C1s_sample.csv");
    ASSERT_TRUE(f);
    Run(*f, kTwoPeaks);
    // The typed level is normalized before it is stored and logged: "o1s" becomes "O 1s".
    ui.texts = {std::string("o1s")};
    ASSERT_TRUE(f->HandleCommand(kIdAssign));
    EXPECT_EQ(f->Current().Assignment, "O 1s");
    EXPECT_EQ(LastLogLine(), "Component|Change|Assign...|O 1s");
    // Unknown levels are refused and change nothing.
    ui.texts = {std::string("Oxygen")};
    f->HandleCommand(kIdAssign);
    EXPECT_EQ(ui.messages.back().caption, "Unknown core level \"Oxygen\"");
    EXPECT_EQ(f->Current().Assignment, "O 1s");
    // Empty clears it.
    Run(*f, {"Component|Change|Assign...|"});
    EXPECT_EQ(f->Current().Assignment, "");
    EXPECT_EQ(LastLogLine(), "Component|Change|Assign...|\"\"");
    // Only peaks carry a level.
    Run(*f, {"Component|Advance|Root", "Component|Change|Assign...|C 1s"});
    EXPECT_EQ(ui.messages.back().caption, "Only a peak can be assigned to a core level");
    EXPECT_EQ(f->Current().Assignment, "");
}

TEST_F(QuantCommandsTest, LabelNamesTheLevelUnlessAssigned) {
    auto f = Open("columns/C1s_sample.csv");
    Run(*f, kTwoPeaks);
    // Window 2 was created last and is still current, so the label and later the assignment both
    // go to it.
    Run(*f, {"Component|Change|Label|C 1s C-C"});
    EXPECT_EQ(AssignmentOf(PeakIn(*f, 2)), "C 1s");
    Run(*f, {"Component|Change|Assign...|N 1s"});
    EXPECT_EQ(AssignmentOf(PeakIn(*f, 2)), "N 1s");
}

// Areas of the two peaks, Al K-alpha assumed, no corrections: the shares are
// the areas over the Scofield factors.
TEST_F(QuantCommandsTest, SavesTheCompositionAsQuantDat) {
    auto f = Open("columns/C1s_sample.csv");
    Run(*f, kTwoPeaks);
    Run(*f, {"Settings|XPS|Quantification...|Scofield|0|0", "Component|Advance|Select...|1",
             "Component|Change|Assign...|C 1s", "Component|Advance|Select...|2", "Component|Change|Assign...|O 1s",
             "Spectrum|Save|Quantification"});
    EXPECT_EQ(LastLogLine(), "Spectrum|Save|Quantification");
    const std::string text = Slurp("quant.dat");
    ASSERT_FALSE(text.empty());
    // Without a CR LF the right side wraps from npos to 0, which cannot match while the first line
    // has text.
    EXPECT_EQ(text.find('\n'), text.find("\r\n") + 1);  // CR LF
    const std::vector<std::string> lines = Lines(text);
    ASSERT_EQ(lines.size(), 5u);  // header, two peaks, two elements
    EXPECT_EQ(lines[0], "Assignment\tEnergy\tArea\tArea uncertainty\tRSF\tCorrected area\tAt%\tAt% uncertainty\r");
    // C 1s counts with the factor 1, while the O 1s area is divided by 2.93. Areas of 1000 and 586
    // would give 1000 and 200, hence 83.33 at.% carbon.
    const double c = PeakIn(*f, 1).PeakArea(), o = PeakIn(*f, 2).PeakArea() / 2.93;
    const std::vector<std::string> carbon = Fields(lines[3].substr(0, lines[3].size() - 1));
    ASSERT_EQ(carbon.size(), 8u);
    EXPECT_EQ(carbon[0], "C");
    EXPECT_NEAR(std::stod(carbon[6]), 100 * c / (c + o), 0.005);
    const std::vector<std::string> oxygen = Fields(lines[2].substr(0, lines[2].size() - 1));
    EXPECT_EQ(oxygen[0], "O 1s");
    EXPECT_EQ(oxygen[4], "2.9300");
}

TEST_F(QuantCommandsTest, NothingAssignedWritesNothing) {
    auto f = Open("columns/C1s_sample.csv");
    Run(*f, kTwoPeaks);
    ASSERT_TRUE(f->HandleCommand(kIdSaveQuant));
    EXPECT_EQ(ui.messages.back().caption, "No peak is assigned to a core level");
    EXPECT_FALSE(fs::exists("quant.dat"));
}

TEST_F(QuantCommandsTest, ZeroAreaPeakIsMarkedInTheTable) {
    auto f = Open("columns/C1s_sample.csv");
    Run(*f, kTwoPeaks);
    Run(*f, {"Component|Advance|Select...|1", "Component|Change|Assign...|C 1s", "Component|Advance|Select...|2",
             "Component|Change|Assign...|O 1s", "Component|Change|Adjust|1|0x0|0|0|1e6|1|1|8|2",
             "Spectrum|Save|Quantification"});
    const std::vector<std::string> lines = Lines(Slurp("quant.dat"));
    // Header, two peaks and one element: the peak without area keeps its row, but oxygen gets no
    // share.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[2].find("excluded: no area"), std::string::npos) << lines[2];
    EXPECT_NE(ui.log.find("quant.dat: O 1s (" + PeakIn(*f, 2).Label + ") left out: no area"), std::string::npos) << ui.log;
}

TEST_F(QuantCommandsTest, SettingsCommandTakesAUserTableOrRefusesItsBadLines) {
    auto f = Open("columns/C1s_sample.csv");
    {
        // The inner scope closes both streams, so the tables are on disk before the command reads
        // them.
        std::ofstream good("good.rsf");
        good << "C 1s 0.278\nO 1s 0.78\n";
        std::ofstream bad("bad.rsf");
        bad << "C 1s 0.278\nOxygen 0.78\n";
    }
    Run(*f, {"Settings|XPS|Quantification...|good.rsf|-1|0.7|90"});
    EXPECT_EQ(Quantification().Table, "good.rsf");
    EXPECT_EQ(Quantification().TransmissionExponent, -1);
    EXPECT_EQ(Quantification().AngleDegrees, 90);
    EXPECT_EQ(LastLogLine(), "Settings|XPS|Quantification...|good.rsf|-1|0.7|90");
    Run(*f, {"Settings|XPS|Quantification...|bad.rsf|0|0"});
    EXPECT_EQ(ui.messages.back().caption, "Sensitivity table bad.rsf not used");
    EXPECT_EQ(ui.messages.back().text, "line 2: \"Oxygen\" is no core level\n");
    // One bad line rejects the whole table, and the last accepted one stays in force.
    EXPECT_EQ(Quantification().Table, "good.rsf");
    Run(*f, {"Settings|XPS|Quantification...|Scofield|0|0.6"});
    // A command without an angle means the magic angle, not the 90 set before, and its log line
    // leaves the angle out too.
    EXPECT_EQ(Quantification().AngleDegrees, kMagicAngle);
    EXPECT_EQ(LastLogLine(), "Settings|XPS|Quantification...|Scofield|0|0.6");
}

TEST_F(QuantCommandsTest, SavedParameterFileKeepsTheAssignments) {
    auto f = Open("columns/C1s_sample.csv");
    Run(*f, kTwoPeaks);
    Run(*f, {"Component|Change|Assign...|O 1s", "Spectrum|Save|Parameters"});
    // The assignment directly follows the creation line, since a replay needs the peak before it
    // can assign it.
    EXPECT_NE(Slurp("params.lrn").find("Gauss|0x0|0x0\r\nComponent|Change|Assign...|O 1s\r\n"), std::string::npos);
}

// The regions of one file: with "Quantify all regions" the peaks of every
// open window of the file make one composition.
TEST_F(QuantCommandsTest, AllRegionsOfOneFileCombine) {
    auto frames = OpenSpectrumFrames(DefaultContext(), std::string(KIV_TEST_DATA) + "/vamas/Mutlipak_vms.npl", ui, nullptr);
    ASSERT_EQ(frames.size(), 5u);
    SpectrumFrameModel& carbon = *frames[0];
    SpectrumFrameModel& oxygen = *frames[1];
    Run(carbon, {"Component|Change|New|1", "Settings|Display|Marker...|287|283",
                 "Component|Change|Peak|Gauss|0x0|0x0", "Component|Change|Label|C 1s"});
    Run(oxygen, {"Component|Change|New|1", "Settings|Display|Marker...|535|529",
                 "Component|Change|Peak|Gauss|0x0|0x0", "Component|Change|Label|O 1s"});
    EXPECT_EQ(QuantRegionsOf(carbon).size(), 1u);
    Run(carbon, {"Settings|XPS|Quantify all regions|1"});
    ASSERT_EQ(QuantRegionsOf(carbon).size(), 5u);
    // The switch was set from the carbon window, yet computing from the oxygen window finds both
    // peaks. Their levels come from the labels, as neither was assigned.
    const QuantResult r = QuantifyFrame(oxygen);
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r.Elements.size(), 2u);
    EXPECT_EQ(r.Elements[0].Assignment, "C");
    EXPECT_EQ(r.Elements[1].Assignment, "O");
    EXPECT_NEAR(r.Elements[0].AtomicPercent + r.Elements[1].AtomicPercent, 100.0, 1e-9);
    // Al K-alpha from the file: E_K of O 1s is about 1486.6 - 532.
    EXPECT_NEAR(r.Peaks[1].Correction, std::pow(r.Peaks[1].Rsf > 0 ? 1486.6 - r.Peaks[1].Energy : 0, 0.6), 1e-6);
    // The Print page ends with the table.
    oxygen.PrintSpectrum();
    EXPECT_NE(ui.print.find("Composition (at.%): C "), std::string::npos) << ui.print;
    EXPECT_EQ(SpectrumFileOf(frames[3]->Name()), SpectrumFileOf(carbon.Name()));
}

}  // namespace
}  // namespace kiv
