/*
 * Checks the two-dimensional map from counts to picture: thresholds are spread over a range, a
 * count picks the nearest one, and its index picks the colour, which the legend repeats as
 * labelled bands. The other tests cover the zoom, the cross hair and the pointer texts for maps
 * and spectra. Ranges such as 0 to 1700 are chosen so that the 17 divisions fall on round numbers.
 * Drawing goes to a recording canvas, whose calls are compared as data.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plot/Plot1D.h"
#include "plot/Plot2D.h"
#include "plot/RecordingCanvas.h"

namespace kiv {
namespace {

TEST(ColourTable, EndsAndPacking) {
    const auto& t = ColourTable();
    EXPECT_EQ(t[0], 0xFFFFFFu);
    EXPECT_EQ(t[1], 0x0000FFu);
    // Red is in the highest of the three bytes and blue in the lowest, so this entry is red 15,
    // green 255, blue 140.
    EXPECT_EQ(t[8], 15u * 65536 + 255 * 256 + 140);
    EXPECT_EQ(t[15], 0xFF0000u);
}

TEST(Thresholds, ThreeScales) {
    // Linear: i * (high - low) / 17; the low end only enters the span.
    const std::vector<double> lin = Thresholds(ThresholdScale::Linear, 100, 1800);
    ASSERT_EQ(lin.size(), 16u);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(lin[std::size_t(i)], i * 100.0, 1e-9);
    // The scale divides the root of the high end: sqrt(289) / 17 = 1, so threshold i is i squared.
    // The logarithmic case works alike with 17 decades in 17 parts.
    const std::vector<double> sq = Thresholds(ThresholdScale::SquareRoot, 0, 289);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(sq[std::size_t(i)], double(i * i), 1e-9);
    const std::vector<double> lg = Thresholds(ThresholdScale::Logarithmic, 1, 1.0e17);
    // Compared as a ratio, since the thresholds run over 15 decades and no single absolute
    // tolerance would suit them all.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(lg[std::size_t(i)] / std::pow(10.0, i), 1.0, 1e-6);
    // A high end not above 0 counts as 1 on the square-root and logarithmic scales.
    EXPECT_NEAR(Thresholds(ThresholdScale::SquareRoot, 0, -5)[1], 1.0 / 289, 1e-12);
    EXPECT_NEAR(Thresholds(ThresholdScale::Logarithmic, 0, 0)[0], 1.0, 1e-12);
}

TEST(NearestThreshold, ExactNearerAndTies) {
    const std::vector<double> up = Thresholds(ThresholdScale::Linear, 0, 1700);  // 0, 100, ... 1500
    struct Case {
        double v;
        int index;
    } cases[] = {{300, 3}, {349, 3}, {350, 3}, {351, 4}, {-50, 0}, {99999, 15}, {1500, 15}, {0, 0}};
    // 350 lies midway between 300 and 400 and takes the lower index. Values beyond either end take
    // the end entry, so the index can be used on the colour table directly.
    for (const Case& c : cases) EXPECT_EQ(NearestThreshold(up, c.v), c.index) << c.v;
    const std::vector<double> down(up.rbegin(), up.rend());
    // Thresholds may also descend: 1500 is at index 0 here and 300 at 1500 / 100 - 3 = 12.
    EXPECT_EQ(NearestThreshold(down, 300), 12);
    EXPECT_EQ(NearestThreshold(down, 99999), 0);
}

TEST(BuildImage, NearestThresholdColoursOfTruncatedCounts) {
    const std::vector<double> t = Thresholds(ThresholdScale::Linear, 0, 1700);
    const std::vector<float> values = {0, 100.9f, 1500, 149.9f, 150.0f, 99999, -3};
    const Image2D image = BuildImage(values, 1, 7, t);
    const auto& c = ColourTable();
    // Fractions are cut before the search, so 149.9 counts as 149. 150 is a tie between 100 and
    // 200 and goes to the lower one, while -3 and 99999 take the end colours.
    EXPECT_EQ(image.pixels, (std::vector<std::uint32_t>{c[0], c[1], c[15], c[1], c[1], c[15], c[0]}));
    EXPECT_TRUE(BuildImage(values, 2, 7, t).pixels.empty());  // too few values
}

TEST(ZoomFactor, FromTheLargerRatio) {
    EXPECT_EQ(ZoomFactor(256, 256, 256), 1);
    // The larger of 600 / 256 and 400 / 256 is about 2.3 and is cut to 2. Results below 1 are
    // raised to 1, which is also the answer for a side of 0.
    EXPECT_EQ(ZoomFactor(600, 400, 256), 2);
    EXPECT_EQ(ZoomFactor(100, 50, 256), 1);
    EXPECT_EQ(ZoomFactor(600, 400, 64), 9);  // another matrix size, laid out by its own side
    EXPECT_EQ(ZoomFactor(600, 400, 0), 1);
}

TEST(CrossHair, LinesAndCirclesByTheMatrixSide) {
    for (int side : {256, 64}) {
        RecordingCanvas c;
        DrawCrossHair(c, {side / 2, side / 4}, 2, side, side);
        ASSERT_EQ(c.calls.size(), 4u);
        // Inverting lets the same cross hair be drawn a second time to restore the picture below.
        for (const DrawCall& call : c.calls) EXPECT_EQ(call.mode, DrawMode::Invert);
        // A cell index is multiplied by the zoom of 2: with side 256 the pointer cell (128, 64)
        // puts the vertical line at 256, and it ends at the last cell, 255 * 2 = 510.
        EXPECT_EQ(c.calls[0].points, (std::vector<Point>{{side, 0}, {side, (side - 1) * 2}}));
        EXPECT_EQ(c.calls[1].points, (std::vector<Point>{{0, side / 2}, {(side - 1) * 2, side / 2}}));
        EXPECT_EQ(c.calls[2].points[1].x, side);      // radius of half the side, in pixels
        EXPECT_EQ(c.calls[3].points[1].x, side / 2);  // and of a quarter
    }
}

TEST(Legend, BandsFromTheTop) {
    const std::vector<double> t = Thresholds(ThresholdScale::Linear, 0, 1700);
    const std::vector<LegendBand> bands = LegendGeometry(t, 40);
    ASSERT_EQ(bands.size(), 16u);
    EXPECT_EQ(bands[0].label, "Above");
    EXPECT_EQ(bands[0].colour, colours::Red);
    // Below the open top band, band i carries threshold 16 - i, so band 1 has 1500 and band 15 has
    // 100. Threshold 0 gets no label.
    EXPECT_EQ(bands[1].label, "<1500");
    EXPECT_EQ(bands[15].label, "<100");
    EXPECT_EQ(bands[15].colour, colours::White);
    EXPECT_EQ(bands[3].rect.y, 60);
    EXPECT_EQ(bands[3].rect.height, 20);
    EXPECT_EQ(bands[3].rect.width, 40);
}

TEST(Readings2D, CellCountAndDifferences) {
    auto count = [](int column, int row) { return column * 1000.0 + row + 0.7; };
    Readings2D r = PointerReadings2D(21, 9, 2, 256, 256, count);
    // Pixels are divided by the zoom to give the cell: 21 / 2 is column 10 and 9 / 2 is row 4. The
    // count 10004.7 is cut, not rounded.
    EXPECT_EQ(r.column, "X=10");
    EXPECT_EQ(r.row, "Y=4");
    EXPECT_EQ(r.count, "C=10004");
    // Outside the matrix: positions still shown, count cleared.
    r = PointerReadings2D(600, -3, 2, 256, 256, count);
    EXPECT_EQ(r.column, "X=300");
    // The division rounds downward: -3 / 2 gives -2, where plain integer division would give -1
    // and, for -1 / 2, a row inside the matrix.
    EXPECT_EQ(r.row, "Y=-2");
    EXPECT_EQ(r.count, "");
    r = PointerReadings2D(40, 40, 2, 256, 256, count, true, 20, 30);
    EXPECT_EQ(r.column, "dX=10");
    EXPECT_EQ(r.row, "dY=5");
    // Both cells are read and subtracted: (20, 20) gives 20020.7, the reference (10, 15) gives
    // 10015.7. With the reference at -20 there is no second count, so the text below is empty.
    EXPECT_EQ(r.count, "dC=10005");
    r = PointerReadings2D(40, 40, 2, 256, 256, count, true, -20, 30);
    EXPECT_EQ(r.count, "");
}

TEST(Readings1D, EnergyAndCountTexts) {
    PlotData d;
    d.energyAxis = {"Energy", "eV", 7, 2};
    d.countAxis = {"Intensity", "Counts", 7, 0};
    // Kinetic and binding energy add up to the excitation energy, so 1486.6 - 284.5 = 1202.1 is
    // shown as the second reading. An excitation of -1 or a difference reading leaves just the
    // first one.
    struct Case {
        bool binding;
        double excitation;
        bool difference;
        const char* energy;
        const char* count;
    } cases[] = {
        {false, -1, false, "E=284.50", "C=1235"},
        {true, -1, false, "BE=284.50", "C=1235"},
        {false, 1486.6, false, "KE=284.50 BE=1202.10", "C=1235"},
        {true, 1486.6, false, "BE=284.50 KE=1202.10", "C=1235"},
        {true, 1486.6, true, "dBE=284.50", "dC=1235"},
    };
    for (const Case& c : cases) {
        d.bindingScale = c.binding;
        d.excitation = c.excitation;
        const PointerReadings r = PointerReadings1D(d, 284.5, 1234.6, c.difference);
        EXPECT_EQ(r.energy, c.energy);
        EXPECT_EQ(r.count, c.count);
    }
}

}  // namespace
}  // namespace kiv
