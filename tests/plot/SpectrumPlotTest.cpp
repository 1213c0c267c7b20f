// The plot of a real spectrum with a model built in its windows.
#include <gtest/gtest.h>

#include <filesystem>

#include "batch/BatchProcessor.h"
#include "components/Component1Dim.h"
#include "components/ComponentTree.h"
#include "components/kinds/KindRegistry.h"
#include "plot/Plot1D.h"
#include "plot/RecordingCanvas.h"
#include "plot/SpectrumPlot.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/SpectrumLoader.h"
#include "ui/Ui.h"

namespace kiv {
namespace {

namespace fs = std::filesystem;

class SilentUi : public Ui {
public:
    Answer Message(const std::string&, const std::string&, Icon, bool) override { return Answer::Ok; }
    std::optional<std::string> TextEntry(const std::string&, const std::string&, const std::string& d) override { return d; }
    int SingleChoice(const std::string&, const std::string&, const std::vector<std::string>&, int) override { return 0; }
    std::optional<std::string> FileChoice(const std::string&, const std::string&, const std::string&, const std::string&,
                                          const std::string&, bool) override {
        return std::nullopt;
    }
    void AppendLog(const std::string&) override {}
    void AppendPrint(const std::string&) override {}
};

// A window between the markers filled with a kind, answers as a batch line gives them.
Component1Dim* Fill(Spectrum1Dim& s, const KindList& kinds, const std::string& fields, int first, int last) {
    auto& list = s.CurrentComponents();
    list.push_back(std::make_unique<Component1Dim>(&s, FreeWindowNumber(s), ""));
    s.CurrentComponent = int(list.size()) - 1;
    Component1Dim* w = list.back()->As1Dim();
    w->FirstMarker = first;
    w->LastMarker = last;
    SilentUi ui;
    Batch().PushInput("fields", {fields});
    Component1Dim* made = w->CreateComponent(Prototypes(kinds), ui);
    while (Batch().Level() > 0) Batch().Abort(kAbortStopped);
    return made;
}

class SpectrumPlot : public testing::Test {
protected:
    void SetUp() override {
        if (PeakKinds().empty()) RegisterKinds();
        LoadOutcome out = LoadSpectrumFile(std::string(KIV_TEST_DATA) + "/columns/C1s_sample.csv", nullptr);
        ASSERT_TRUE(out.Ok) << out.Caption;
        owned = std::move(out.Spectra.front().Spectrum);
        s = dynamic_cast<Spectrum1Dim*>(owned.get());
        ASSERT_NE(s, nullptr);
    }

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
    fs::remove(path);
    const ExportResult r = ExportSpectrumPlot(path.string(), *s);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GT(fs::file_size(path), 10000u);
}

}  // namespace
}  // namespace kiv
