/*
 * Turns a matrix of counts into a false-colour picture and draws it with its cross-hair and
 * legend. Thresholds makes a table of limits, NearestThreshold maps a value to an index in it, and
 * BuildImage looks that index up in ColourTable. LegendGeometry reads the same two tables, so
 * image and legend must be given the same thresholds. Computing is kept apart from drawing: the
 * Draw functions take finished pixels or bands and change the canvas's pen, brush or mode as they
 * go.
 */
#include "plot/Plot2D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kiv {

const std::array<std::uint32_t, ColourCount>& ColourTable() {
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference. The order of the rows matters, since image and legend both index it.
    static const std::array<std::uint32_t, ColourCount> table = [] {
        const int rgb[ColourCount][3] = {{255, 255, 255}, {0, 0, 255},    {140, 130, 255}, {137, 137, 137},
                                         {210, 120, 50},  {255, 128, 127}, {245, 180, 100}, {255, 245, 10},
                                         {15, 255, 140},  {0, 255, 0},     {15, 210, 160},  {25, 180, 185},
                                         {100, 210, 240}, {172, 90, 250},  {255, 10, 245},  {255, 0, 0}};
        std::array<std::uint32_t, ColourCount> t{};
        for (int i = 0; i < ColourCount; ++i)
            t[std::size_t(i)] = std::uint32_t(rgb[i][0] * 65536 + rgb[i][1] * 256 + rgb[i][2]);
        return t;
    }();
    return table;
}

namespace {

// For the two curved scales a high end of 0 or less counts as 1 after the transform. With a low
// end of 0 or less, which gives 0, the span is then 1 and the thresholds stay distinct.
double Forward(ThresholdScale s, double v, bool highEnd) {
    switch (s) {
    case ThresholdScale::SquareRoot:
        if (highEnd && v <= 0) return 1;
        return v < 0 ? 0.0 : std::sqrt(v);
    case ThresholdScale::Logarithmic:
        if (highEnd && v <= 0) return 1;
        return v > 0 ? std::log10(v) : 0.0;
    case ThresholdScale::Linear: break;
    }
    return v;
}

double Inverse(ThresholdScale s, double v) {
    switch (s) {
    case ThresholdScale::SquareRoot: return v * v;
    // The factor is ln 10, so this is 10 to the power v and undoes log10.
    case ThresholdScale::Logarithmic: return std::exp(v * 2.302585093);
    case ThresholdScale::Linear: break;
    }
    return v;
}

}  // namespace

std::vector<double> Thresholds(ThresholdScale scale, double low, double high, int n) {
    std::vector<double> t;
    if (n <= 0) return t;
    const double span = Forward(scale, high, true) - Forward(scale, low, false);
    // Dividing by n + 1 keeps the last threshold below the full span. Square root from 0 to 289
    // with n = 16 has span 17, so the steps are 0, 1, 2 to 15 and the thresholds 0, 1, 4 to 225.
    for (int i = 0; i < n; ++i) t.push_back(Inverse(scale, i * span / (n + 1)));
    return t;
}

// Bisects to two neighbouring entries and then compares distances, so the table must be in order,
// rising or falling. For {0, 10, 20, 30} and 15 the search ends at indices 1 and 2; both are 5
// away and the strict comparison returns 1. An empty table gives 0.
int NearestThreshold(const std::vector<double>& t, double v) {
    const int n = int(t.size());
    if (n == 0) return 0;
    int lo = 0, hi = n - 1;
    const bool ascending = t[std::size_t(hi)] >= t[0];
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        const double m = t[std::size_t(mid)];
        if (ascending ? m > v : m < v)
            hi = mid;
        else
            lo = mid;
    }
    return std::fabs(t[std::size_t(hi)] - v) < std::fabs(t[std::size_t(lo)] - v) ? hi : lo;
}

Image2D BuildImage(const std::vector<float>& values, int rows, int columns, const std::vector<double>& thresholds) {
    Image2D image;
    // Bad dimensions or too few values give an image with 0 rows and 0 columns; surplus values are
    // ignored.
    if (rows <= 0 || columns <= 0 || values.size() < std::size_t(rows) * std::size_t(columns)) return image;
    image.rows = rows;
    image.columns = columns;
    image.pixels.resize(std::size_t(rows) * std::size_t(columns));
    const auto& colours = ColourTable();
    for (std::size_t k = 0; k < image.pixels.size(); ++k) {
        // Truncation comes first and can change the colour: between thresholds 10 and 20, 15.9
        // becomes 15, a tie that goes to 10. The clamp keeps the index inside the colour table
        // when there are more than 16 thresholds.
        const int index = std::clamp(NearestThreshold(thresholds, std::trunc(double(values[k]))), 0, ColourCount - 1);
        image.pixels[k] = colours[std::size_t(index)];
    }
    return image;
}

int ZoomFactor(int clientWidth, int clientHeight, int side) {
    if (side <= 0) return 1;
    const double larger = std::max(double(clientHeight) / side, double(clientWidth) / side);
    // Adding 0.49 rounds an exact half down: 640 pixels for 256 cells is 2.5 and gives 2, while
    // 645 gives 3.
    return std::max(1, int(larger + 0.49));
}

void DrawCrossHair(Canvas& canvas, const CrossHair& cross, int zoom, int columns, int rows) {
    // The transparent brush keeps the circles from inverting their interior. The pen is not set
    // here, so the lines use the one the canvas already has.
    canvas.SetDrawMode(DrawMode::Invert);
    canvas.SetBrush(colours::White, BrushStyle::Transparent);
    const int x = zoom * cross.column, y = zoom * cross.row;
    canvas.DrawLine(x, 0, x, (rows - 1) * zoom);
    canvas.DrawLine(0, y, (columns - 1) * zoom, y);
    const int side = std::max(columns, rows);
    canvas.DrawCircle(x, y, zoom * side / 2);
    canvas.DrawCircle(x, y, zoom * side / 4);
    // Back to plain copying and a white brush, whatever was set before, so that later drawing is
    // not inverted.
    canvas.SetDrawMode(DrawMode::Copy);
    canvas.SetBrush(colours::White);
}

void DrawImage2D(Canvas& canvas, const Image2D& image, int zoom, const CrossHair& cross) {
    // The image must come first, because the cross-hair inverts the pixels it finds.
    canvas.DrawImage(image.pixels, image.columns, image.rows, 0, 0, zoom);
    DrawCrossHair(canvas, cross, zoom, image.columns, image.rows);
}

std::vector<LegendBand> LegendGeometry(const std::vector<double>& thresholds, int clientWidth) {
    std::vector<LegendBand> bands;
    const int n = std::min<int>(ColourCount, int(thresholds.size()));
    const auto& colours = ColourTable();
    for (int i = 0; i < n; ++i) {
        LegendBand b;
        b.rect = {0, 20 * i, clientWidth, 20};
        b.colour = Colour::FromPacked(colours[std::size_t(n - 1 - i)]);
        // Colours and limits run down from the top. With 16 thresholds band 0 has colour 15 and
        // "Above", band 1 has colour 14 and "<" with threshold 15, and band 15 has colour 0 and
        // threshold 1. Threshold 0 gets no label.
        b.label = i == 0 ? "Above" : "<" + detail2d::Integer(thresholds[std::size_t(n - i)]);
        b.labelX = 0;
        b.labelY = 20 * i;
        bands.push_back(std::move(b));
    }
    return bands;
}

void DrawLegend(Canvas& canvas, const std::vector<LegendBand>& bands) {
    for (const LegendBand& b : bands) {
        // A transparent pen leaves the bands without outlines, so they join without gaps; the
        // black pen is set again after the loop.
        canvas.SetPen(b.colour, 1, PenStyle::Transparent);
        canvas.SetBrush(b.colour);
        canvas.DrawRectangle(b.rect.x, b.rect.y, b.rect.width, b.rect.height);
        canvas.DrawText(b.label, b.labelX, b.labelY);
    }
    canvas.SetPen(colours::Black);
    canvas.SetBrush(colours::White);
}

namespace detail2d {

bool Inside(int column, int row, int columns, int rows) {
    return column >= 0 && column < columns && row >= 0 && row < rows;
}

std::string Integer(double v) {
    if (!std::isfinite(v)) return "0";
    char buf[32];
    // "%.0f" alone would round, so 2.7 is cut to 2 first. Adding 0.0 turns the negative zero left
    // by -0.4 into plain "0".
    std::snprintf(buf, sizeof buf, "%.0f", std::trunc(v) + 0.0);
    return buf;
}

}  // namespace detail2d

}  // namespace kiv
