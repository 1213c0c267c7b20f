// Everything the program writes is UTF-8: the texts every reader takes from
// its fixtures, the result files and reports of a model built on each, and
// a Latin-1 name in an instrument file, converted when it is read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/FakeUi.h"
#include "batch/BatchProcessor.h"
#include "commands/SpectrumFrameModel.h"
#include "format/Utf8.h"
#include "settings/EvaluationSettings.h"
#include "spectrum/SpectrumBase.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

// Pins the three conversions against known byte sequences. IsUtf8 has to reject what merely looks
// like UTF-8, such as overlong forms, surrogates and cut sequences, because AsUtf8 leaves
// well-formed text alone and converts the rest from Latin-1.
TEST(Utf8, WellFormedTextOnly) {
    // The last case splits its literal because "a" is a hex digit and would otherwise become part
    // of the \xC2 escape.
    struct Case {
        std::string text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"C 1s", true},
        {"90\xC2\xB0", true},               // degree sign
        {"\xE2\x86\x92", true},             // arrow
        {"\xF0\x9F\x98\x80", true},         // beyond the BMP
        {"90\xB0", false},                  // Latin-1 degree sign
        {"\xFF((", false},                  // a bare marker byte
        {"\xC0\xAF", false},                // overlong '/'
        {"\xE0\x80\xAF", false},            // overlong, three bytes
        {"\xED\xA0\x80", false},            // surrogate
        {"\xF4\x90\x80\x80", false},        // above U+10FFFF
        {"\xE2\x86", false},                // cut short
        {"\xC2" "a", false},                // no continuation
    };
    for (const Case& c : cases) EXPECT_EQ(IsUtf8(c.text), c.utf8) << c.text;
    // A Latin-1 byte from 0x80 up becomes two bytes: 0xB0 is 10110000, its top two bits go into
    // 11000010 (0xC2) and the lower six into 10110000 (0xB0).
    EXPECT_EQ(Latin1ToUtf8("90\xB0 \xFF"), "90\xC2\xB0 \xC3\xBF");
    EXPECT_EQ(AsUtf8("90\xC2\xB0"), "90\xC2\xB0");  // UTF-8 stays as it is
    EXPECT_EQ(AsUtf8("M\xFC" "ller"), "M\xC3\xBC" "ller");
}

// Binary mode keeps the bytes as they were written. A file that cannot be opened gives an empty
// string.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Where a text is not UTF-8: its first bad bytes, for the failure message.
::testing::AssertionResult Utf8(const std::string& what, const std::string& text) {
    if (IsUtf8(text)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " is not UTF-8";
}

class Utf8Output : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the name keeps test processes running at the same time out of each
        // other's result files.
        static fs::path dir = fs::temp_directory_path() / ("kiv_utf8_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Files written under a relative name now land in the temporary folder, not in the source
        // tree.
        fs::current_path(dir);
    }
    void SetUp() override {
        // Settings and Batch() are shared by the whole process, so what an earlier test left there
        // has to go before this one starts.
        ResetSettings();
        Batch().SetUi(&ui);
        Batch().ClearProblems();
    }
    void TearDown() override {
        // Run hands Batch() a raw pointer to a frame. The frames are reported closed here, while
        // they still exist, because the fixture destroys them only after TearDown.
        for (auto& f : frames) Batch().FrameClosed(f.get());
    }
    // Queues the lines as if they came from a batch file and steps until they are used up. The
    // guard ends the loop after 10000 steps should a command keep the batch busy.
    void Run(SpectrumFrameModel& frame, std::vector<std::string> lines) {
        Batch().SetTarget(&frame);
        ASSERT_TRUE(Batch().PushInput("utf8.lrn", std::move(lines)));
        for (int guard = 0; Batch().Executing() && guard < 10000; ++guard) Batch().Step();
    }
    // Every text of the spectrum and window a reader made.
    void CheckTexts(const std::string& file, const SpectrumFrameModel& frame) {
        const SpectrumBase& s = const_cast<SpectrumFrameModel&>(frame).Spectrum();
        EXPECT_TRUE(Utf8(file + ": title", frame.Title()));
        for (const std::string& c : s.Comments) EXPECT_TRUE(Utf8(file + ": comment", c));
        for (const Region& r : s.Regions) {
            EXPECT_TRUE(Utf8(file + ": region name", r.Name));
            EXPECT_TRUE(Utf8(file + ": species", r.Species + r.Transition));
        }
        EXPECT_TRUE(Utf8(file + ": axis names", s.EnergyAxis.Name + s.EnergyAxis.Unit + s.CountAxis.Name + s.CountAxis.Unit));
    }
    test::FakeUi ui;
    std::vector<std::unique_ptr<SpectrumFrameModel>> frames;
};

// Two peaks, the second's width linked to the first's (so the link map
// with its marker is printed), the result files and every report.
std::vector<std::string> ModelAndOutput(const SpectrumFrameModel& frame) {
    const SpectrumBase& s = const_cast<SpectrumFrameModel&>(frame).Spectrum();
    const double e0 = s.ChannelEnergy(0), e1 = s.ChannelEnergy(s.PointCount - 1);
    // Places markers as fractions of the energy range, so the same commands suit fixtures of any
    // range and direction. From 280 to 290, at(0.3) is 283; on an axis from 290 down to 280 it is
    // 287.
    auto at = [&](double f) { return std::to_string(e0 + (e1 - e0) * f); };
    return {"Component|Change|New|1",         "Settings|Display|Marker...|" + at(0.3) + "|" + at(0.45),
            "Component|Change|Peak|Gauss|0x0|0x0", "Component|Change|New|2",
            "Settings|Display|Marker...|" + at(0.55) + "|" + at(0.7), "Component|Change|Peak|Gauss|0x0|0x0",
            "Component|Change|Label|Zweiter Peak \xC3\xA4",
            "Component|Link|Parameter...|2|=|1|2",
            "Spectrum|Print|Print...",       "Component|Print|Print",
            "Spectrum|Save|Components",      "Spectrum|Save|Peaks",
            "Spectrum|Save|Parameters",      "Spectrum|Save|Model"};
}

// Opens the fixtures below the data folder, builds the two-peak model where a frame has data, and
// checks the texts read, the Print page and the files written. The log, the messages and the
// problems are checked once at the end, when they hold the output of the whole walk.
TEST_F(Utf8Output, EveryReaderFixtureAndEveryResultFile) {
    int loaded = 0;
    for (const auto& entry : fs::recursive_directory_iterator(KIV_TEST_DATA)) {
        if (!entry.is_regular_file()) continue;
        const std::string path = entry.path().string();
        const std::string ext = entry.path().extension().string();
        if (ext == ".lrn" || ext == ".md" || ext == ".py" || path.find("/fuzz_batch/") != std::string::npos ||
            path.find("/hostile/") != std::string::npos)
            continue;
        auto opened = OpenSpectrumFrames(DefaultContext(), path, ui, nullptr);
        // A file that yields no frame is passed over and does not count as loaded.
        if (opened.empty()) continue;
        ++loaded;
        for (auto& f : opened) {
            CheckTexts(path, *f);
            // One folder per fixture, shared by its frames, so the files of one fixture cannot be
            // mistaken for those of another.
            const fs::path out = fs::current_path() / ("out" + std::to_string(loaded));
            fs::create_directories(out);
            f->resultDirectory = out.string();
            // Emptied for each frame, so a failure names the fixture whose page is at fault.
            ui.print.clear();
            if (f->Data()) Run(*f, ModelAndOutput(*f));
            // The frame moves into the fixture and lives on until TearDown, since Batch() may
            // still have it as target. After this line f is null.
            frames.push_back(std::move(f));
            EXPECT_TRUE(Utf8(path + ": Print page", ui.print));
            for (const auto& result : fs::directory_iterator(out))
                EXPECT_TRUE(Utf8(path + ": " + result.path().filename().string(), Read(result.path())));
        }
    }
    // Without a lower bound the test would pass when no fixture opened at all.
    EXPECT_GE(loaded, 15);
    EXPECT_TRUE(Utf8("kiv.log", Read(Batch().LogFilePath())));
    EXPECT_TRUE(Utf8("the Log page", ui.log));
    for (const auto& m : ui.messages) EXPECT_TRUE(Utf8("a message", m.caption + m.text));
    for (const std::string& p : Batch().Problems()) EXPECT_TRUE(Utf8("a problem", p));
}

TEST_F(Utf8Output, TheLinkMapMarkerIsACharacter) {
    auto opened = OpenSpectrumFrames(DefaultContext(), std::string(KIV_TEST_DATA) + "/columns/C1s_sample.csv", ui, nullptr);
    ASSERT_EQ(opened.size(), 1u);
    Run(*opened[0], ModelAndOutput(*opened[0]));
    frames.push_back(std::move(opened[0]));
    // The streamed text is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(Batch().Problems().empty()) << Batch().Problems().front();
    // U+00FF, the character the marker byte 0xFF stands for in Latin-1.
    EXPECT_NE(ui.print.find(" \xC3\xBF((=) linked to "), std::string::npos) << ui.print;
}

TEST_F(Utf8Output, ALatin1RegionNameIsConvertedOnReading) {
    std::string text = Read(std::string(KIV_TEST_DATA) + "/scienta/ses_two_regions.txt");
    // The new text still begins with the 15 characters searched for, so the search must go on
    // behind them; without the step it would find the same place forever.
    for (std::size_t at = 0; (at = text.find("Region Name=O1s", at)) != std::string::npos; at += 15)
        text.replace(at, 15, "Region Name=O1s 45\xB0");
    const fs::path file = fs::current_path() / "latin1_regions.txt";
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // the reader opens it.
    std::ofstream(file, std::ios::binary) << text;
    auto opened = OpenSpectrumFrames(DefaultContext(), file.string(), ui, nullptr);
    ASSERT_FALSE(opened.empty());
    // The single byte 0xB0 arrives as the two bytes C2 B0, and the window title is built from the
    // converted name.
    EXPECT_EQ(opened[0]->Spectrum().Regions.at(0).Name, "O1s 45\xC2\xB0");
    EXPECT_EQ(opened[0]->Title(), "latin1_regions.txt: O1s 45\xC2\xB0");
    for (auto& f : opened) frames.push_back(std::move(f));
}

}  // namespace
}  // namespace kiv
