#pragma once
// Geometry of the two-dimensional view: a false-colour image of a square
// matrix with nearest-threshold colours, a cross-hair with two circles, the
// colour legend and the pointer readings. A matrix of side N is laid out by
// its own size (the reference layout is N = 256).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "plot/Canvas.h"
#include "plot/Plot1D.h"

namespace kiv {

inline constexpr int ColourCount = 16;

// Packed 0xRRGGBB colours, index 0 white for the lowest values to 15 red.
const std::array<std::uint32_t, ColourCount>& ColourTable();

// Threshold scales: 0 linear, 1 square root, 2 logarithmic.
enum class ThresholdScale { Linear = 0, SquareRoot = 1, Logarithmic = 2 };

// Thresholds for n colours between low and high on a scale; the low end
// enters only through the difference of the transformed ends.
std::vector<double> Thresholds(ThresholdScale scale, double low, double high, int n = ColourCount);

// Index of the threshold nearest to the value (the table may run up or
// down; on a tie the lower index).
int NearestThreshold(const std::vector<double>& thresholds, double value);

struct Image2D {
    int columns = 0, rows = 0;
    std::vector<std::uint32_t> pixels;  // packed colours, row by row
};

// Colours of a matrix given row by row (values[row * columns + column]);
// every value is truncated to an integer before its threshold is found.
Image2D BuildImage(const std::vector<float>& values, int rows, int columns, const std::vector<double>& thresholds);

// Pixels per matrix cell for a client area: the larger of the two ratios to
// the matrix side, rounded, at least 1.
int ZoomFactor(int clientWidth, int clientHeight, int side);

// Cross-hair through a cell with circles of half and a quarter of the side
// in radius, drawn inverted so that drawing it twice removes it.
struct CrossHair {
    int column = 128, row = 128;
};
void DrawCrossHair(Canvas& canvas, const CrossHair& cross, int zoom, int columns, int rows);

// The image at (0, 0), zoom pixels per cell, with the cross-hair.
void DrawImage2D(Canvas& canvas, const Image2D& image, int zoom, const CrossHair& cross);

struct LegendBand {
    PlotRect rect;
    Colour colour;
    std::string label;  // "Above" on top, then "<" + threshold
    int labelX = 0, labelY = 0;
};

// Bands of 20 pixels from the top, highest colour first.
std::vector<LegendBand> LegendGeometry(const std::vector<double>& thresholds, int clientWidth);
void DrawLegend(Canvas& canvas, const std::vector<LegendBand>& bands);

// Status fields 1-3 of the pointer at canvas pixel (x, y). count(column, row)
// gives a cell's value. During a right-button drag (difference) each reading
// is the difference from the start pixel and is preceded by "d"; the count
// is cleared when either cell lies outside the matrix.
struct Readings2D {
    std::string column, row, count;
};
template <class CountFn>
Readings2D PointerReadings2D(int x, int y, int zoom, int columns, int rows, CountFn count, bool difference = false,
                             int startX = 0, int startY = 0);

// Implementation of the template.
namespace detail2d {
inline int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
bool Inside(int column, int row, int columns, int rows);
std::string Integer(double v);
}  // namespace detail2d

template <class CountFn>
Readings2D PointerReadings2D(int x, int y, int zoom, int columns, int rows, CountFn count, bool difference,
                             int startX, int startY) {
    if (zoom < 1) zoom = 1;
    const int column = detail2d::FloorDiv(x, zoom), row = detail2d::FloorDiv(y, zoom);
    const std::string d = difference ? "d" : "";
    Readings2D r;
    if (!difference) {
        r.column = "X=" + std::to_string(column);
        r.row = "Y=" + std::to_string(row);
        if (detail2d::Inside(column, row, columns, rows)) r.count = "C=" + detail2d::Integer(count(column, row));
        return r;
    }
    const int c0 = detail2d::FloorDiv(startX, zoom), r0 = detail2d::FloorDiv(startY, zoom);
    r.column = "dX=" + std::to_string(column - c0);
    r.row = "dY=" + std::to_string(row - r0);
    if (detail2d::Inside(column, row, columns, rows) && detail2d::Inside(c0, r0, columns, rows))
        r.count = "dC=" + detail2d::Integer(double(count(column, row)) - double(count(c0, r0)));
    return r;
}

}  // namespace kiv
