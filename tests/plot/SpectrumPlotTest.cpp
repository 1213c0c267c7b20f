// The plot of a real spectrum with a model built in its windows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "batch/BatchProcessor.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "components/kinds/KindRegistry.h"
#include "plot/Plot1D.h"
#include "plot/RecordingCanvas.h"
#include "plot/SpectrumPlot.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/Spectrum2Dim.h"
#include "spectrum/SpectrumLoader.h"
#include "../support/KindChoice.h"
#include "../support/StubUi.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

// A window between the markers filled with a kind, answers as a batch line gives them.
Component1Dim* Fill(Spectrum1Dim& s, const KindList& kinds, const std::string& fields, int first, int last) {
    // The list owns the window through a unique_ptr, and the caller gets back a plain pointer.
    // CreateKindFrom is handed the spectrum and not the window, so the appended window is made
    // current and its markers are set before the call.
    auto& list = s.CurrentComponents();
    list.push_back(std::make_unique<Component1Dim>(&s, FreeWindowNumber(s), ""));
    s.CurrentComponent = int(list.size()) - 1;
    Component1Dim* w = list.back()->As1Dim();
    w->FirstMarker = first;
    w->LastMarker = last;
    return test::CreateKindFrom(s, Prototypes(kinds), fields);
}

// SetUp loads the sample afresh before each test, so windows added by one test do not reach the
// next. The spectrum stays bare until a test calls BuildModel.
class SpectrumPlot : public testing::Test {
protected:
    void SetUp() override {
        // SetUp runs again for every test in the process, so the kinds are registered only while
        // the list is still empty.
        if (PeakKinds().empty()) RegisterKinds();
        LoadOutcome out = LoadSpectrumFile(std::string(KIV_TEST_DATA) + "/columns/C1s_sample.csv", nullptr);
        ASSERT_TRUE(out.Ok) << out.Caption;
        // The spectrum is moved out because the load outcome ends with SetUp; s is a typed view of
        // the object that owned keeps alive.
        owned = std::move(out.Spectra.front().Spectrum);
        s = dynamic_cast<Spectrum1Dim*>(owned.get());
        ASSERT_NE(s, nullptr);
    }

    // Both windows span channels 0 to n - 1. The background becomes component 1 and the peak
    // component 2, the index the tests use. Fill leaves its window current, so the selection goes
    // back to 0, the root.
    void BuildModel() {
        const int n = s->PointCount;
        ASSERT_NE(Fill(*s, BackgroundKinds(), "Shirley|0x3|0x0", 0, n - 1), nullptr);
        ASSERT_NE(Fill(*s, PeakKinds(), "Gauss|0x7|0x0", 0, n - 1), nullptr);
        s->CurrentComponent = 0;
    }

    std::unique_ptr<SpectrumBase> owned;
    Spectrum1Dim* s = nullptr;
};

TEST_F(SpectrumPlot, BareSpectrumHasNoStripAndShowsTheWholeRange) {
    const PlotData d = CollectPlotData(*s);
    ASSERT_EQ(d.ChannelCount(), s->PointCount);
    EXPECT_FALSE(d.anyComponentFilled);
    EXPECT_TRUE(d.currentIsRoot);
    EXPECT_FALSE(d.current.has_value());
    EXPECT_EQ(d.firstShown, 0);
    EXPECT_EQ(d.lastShown, s->PointCount - 1);
    // A binding-energy file: binding scale, reversed energy axis.
    EXPECT_TRUE(d.bindingScale);
    EXPECT_TRUE(d.energyFlags & axisflags::Reversed);
    PlotLayout L;
    L.Compute(d);
    EXPECT_EQ(L.stripHeight, 0);
    // Every point lies inside the plot.
    for (int j = 0; j < d.ChannelCount(); ++j) {
        // The check is made one pixel above the drawn point, as y grows downwards, so a count on
        // the bottom edge tests just inside.
        EXPECT_TRUE(L.Region().Contains(L.X(d.energies[std::size_t(j)]), L.Y(d.counts[std::size_t(j)]) - 1)) << j;
    }
}

TEST_F(SpectrumPlot, ModelShowsComponentsEnvelopeAndStrip) {
    BuildModel();
    PlotData d = CollectPlotData(*s);
    EXPECT_TRUE(d.anyComponentFilled);
    EXPECT_EQ(d.others.size(), 2u);
    EXPECT_EQ(d.envelope.size(), std::size_t(s->PointCount));
    RecordingCanvas c;
    const PlotLayout L = DrawPlot(c, d);
    EXPECT_EQ(L.stripHeight, 66);

    // The peak window alone: its curve is the current one, no others.
    s->CurrentComponent = 2;
    // PlotData holds what was collected at the time of the call, so it is collected again after
    // each change to the selection or the text mode.
    d = CollectPlotData(*s);
    ASSERT_TRUE(d.current.has_value());
    EXPECT_EQ(d.current->componentClass, 2);
    EXPECT_TRUE(d.others.empty());

    // Text mode shows the component's information lines.
    s->CurrentComponents()[2]->TextMode = true;
    d = CollectPlotData(*s);
    EXPECT_TRUE(d.textMode);
    EXPECT_FALSE(d.textLines.empty());
}

TEST_F(SpectrumPlot, ExportedPngOfTheModel) {
    BuildModel();
    const fs::path dir = fs::path(KIV_BINARY_DIR) / "test-output" / "plot";
    fs::create_directories(dir);
    const fs::path path = dir / "C1s_model.png";
    // A file left by an earlier run would satisfy the size check, so it is removed first.
    fs::remove(path);
    const ExportResult r = ExportSpectrumPlot(path.string(), *s);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_GT(fs::file_size(path), 10000u);
}

}  // namespace
}  // namespace kiv

namespace kiv {
namespace {

// A 16 by 16 matrix file: side, value size 2, one energy point, then the
// values row by row (little-endian 16-bit).
std::string WriteMatrixFile(const fs::path& path) {
    std::string bytes;
    // Writes the low byte first: 1515 is 0x05EB and goes out as EB, 05. A value must stay below
    // 65536 to fit the two bytes. Three header numbers and 256 values make 518 bytes.
    auto put = [&](unsigned v) {
        bytes.push_back(char(v & 0xFF));
        bytes.push_back(char(v >> 8));
    };
    put(16);
    put(2);
    put(1);
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 16; ++column) put(unsigned(row * 100 + column));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the loader opens it.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

TEST(SpectrumPlot2D, ImageLegendAndExport) {
    const fs::path dir = fs::path(KIV_BINARY_DIR) / "test-output" / "plot";
    fs::create_directories(dir);
    LoadOutcome out = LoadSpectrumFile(WriteMatrixFile(dir / "matrix16.bin"), nullptr);
    ASSERT_TRUE(out.Ok) << out.Caption;
    // Unlike in the fixture, the spectrum stays owned by the load outcome, so out must outlive s.
    auto* s = dynamic_cast<Spectrum2Dim*>(out.Spectra.front().Spectrum.get());
    ASSERT_NE(s, nullptr);
    const std::vector<double> t = SpectrumThresholds(*s);
    ASSERT_EQ(t.size(), 16u);
    // The step is a seventeenth of the value range, about 89.12 here.
    EXPECT_NEAR(t[1], 1515.0 / 17, 1e-9);  // values 0 .. 1515
    const Image2D image = SpectrumImage(*s, t);
    ASSERT_EQ(image.columns, 16);
    ASSERT_EQ(image.rows, 16);
    EXPECT_EQ(image.pixels.front(), ColourTable()[0]);
    EXPECT_EQ(image.pixels.back(), ColourTable()[15]);  // 1515, above the highest threshold

    const fs::path png = dir / "matrix16.png";
    fs::remove(png);
    const ExportResult r = ExportSpectrumPlot(png.string(), *s);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_GT(fs::file_size(png), 1000u);
}

}  // namespace
}  // namespace kiv
