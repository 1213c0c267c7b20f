/*
 * Checks how a spectrum becomes a plot, in the order the drawing needs it. Axis limits are rounded
 * and transformed, the layout turns them into pixel positions and back, the axis functions produce
 * ticks and labels, and DrawPlot issues the calls. Numeric steps are compared with tables; the
 * drawing is captured by a recording canvas and searched by pen, operation or mode. A layout is
 * valid just for the data it was computed from, so tests call Compute again after changing flags
 * or limits. On the canvas y grows downward, and text is taken as 7 pixels per character.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "PlotFixture.h"
#include "plot/Plot1D.h"
#include "plot/RecordingCanvas.h"
#include "components/AxisRounding.h"

namespace kiv {
namespace {

struct RoundCase {
    double min, max;
    std::uint16_t flags;
    double start, step, end;
};

TEST(RoundAxis, LinearCases) {
    // Bit 0x40 asks for rounded limits: 2..33 with a step of 5 becomes 0..35 with it and stays
    // 2..33 without. Limits move outward to a multiple of the step, so 7.3 with a step of 1
    // becomes 8 and -3.2 becomes -4. The low bits select the scale: linear in this table, 0x42 for
    // square root and 0x43 for logarithmic in later tests.
    const RoundCase cases[] = {
        {0, 7.3, 0x41, 0, 1, 8},
        {2, 33, 0x41, 0, 5, 35},
        {2, 33, 0x01, 2, 5, 33},     // not rounded: limits stay, step still computed
        {-3.2, 4.1, 0x41, -4, 1, 5},  // negative start rounds outward
        {-30, -2, 0x41, -30, 2, -2},
        {5, 5, 0x41, 5, 0.1, 6},      // equal limits are widened by 1
        {0, 0.0123, 0x40, 0, 0.001, 0.013},
        {-7.3, 0, 0x40, -8, 1, 0},
        {8, 0, 0x41, 8, -1, 0},      // high to low keeps its direction
    };
    for (const RoundCase& c : cases) {
        const RoundedAxis a = RoundAxis(c.min, c.max, c.flags);
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " flags " << c.flags);
        EXPECT_NEAR(a.start, c.start, 1e-9);
        EXPECT_NEAR(a.step, c.step, 1e-9);
        EXPECT_NEAR(a.end, c.end, 1e-9);
    }
}

TEST(RoundAxis, LogarithmicAxisNeverStartsAtZeroOrBelow) {
    // A minimum of 0 or -5 has no logarithm, so a positive start must be substituted; the end must
    // still cover the data.
    for (double min : {0.0, -5.0, 0.5, 3.0}) {
        const RoundedAxis a = RoundAxis(min, 1.0e5, 0x43);
        SCOPED_TRACE(min);
        EXPECT_GT(a.start, 0);
        EXPECT_GE(a.end, 1.0e5);
        EXPECT_GT(a.step, 0);
    }
    // Square root: a negative minimum starts at one step.
    const RoundedAxis s = RoundAxis(-10, 4000, 0x42);
    EXPECT_EQ(s.start, s.step);
}

// Limits from data that leave nothing to show on a square-root or
// logarithmic axis: every one ends with an ascending axis of finite limits.
TEST(RoundAxis, EveryInputEndsWithFiniteLimits) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    // The last pair is one double apart and the -1.7e308 pair overflows when subtracted, so the
    // step can be neither taken from the plain difference nor added blindly.
    const struct {
        double min, max;
    } cases[] = {
        {1e30, 0},       // smallest count step of all-zero counts above the largest count
        {1e5, 10},       // a range typed high to low
        {-1, -5},        // all negative
        {0, 0},
        {nan, 5}, {5, nan}, {-inf, inf}, {inf, inf},
        {-1.7e308, 1.7e308},
        {1e-300, 2e-300},
        {1e15, 1e15 + 0.125},
    };
    for (std::uint16_t flags : {0x40, 0x41, 0x42, 0x43, 0x02, 0x03})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " flags " << flags);
            const RoundedAxis a = RoundAxis(c.min, c.max, flags);
            EXPECT_TRUE(std::isfinite(a.start));
            EXPECT_TRUE(std::isfinite(a.end));
            // Bit 0x02 is set for the square-root and logarithmic scales alike. Just these must
            // ascend, since a linear axis given high to low keeps a negative step. Equal or
            // non-finite limits are held to finite results alone.
            if ((flags & 0x02) && std::isfinite(c.min) && std::isfinite(c.max) && c.min != c.max) {
                EXPECT_LE(a.start, a.end);
                EXPECT_GT(a.step, 0);
            }
        }
    // High to low on a logarithmic axis is the same axis as low to high.
    const RoundedAxis up = RoundAxis(10, 1e5, 0x43), down = RoundAxis(1e5, 10, 0x43);
    EXPECT_EQ(up.start, down.start);
    EXPECT_EQ(up.step, down.step);
    EXPECT_EQ(up.end, down.end);
}

TEST(RoundAxis, DegenerateInputEnds) {
    // A maximum not above 0 on a logarithmic axis has no decade.
    const RoundedAxis a = RoundAxis(-5, -1, 0x43);
    EXPECT_TRUE(std::isfinite(a.end));
    // A range far below the resolution of the limits.
    const RoundedAxis b = RoundAxis(1.0e15, 1.0e15 + 1.0e-3, 0x43);
    // Neighbouring doubles near 1e15 are 0.125 apart, so adding 0.001 gives 1e15 again and the
    // range has no width. The check is also that the call returns at all.
    EXPECT_TRUE(std::isfinite(b.start));
}

TEST(AxisTransform, ScalesAndInverses) {
    EXPECT_DOUBLE_EQ(AxisTransform(16, 0x42), 4);
    // Arguments without a root or logarithm give 0 instead of NaN or minus infinity, so bad counts
    // land on a finite position. On the logarithmic scale 0 and 1 therefore coincide.
    EXPECT_DOUBLE_EQ(AxisTransform(-16, 0x42), 0);
    EXPECT_DOUBLE_EQ(AxisTransform(1000, 0x43), 3);
    EXPECT_DOUBLE_EQ(AxisTransform(0, 0x43), 0);
    EXPECT_DOUBLE_EQ(AxisTransform(-7, 0x41), -7);
    EXPECT_NEAR(AxisInverse(3, 0x43), 1000, 1e-6);
    EXPECT_DOUBLE_EQ(AxisInverse(4, 0x42), 16);
}

TEST(DecadeRule, LabelsThinOutWithMoreDecades) {
    // The true and false rows bracket the largest second argument at which a multiple keeps its
    // label: 5 up to 6, 2 up to 5, 3 up to 3, 4 up to 2, 11 at 1. Multiples 1 and 10 still have
    // theirs at 9.
    struct Case {
        int m;
        long n;
        bool wanted;
    } cases[] = {{1, 9, true}, {10, 9, true}, {5, 6, true}, {5, 7, false}, {2, 5, true}, {2, 6, false},
                 {3, 3, true}, {3, 4, false}, {4, 2, true}, {4, 3, false}, {11, 1, true}, {11, 2, false},
                 {0, 0, false}};
    for (const Case& c : cases) EXPECT_EQ(DecadeLabelWanted(c.m, c.n), c.wanted) << c.m << " " << c.n;
}

TEST(PlotLayout, StripAndMainHeights) {
    PlotData d = test::MakeSpectrum(50, true);
    PlotLayout with;
    with.Compute(d);
    // Strip and main plot share 400 pixels: 66 + 334 with a filled component, and 0 + 400 without
    // one. The bottom adds the top margin of 40 and one pixel.
    EXPECT_EQ(with.stripHeight, 66);
    EXPECT_EQ(with.mainHeight, 334);
    EXPECT_EQ(with.histogramWidth, 83);
    EXPECT_EQ(with.bottom, 334 + 40 + 66 + 1);

    d.anyComponentFilled = false;
    PlotLayout without;
    without.Compute(d);
    EXPECT_EQ(without.stripHeight, 0);
    EXPECT_EQ(without.mainHeight, 400);
    EXPECT_EQ(without.Region().y, 40);
}

// The rectangles drawn at the strip's top edge, the tell-tale of a strip and histogram.
int StripFrames(const RecordingCanvas& c) {
    return int(std::count_if(c.calls.begin(), c.calls.end(), [](const DrawCall& call) {
        // The frame lies one pixel outside the area that begins at 40, so its top edge is at 39.
        return call.op == DrawOp::Rectangle && call.points[0].y == 40 - 1;
    }));
}

TEST(DrawPlot, ResidualStripOnlyWithAComponent) {
    RecordingCanvas with;
    DrawPlot(with, test::MakeSpectrum(50, true));
    EXPECT_EQ(StripFrames(with), 2);  // strip and histogram

    PlotData bare = test::MakeSpectrum(50, false);
    RecordingCanvas without;
    DrawPlot(without, bare);
    EXPECT_EQ(StripFrames(without), 0);
    for (const DrawCall& call : without.calls) EXPECT_NE(call.op, DrawOp::Polygon);  // no reference bell
}

TEST(EnergyAxis, MajorTicksEveryFifthStep) {
    PlotData d = test::MakeSpectrum(11, false);
    // A range of 0..10 gives a step of 1, so tick values and tick numbers are the same and every
    // fifth can be told from the value.
    d.energyStart = 0;
    d.energyEnd = 10;
    PlotLayout L;
    L.Compute(d);
    RecordingCanvas c;
    const AxisGeometry g = EnergyAxisGeometry(d, L, c);
    ASSERT_EQ(g.rounded.step, 1);
    ASSERT_EQ(g.ticks.size(), 11u);
    for (const PlotTick& t : g.ticks) {
        // Adding 0.5 before the cast keeps a value such as 4.9999999 from being taken as 4. Values
        // 0, 5 and 10 get the long tick of 7, the others 5.
        const int expected = int(t.value + 0.5) % 5 == 0 ? 7 : 5;
        EXPECT_EQ(t.length, expected) << t.value;
        EXPECT_EQ(t.y2 - t.y1, expected);  // outside: downward from the frame
        EXPECT_EQ(t.x1, L.X(t.value));
    }
    EXPECT_EQ(g.ticks.front().x1, 100);
    EXPECT_EQ(g.ticks.back().x1, 600);
}

TEST(EnergyAxis, TicksInsidePointIntoThePlot) {
    PlotData d = test::MakeSpectrum(11, false);
    d.energyFlags = 0x41 | axisflags::TicksInside;
    d.intensityFlags = 0x41 | axisflags::TicksInside;
    PlotLayout L;
    L.Compute(d);
    RecordingCanvas c;
    // An energy tick inside the frame runs upward, to a smaller y, and an intensity tick runs to
    // the right, to a larger x.
    for (const PlotTick& t : EnergyAxisGeometry(d, L, c).ticks) EXPECT_LT(t.y2, t.y1);
    for (const PlotTick& t : IntensityAxisGeometry(d, L, c).ticks) EXPECT_GT(t.x2, t.x1);
}

// A reversed axis mirrors its ticks and labels about the middle of the
// plot; the same check for either axis.
struct ReversedCase {
    const char* name;
    bool energy;
};

class ReversedAxis : public ::testing::TestWithParam<ReversedCase> {};

TEST_P(ReversedAxis, MirrorsTicksAndLabels) {
    const bool energy = GetParam().energy;
    PlotData d = test::MakeSpectrum(50, energy);
    RecordingCanvas c;
    PlotLayout L;
    // The layout is computed anew on each call, because the reversed flag changes X and Y as well
    // as the ticks.
    auto geometry = [&] {
        L.Compute(d);
        return energy ? EnergyAxisGeometry(d, L, c) : IntensityAxisGeometry(d, L, c);
    };
    const AxisGeometry normal = geometry();
    (energy ? d.energyFlags : d.intensityFlags) |= axisflags::Reversed;
    const AxisGeometry reversed = geometry();
    ASSERT_EQ(normal.ticks.size(), reversed.ticks.size());
    ASSERT_EQ(normal.labels.size(), reversed.labels.size());
    // Guards against empty label lists, for which the loops below would pass without comparing
    // anything.
    ASSERT_GT(normal.labels.size(), energy ? 0u : 2u);
    // Positions along the axis: energy labels are 7 pixels a character
    // wide, intensity labels 13 high (tops at bottom - h/2 - o').
    const int mirror = energy ? 2 * L.plotLeft + L.plotWidth : 2 * L.bottom - L.mainHeight;
    // A position and its mirror image add up to the sum of the two plot edges. For energies these
    // are 100 and 600, so a tick at 200 has to move to 700 - 200 = 500.
    auto tick = [&](const auto& t) { return energy ? t.x1 : t.y1; };
    // Labels are compared by their centre, because the stored left edge or top stays on the same
    // side of the text when the axis is reversed.
    auto centre = [&](const auto& l) { return energy ? l.x + int(l.text.size()) * 7 / 2 : l.y + 6; };
    for (std::size_t i = 0; i < normal.ticks.size(); ++i)
        EXPECT_EQ(tick(reversed.ticks[i]), mirror - tick(normal.ticks[i]));
    for (std::size_t i = 0; i < normal.labels.size(); ++i) {
        EXPECT_EQ(reversed.labels[i].text, normal.labels[i].text);
        EXPECT_EQ(centre(reversed.labels[i]), mirror - centre(normal.labels[i]));
    }
    // The highest energy now sits at the left edge.
    if (energy) {
        // L still holds the reversed layout from the second call of geometry, which this check
        // relies on.
        EXPECT_EQ(L.X(d.energyEnd), L.plotLeft);
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, ReversedAxis,
                         ::testing::Values(ReversedCase{"Energy", true}, ReversedCase{"Intensity", false}),
                         [](const ::testing::TestParamInfo<ReversedCase>& c) { return std::string(c.param.name); });

TEST(IntensityAxis, LinearLabelsAndTicks) {
    PlotData d = test::MakeSpectrum(50, false);  // 0 .. 1100
    PlotLayout L;
    L.Compute(d);
    RecordingCanvas c;
    const AxisGeometry g = IntensityAxisGeometry(d, L, c);
    EXPECT_EQ(g.rounded.step, 100);
    ASSERT_FALSE(g.ticks.empty());
    EXPECT_EQ(g.ticks.front().y1, L.bottom);
    for (const PlotTick& t : g.ticks) {
        EXPECT_EQ(t.length, 7);
        // The tick starts just left of the plot edge at 100 and includes both end pixels: 99 down
        // to 93 makes 7.
        EXPECT_EQ(t.x1, 99);
        EXPECT_EQ(t.x2, 93);
    }
    ASSERT_FALSE(g.labels.empty());
    EXPECT_EQ(g.labels.front().text, "0");
    // Right-aligned two tick lengths left of the plot.
    for (const PlotText& t : g.labels) EXPECT_EQ(t.x + int(t.text.size()) * 7, 100 - 10);
    EXPECT_EQ(g.exponent, 0);
}

TEST(IntensityAxis, LogarithmicAxisStepsByDecades) {
    PlotData d = test::MakeSpectrum(50, false);
    d.intensityFlags = 0x43;
    d.intensityStart = 1;
    d.intensityEnd = 1.0e5;
    d.countAxis.precision = 0;
    PlotLayout L;
    L.Compute(d);
    RecordingCanvas c;
    const AxisGeometry g = IntensityAxisGeometry(d, L, c);
    // Five decades: the decade rule labels 1, 2 and 5 of every decade (the
    // decimals follow the first step, 0.1).
    std::vector<std::string> labels;
    for (const PlotText& t : g.labels) labels.push_back(t.text);
    ASSERT_GE(labels.size(), 13u);
    const char* expected[] = {"1.0", "2.0", "5.0", "10.0", "20.0", "50.0", "100.0", "200.0", "500.0",
                              "1000.0", "2000.0", "5000.0", "10000.0"};
    for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(labels[i], expected[i]);
    // Ticks sit on whole multiples of each decade's step: 1, 2 .. 9, 10, 20 ...
    for (const PlotTick& t : g.ticks) {
        // The small addition keeps a logarithm that falls a hair below a whole number, say
        // 2.9999999999 for 1000, from being taken as the decade below, which would give a mantissa
        // of 10.
        const double decade = std::pow(10.0, std::floor(std::log10(t.value) + 1e-9));
        const double mantissa = t.value / decade;
        EXPECT_NEAR(mantissa, std::round(mantissa), 1e-6) << t.value;
        const long m = std::lround(mantissa);
        // The long ticks are those whose multiples carry a label at this number of decades.
        EXPECT_EQ(t.length, (m == 1 || m == 2 || m == 5) ? 7 : 5) << t.value;
    }
    // The axis starts at 1, whose logarithm is 0, so that value sits on the bottom edge.
    EXPECT_EQ(L.Y(1), L.bottom);
}

TEST(EnergyAxis, LargeNumbersGetAnExponent) {
    PlotData d = test::MakeSpectrum(50, false);
    d.energyStart = 0;
    d.energyEnd = 1.0e6;
    PlotLayout L;
    L.Compute(d);
    RecordingCanvas c;
    const AxisGeometry g = EnergyAxisGeometry(d, L, c);
    // The labels are divided by 1000 and the factor is printed once as *1E3, so the label 100
    // stands for 100000.
    EXPECT_EQ(g.exponent, 3);
    ASSERT_GE(g.labels.size(), 2u);
    EXPECT_EQ(g.labels[0].text, "0");
    EXPECT_EQ(g.labels[1].text, "100");
    const auto exponentText = std::find_if(g.texts.begin(), g.texts.end(), [](const PlotText& t) { return t.text == "*1E3"; });
    ASSERT_NE(exponentText, g.texts.end());
    // Four characters of 7 pixels take 28, so the text starts at 572 to end on the right edge at
    // 600.
    EXPECT_EQ(exponentText->x + 4 * 7, 600);  // right-aligned to the plot
}

TEST(EnergyAxis, TitleOnTheBindingScale) {
    PlotData d;
    d.energyAxis = {"Energy", "eV"};
    EXPECT_EQ(EnergyAxisTitle(d), "Energy(eV)");
    d.bindingScale = true;
    EXPECT_EQ(EnergyAxisTitle(d), "Binding Energy(eV)");
    // The word is looked for without regard to case, so a name that already has it isn't given a
    // second one.
    d.energyAxis.name = "BINDING energy";
    EXPECT_EQ(EnergyAxisTitle(d), "BINDING energy(eV)");
}

TEST(IntensityAxis, UnitBrokenToTheMargin) {
    RecordingCanvas c;  // 7 pixels per character: at most 14 characters below 100
    EXPECT_EQ(BreakToWidth("(Counts)", 100, c), (std::vector<std::string>{"(Counts)"}));
    // Lines break at a blank where possible: 11 characters take 77 pixels, and adding the next
    // word would make 19 characters and 133 pixels. The word without blanks below is cut after 14
    // characters, which is 98 pixels.
    EXPECT_EQ(BreakToWidth("(counts per second)", 100, c), (std::vector<std::string>{"(counts per", "second)"}));
    EXPECT_EQ(BreakToWidth("(countspersecondperchannel)", 100, c),
              (std::vector<std::string>{"(countsperseco", "ndperchannel)"}));
}

TEST(PlotLayout, InverseMappingReturnsThePointerValue) {
    PlotData d = test::MakeSpectrum(50, true);
    for (std::uint16_t eflags : {0x41, 0xC1, 0x42}) {
        for (std::uint16_t iflags : {0x41, 0xC1, 0x43}) {
            d.energyFlags = eflags;
            d.intensityFlags = iflags;
            // The fixture starts at 0, which a logarithmic axis can't show; 1 suits all the scales
            // tried here.
            d.intensityStart = 1;
            PlotLayout L;
            L.Compute(d);
            SCOPED_TRACE(testing::Message() << eflags << " " << iflags);
            // The value is raised by a tiny factor because the round trip may end just below the
            // pixel boundary, and the conversion to a whole pixel would then give the neighbour.
            for (int x : {100, 250, 599}) EXPECT_EQ(L.X(L.EnergyAt(x) * (1 + 1e-12)), x);
            for (int y : {L.bottom, L.bottom - 100, L.bottom - 333}) {
                const double v = L.IntensityAt(y);
                EXPECT_EQ(L.Y(v * (1 + 1e-12)), y);
            }
        }
    }
}

TEST(PlotLayout, NearChannelWithinTheMarkerSize) {
    PlotData d = test::MakeSpectrum(50, false);
    PlotLayout L;
    L.Compute(d);
    const int x = L.X(d.energies[10]), y = L.Y(d.counts[10]);
    // A distance of 4 pixels in both directions still counts as near and 5 in one direction
    // doesn't. Channel 50 is one past the last of 50 and is refused even at a matching position.
    EXPECT_TRUE(NearChannel(L, d, 10, x + 4, y - 4));
    EXPECT_FALSE(NearChannel(L, d, 10, x + 5, y));
    EXPECT_FALSE(NearChannel(L, d, 50, x, y));
}

TEST(Residuals, HistogramBinsAndZeroUncertainty) {
    PlotData d = test::MakeSpectrum(8, true);
    // With an uncertainty of 1 these are the normalised residuals themselves. Bins are half a unit
    // wide with 0 at the start of bin 8, so -3.5 goes to 8 - 7 = 1 and 3.5 to 8 + 7 = 15. Anything
    // beyond, like -5, -3.6 or 9, is collected in bin 0 or 15.
    const float residuals[] = {0, -5, -3.6f, -3.5f, 0, 0.1f, 3.5f, 9};
    for (std::size_t j = 0; j < 8; ++j) {
        d.uncertainties[j] = 1;
        d.counts[j] = d.envelope[j] + residuals[j];
    }
    d.uncertainties[4] = 0;  // counts as residual 0
    // Without the rule for a zero uncertainty this would be 100 / 0; as residual 0 it joins 0.1 in
    // bin 8.
    d.counts[4] += 100;
    const std::vector<int> bins = ResidualHistogram(d);
    std::map<int, int> expected{{0, 2}, {1, 1}, {8, 2}, {15, 2}};  // channel 0 is not counted
    for (int i = 0; i < 16; ++i) EXPECT_EQ(bins[std::size_t(i)], expected.count(i) ? expected[i] : 0) << i;
    EXPECT_EQ(NormalisedResidual(d, 4), 0);
}

bool IsComponentPen(Colour pen) {
    return std::find(std::begin(plotcolours::Components), std::end(plotcolours::Components), pen) !=
           std::end(plotcolours::Components);
}

// Vertical extent per pixel column of everything drawn in a colour.
std::map<int, std::pair<int, int>> ColumnExtents(const RecordingCanvas& c, Colour pen) {
    std::map<int, std::pair<int, int>> ext;
    for (const DrawCall& call : c.calls) {
        if (call.op != DrawOp::Polyline || call.pen != pen) continue;
        for (std::size_t i = 1; i < call.points.size(); ++i) {
            const Point a = call.points[i - 1], b = call.points[i];
            // Just the vertical strokes within one column are measured; segments that lead to
            // another column say nothing about its extremes.
            if (a.x != b.x) continue;
            auto [it, fresh] = ext.try_emplace(a.x, std::min(a.y, b.y), std::max(a.y, b.y));
            if (!fresh) it->second = {std::min(it->second.first, std::min(a.y, b.y)), std::max(it->second.second, std::max(a.y, b.y))};
        }
    }
    return ext;
}

TEST(DrawPlot, DenseCurvesKeepEveryColumnsExtremes) {
    PlotData d = test::MakeSpectrum(20000, true);
    // With the other components gone, the current curve is the only one left to use a component
    // pen, which the point count at the end depends on.
    d.others.clear();
    d.current = PlotCurve{0, 19999, {}, 1, true, false};
    // One period is about 17 channels while a pixel column holds about 40, so a column sees both
    // the top and the bottom of the wave. Picking single channels per column would miss them.
    for (int j = 0; j < 20000; ++j) d.current->values.push_back(float(500 + 400 * std::sin(j * 0.37)));
    PlotLayout L;
    L.Compute(d);
    RecordingCanvas c;
    DrawPlot(c, d);
    const auto drawn = ColumnExtents(c, ComponentColour(0));
    // The extents that would result from drawing all 20000 channels, built as the reference.
    std::map<int, std::pair<int, int>> full;
    for (int j = 0; j < 20000; ++j) {
        const int x = L.X(d.energies[std::size_t(j)]), y = L.Y(d.current->values[std::size_t(j)]);
        auto [it, fresh] = full.try_emplace(x, y, y);
        if (!fresh) it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
    }
    for (auto [x, range] : full) {
        // A column with a single height needs no vertical stroke and may be absent from the drawn
        // extents.
        if (range.first == range.second) continue;
        ASSERT_TRUE(drawn.count(x)) << x;
        EXPECT_EQ(drawn.at(x), range) << x;
    }
    std::size_t componentPoints = 0;
    for (const DrawCall& call : c.calls)
        if (call.op == DrawOp::Polyline && IsComponentPen(call.pen)) componentPoints += call.points.size();
    // The 500 pixel wide plot has 501 columns with both edges, and up to 4 points in each are
    // allowed: 2004 instead of 20000.
    EXPECT_LE(componentPoints, 4u * 501u);
}

TEST(DrawPlot, ComponentsThatDoNotContributeAreNormalised) {
    PlotData d = test::MakeSpectrum(50, true);
    d.currentIsRoot = false;
    d.others.clear();
    // The curve is flat at 0.5 and marked as not contributing. On the count scale up to 1100 it
    // would lie on the bottom line; drawn on a scale of its own from 0 to 1 it has to lie at half
    // the height.
    d.current = PlotCurve{0, 49, std::vector<float>(50, 0.5f), 4, false, false};
    PlotLayout L;
    L.Compute(d);
    RecordingCanvas c;
    DrawPlot(c, d);
    const auto curve = std::find_if(c.calls.begin(), c.calls.end(), [](const DrawCall& call) { return IsComponentPen(call.pen); });
    ASSERT_NE(curve, c.calls.end());
    for (Point p : curve->points) EXPECT_EQ(p.y, L.bottom - L.mainHeight / 2);
}

TEST(DrawPlot, OtherComponentsOnlyInTheRootWithAllComponents) {
    auto componentCalls = [](const PlotData& d) {
        RecordingCanvas c;
        DrawPlot(c, d);
        return std::count_if(c.calls.begin(), c.calls.end(), [](const DrawCall& call) { return IsComponentPen(call.pen) && call.op == DrawOp::Polyline; });
    };
    PlotData d = test::MakeSpectrum(50, true);
    // The fixture has a background and a peak. Hiding them takes either the plot's switch, the
    // component's own switch, or a current component that isn't the root, which are tried in turn.
    EXPECT_EQ(componentCalls(d), 2);
    d.allComponents = false;
    EXPECT_EQ(componentCalls(d), 0);
    d.allComponents = true;
    d.others[0].allComponents = false;
    EXPECT_EQ(componentCalls(d), 1);
    d.currentIsRoot = false;
    EXPECT_EQ(componentCalls(d), 0);
}

// Outlined in copy mode: inverted edges left stray pixels in exports.
TEST(DrawPlot, MarkersAreOutlinedCircles) {
    PlotData d = test::MakeSpectrum(50, false);
    d.firstMarker = 5;
    d.lastMarker = 40;
    PlotLayout L;
    L.Compute(d);
    RecordingCanvas c;
    DrawPlot(c, d);
    std::vector<Point> centres;
    for (const DrawCall& call : c.calls)
        if (call.op == DrawOp::Circle) {
            EXPECT_EQ(call.mode, DrawMode::Copy);
            EXPECT_EQ(call.brushStyle, BrushStyle::Transparent);
            EXPECT_EQ(call.points[1].x, 5);
            centres.push_back(call.points[0]);
        }
    // The order matters as well: the first marker is drawn before the last.
    EXPECT_EQ(centres, (std::vector<Point>{{L.X(d.energies[5]), L.Y(d.counts[5])}, {L.X(d.energies[40]), L.Y(d.counts[40])}}));
}

TEST(DrawPlot, ExcludedRangesAreHatched) {
    PlotData d = test::MakeSpectrum(50, true);
    d.excluded = {{10, 20}};
    RecordingCanvas c;
    DrawPlot(c, d);
    const auto hatch = std::find_if(c.calls.begin(), c.calls.end(), [](const DrawCall& call) { return call.brushStyle == BrushStyle::CrossHatch; });
    ASSERT_NE(hatch, c.calls.end());
    EXPECT_EQ(hatch->op, DrawOp::Rectangle);
    // Xor mode keeps the curve visible through the hatching.
    EXPECT_EQ(hatch->mode, DrawMode::Xor);
    EXPECT_GT(hatch->points[1].x, 0);
    EXPECT_GT(hatch->points[1].y, 0);
}

TEST(DrawPlot, TextModeDrawsTheLinesOnly) {
    PlotData d = test::MakeSpectrum(50, true);
    d.textMode = true;
    d.textLines = {"first", "second", "third"};
    RecordingCanvas c;
    DrawPlot(c, d);
    // The data still holds a full spectrum and model, so exactly three calls show that axes,
    // curves and strip are all left out. Lines follow at 13 pixels, starting at 0.
    ASSERT_EQ(c.calls.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c.calls[i].text, d.textLines[i]);
        EXPECT_EQ(c.calls[i].points[0], (Point{5, int(i) * 13}));
    }
}

TEST(DrawPlot, SurvivesEmptyAndDegenerateData) {
    RecordingCanvas c;
    PlotData empty;
    DrawPlot(c, empty);
    PlotData flat = test::MakeSpectrum(2, true);
    // Equal energy limits, a logarithmic axis from 0 to 0, and markers and an excluded range
    // beyond both ends of the two channels: each could lead to a division by zero or an index out
    // of range. Reaching the end of the test is the check.
    flat.energyStart = flat.energyEnd = 5;
    flat.intensityStart = flat.intensityEnd = 0;
    flat.intensityFlags = 0x43;
    flat.firstMarker = -3;
    flat.lastMarker = 99;
    flat.excluded = {{-5, 100}};
    DrawPlot(c, flat);
    SUCCEED();
}

}  // namespace
}  // namespace kiv
