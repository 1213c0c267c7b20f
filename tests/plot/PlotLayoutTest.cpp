#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PlotFixture.h"
#include "plot/ExportPlot.h"
#include "plot/Plot1D.h"
#include "plot/RecordingCanvas.h"

namespace kiv {
namespace {

// The fixture's spectrum as the binding-energy scale shows it: energies
// falling with the channel, the axis running from the higher energy (left)
// to the lower one, as the components' axis state holds it.
PlotData BindingSpectrum(bool withModel) {
    PlotData d = test::MakeSpectrum(200, withModel);
    for (double& e : d.energies) e = 1486.6 - 1196.6 - (e - 280.0);  // 290 .. 270 eV binding
    d.energyStart = 290;
    d.energyEnd = 270;
    d.bindingScale = true;
    return d;
}

double LabelValue(const PlotText& t) { return std::stod(t.text); }

// Every tick sits where the layout maps its value, and the labels read in
// the axis's direction.
TEST(EnergyAxis, TicksAndLabelsOnEveryScaleAndOrientation) {
    struct Case {
        const char* name;
        bool binding;
        bool reversed;
    } cases[] = {{"kinetic", false, false}, {"kinetic reversed", false, true},
                 {"binding", true, false}, {"binding reversed", true, true}};
    for (const Case& k : cases) {
        PlotData d = k.binding ? BindingSpectrum(false) : test::MakeSpectrum(200, false);
        if (k.reversed) d.energyFlags |= axisflags::Reversed;
        PlotLayout L;
        L.Compute(d);
        RecordingCanvas c;
        const AxisGeometry g = EnergyAxisGeometry(d, L, c);
        ASSERT_GE(g.labels.size(), 4u) << k.name;
        ASSERT_GE(g.ticks.size(), g.labels.size()) << k.name;
        for (const PlotTick& t : g.ticks) {
            EXPECT_NEAR(t.x1, L.X(t.value), 1) << k.name << " tick " << t.value;
            EXPECT_GE(t.x1, L.plotLeft) << k.name;
            EXPECT_LE(t.x1, L.plotLeft + L.plotWidth) << k.name;
        }
        std::vector<PlotText> labels = g.labels;
        std::sort(labels.begin(), labels.end(), [](const PlotText& a, const PlotText& b) { return a.x < b.x; });
        const bool falling = (d.energyStart > d.energyEnd) != k.reversed;
        for (std::size_t i = 1; i < labels.size(); ++i) {
            if (falling)
                EXPECT_LT(LabelValue(labels[i]), LabelValue(labels[i - 1])) << k.name;
            else
                EXPECT_GT(LabelValue(labels[i]), LabelValue(labels[i - 1])) << k.name;
        }
    }
}

// Limits that are not whole steps (a wheel zoom leaves such): no tick stands
// outside the plot, on either axis.
TEST(Axes, NoTickBeyondLimitsThatAreNotRounded) {
    for (bool reversed : {false, true}) {
        PlotData d = test::MakeSpectrum(200, false);
        d.energyStart = 281.016;
        d.energyEnd = 297.3;
        d.intensityStart = 13.7;
        d.intensityEnd = 1042.5;
        if (reversed) d.energyFlags |= axisflags::Reversed;
        PlotLayout L;
        L.Compute(d);
        RecordingCanvas c;
        const AxisGeometry e = EnergyAxisGeometry(d, L, c);
        ASSERT_FALSE(e.ticks.empty());
        for (const PlotTick& t : e.ticks) {
            EXPECT_GE(t.x1, L.plotLeft - 1) << t.value;
            EXPECT_LE(t.x1, L.plotLeft + L.plotWidth + 1) << t.value;
        }
        const AxisGeometry i = IntensityAxisGeometry(d, L, c);
        ASSERT_FALSE(i.ticks.empty());
        for (const PlotTick& t : i.ticks) {
            EXPECT_LE(t.y1, L.bottom + 1) << t.value;
            EXPECT_GE(t.y1, L.bottom - L.mainHeight - 1) << t.value;
        }
    }
}

TEST(PlotLayout, FitsTheDrawingAreaAtAnySize) {
    struct Case {
        int width, height;
    } cases[] = {{640, 500}, {1200, 900}, {900, 400}, {100, 80}};
    for (const Case& k : cases) {
        PlotLayout L;
        L.FitTo(k.width, k.height);
        PlotData d = test::MakeSpectrum(200, true);
        RecordingCanvas c;
        const PlotLayout used = DrawPlot(c, d, L);
        if (k.width >= 340 && k.height >= 250) {
            // Every drawing call stays inside the area, the plot fills it.
            EXPECT_EQ(used.plotLeft + used.plotWidth + 40, k.width);
            EXPECT_EQ(used.plotTop + used.plotHeight + 60, k.height);
            for (const DrawCall& call : c.calls)
                for (const Point& p : call.points)
                    if (call.op != DrawOp::Rectangle && call.op != DrawOp::Circle) {
                        EXPECT_LE(p.x, k.width) << k.width << "x" << k.height;
                        EXPECT_LE(p.y, k.height) << k.width << "x" << k.height;
                    }
        } else {
            // Too small: the plot keeps a readable minimum and the window scrolls.
            EXPECT_GE(used.plotWidth, 200);
            EXPECT_GE(used.plotHeight, 150);
        }
    }
    PlotLayout classic;
    classic.FitTo(640, 500);
    EXPECT_EQ(classic.plotWidth, 500);
    EXPECT_EQ(classic.plotHeight, 400);
}

TEST(Legend, NamesDataEnvelopeAndEachComponentInItsColour) {
    const PlotData d = test::MakeSpectrum(200, true);
    const std::vector<LegendEntry> e = LegendEntries(d);
    ASSERT_EQ(e.size(), 4u);
    EXPECT_EQ(e[0].text, "Data");
    EXPECT_TRUE(e[0].points);
    EXPECT_EQ(e[1].text, "Envelope");
    EXPECT_EQ(e[2].text, "bg (Shirley)");
    EXPECT_EQ(e[3].text, "C 1s (Gauss)");
    EXPECT_EQ(e[2].colour, ComponentColour(1));
    EXPECT_EQ(e[3].colour, ComponentColour(2));
    EXPECT_NE(e[2].colour, e[3].colour);

    // The curves are drawn in the colours the legend shows.
    RecordingCanvas c;
    DrawPlot(c, d);
    for (int window : {1, 2}) {
        const bool drawn = std::any_of(c.calls.begin(), c.calls.end(), [&](const DrawCall& call) {
            return call.op == DrawOp::Polyline && call.pen == ComponentColour(window) && call.points.size() > 20;
        });
        EXPECT_TRUE(drawn) << window;
    }
    for (const char* text : {"Data", "Envelope", "bg (Shirley)", "C 1s (Gauss)"}) {
        const bool written = std::any_of(c.calls.begin(), c.calls.end(),
                                         [&](const DrawCall& call) { return call.op == DrawOp::Text && call.text == text; });
        EXPECT_TRUE(written) << text;
    }
}

TEST(Legend, SitsInTheEmptierTopCornerOfThePlot) {
    PlotData d = test::MakeSpectrum(200, true);
    PlotLayout L;
    L.Compute(d);
    RecordingCanvas c;
    const PlotRect plot = L.Region();
    // A rising spectrum fills the right corner: the legend goes left.
    for (std::size_t j = 0; j < d.counts.size(); ++j) d.counts[j] = float(j * 5);
    LegendGeometry1D g = PlotLegend(d, L, c);
    ASSERT_GT(g.box.width, 0);
    EXPECT_EQ(g.box.x, plot.x + 6);
    // A falling one (the binding scale's usual look) leaves the right free.
    for (std::size_t j = 0; j < d.counts.size(); ++j) d.counts[j] = float(1000 - j * 5);
    g = PlotLegend(d, L, c);
    EXPECT_EQ(g.box.x + g.box.width, plot.x + plot.width - 6);
    EXPECT_GE(g.box.y, plot.y);

    // Data alone, or text mode, has no legend.
    const PlotData plain = test::MakeSpectrum(200, false);
    EXPECT_EQ(PlotLegend(plain, L, c).box.width, 0);
}

namespace fs = std::filesystem;

fs::path OutputDir() {
    fs::path dir = fs::path(KIV_BINARY_DIR) / "test-output" / "plot";
    fs::create_directories(dir);
    return dir;
}

// Binding-scale exports carry energy labels and the legend: in the PNG the
// label row below the axis and the legend box have ink; the SVG holds the
// same number of glyph runs in the label row as the geometry has labels.
TEST(ExportPlot, BindingScaleLabelsAndLegendInPngAndSvg) {
    const PlotData d = BindingSpectrum(true);
    PlotLayout L;
    L.FitTo(640, 500);
    L.Compute(d);
    RecordingCanvas measure;
    const LegendGeometry1D legend = PlotLegend(d, L, measure);
    ASSERT_GT(legend.box.width, 0);

    const fs::path png = OutputDir() / "binding.png";
    ExportOptions o;
    o.pixelScale = 1.0;
    ASSERT_TRUE(ExportPlot(png.string(), d, o).ok());
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    auto inkIn = [&](int x0, int y0, int w, int h) {
        long ink = 0;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                ink += (reinterpret_cast<const std::uint32_t*>(data + y * stride)[x] & 0xFFFFFF) != 0xFFFFFF;
        return ink;
    };
    // The label row: from below the longest tick to above the axis title.
    const int labelTop = L.plotTop + L.stripHeight + L.mainHeight + 5;
    EXPECT_GT(inkIn(L.plotLeft, labelTop, L.plotWidth, 12), 100) << "energy labels";
    EXPECT_GT(inkIn(legend.box.x + 1, legend.box.y + 1, legend.box.width - 2, legend.box.height - 2), 200) << "legend";
    cairo_surface_destroy(image);

    const fs::path svg = OutputDir() / "binding.svg";
    ASSERT_TRUE(ExportPlot(svg.string(), d).ok());
    std::ifstream in(svg);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // Cairo writes each character as a glyph use; count those of the label row.
    const AxisGeometry g = EnergyAxisGeometry(d, L, measure);
    std::size_t glyphs = 0, labelChars = 0;
    for (const PlotText& t : g.labels) labelChars += t.text.size();
    for (std::size_t pos = s.find("<use xlink:href=\"#glyph"); pos != std::string::npos;
         pos = s.find("<use xlink:href=\"#glyph", pos + 1)) {
        const std::size_t x = s.find(" x=\"", pos), y = s.find(" y=\"", pos);
        if (x == std::string::npos || y == std::string::npos) break;
        const double left = std::stod(s.substr(x + 4)), baseline = std::stod(s.substr(y + 4));
        if (left >= L.plotLeft - 30 && baseline > labelTop + 4 && baseline < labelTop + 18) ++glyphs;
    }
    EXPECT_EQ(glyphs, labelChars);
}

}  // namespace
}  // namespace kiv
