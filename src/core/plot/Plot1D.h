#pragma once
// Geometry of the one-dimensional spectrum plot: a pixel layout with a
// residual strip above the main plot and a histogram left of the strip, both
// axes with rounded limits, ticks and labels, and a legend of the drawn
// curves. DrawPlot emits it to a canvas; the mapping functions serve the
// mouse handling.
#include <cstdint>
#include <string>
#include <vector>

#include "plot/Canvas.h"
#include "plot/PlotData.h"
#include "components/AxisRounding.h"

namespace kiv {

struct PlotRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

class PlotLayout {
public:
    // The classic layout for a 640 by 500 area; FitTo stretches it to others.
    int plotLeft = 100;
    int plotTop = 40;
    int plotWidth = 500;
    int plotHeight = 400;
    int tickLength = 5;   // minor tick; a major tick is 3/2 of it
    double stripRatio = 6.0;
    int markerSize = 5;   // radius of a marker and the pick distance
    int pointSize = 2;    // half size of a data triangle

    // Derived by Compute.
    int histogramWidth = 0;
    int stripHeight = 0;
    int mainHeight = 0;
    int bottom = 0;

    // Plot area for a drawing surface of width by height pixels: the margins
    // for labels and titles stay, the plot takes the rest (never less than a
    // small readable minimum).
    void FitTo(int width, int height);

    void Compute(const PlotData& data);
    void Compute(bool withStrip, double energyStart, double energyEnd, std::uint16_t energyFlags,
                 double intensityStart, double intensityEnd, std::uint16_t intensityFlags);

    int MajorTick() const { return tickLength * 3 / 2; }
    // The main plot (without the residual strip).
    PlotRect Region() const { return {plotLeft, plotTop + stripHeight, plotWidth, mainHeight}; }

    // Pixel of an energy and of an intensity.
    int X(double energy) const;
    int Y(double intensity) const;
    // Y on the normalised scale used for components that do not contribute.
    int YNormalised(double value) const;
    // Inverse mapping, for the pointer readings.
    double EnergyAt(int x) const;
    double IntensityAt(int y) const;

    double x0 = 0, sx = 1, y0 = 0, sy = 1;
    std::uint16_t energyFlags = 0x41, intensityFlags = 0x41;
};

// Whether pixel (x, y) lies near the plotted point of a channel.
bool NearChannel(const PlotLayout& layout, const PlotData& data, int channel, int x, int y);

struct PlotText {
    std::string text;
    int x = 0, y = 0;  // top-left corner
};

struct PlotTick {
    double value = 0;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // line as drawn
    int length = 0;
};

struct AxisGeometry {
    RoundedAxis rounded;
    int exponent = 0;  // labels show value / 10^exponent
    int decimals = 0;
    std::vector<PlotTick> ticks;
    std::vector<PlotText> labels;
    std::vector<PlotText> texts;  // title, unit lines, exponent, vertical name
};

// Axis geometry; the canvas serves to measure texts in its font.
AxisGeometry EnergyAxisGeometry(const PlotData& data, const PlotLayout& layout, Canvas& measure);
AxisGeometry IntensityAxisGeometry(const PlotData& data, const PlotLayout& layout, Canvas& measure);

// Title of the energy axis: name and unit, "Binding " in front on the
// binding-energy scale unless the name says so already.
std::string EnergyAxisTitle(const PlotData& data);

// Lines of the count unit text that fit a margin.
std::vector<std::string> BreakToWidth(const std::string& text, int margin, Canvas& measure);

// Normalised residual of a channel, 0 when its uncertainty is 0.
double NormalisedResidual(const PlotData& data, long channel);
// Histogram of the normalised residuals of channels 1 .. n-1 in 16 bins.
std::vector<int> ResidualHistogram(const PlotData& data);

// Status fields 1 and 2 while the pointer is over the plot: its energy
// ("BE=" on the binding scale, "KE=" with an excitation energy, then the
// other scale's energy) and its intensity; during a right-button drag the
// values are differences from the drag start and the texts start with "d".
struct PointerReadings {
    std::string energy, count;
};
PointerReadings PointerReadings1D(const PlotData& data, double energy, double intensity, bool difference);

// Colours, chosen to stay apart for colour-blind readers (Okabe and Ito's
// palette): grey data points under a black envelope, one colour per
// component by its window number, so a component keeps its colour in every
// window and export.
namespace plotcolours {
inline constexpr Colour Data{120, 120, 120};
inline constexpr Colour Envelope{0, 0, 0};
inline constexpr Colour Marker{0, 0, 0};
inline constexpr Colour Bell{86, 180, 233};
inline constexpr Colour Components[] = {{0, 114, 178},  {213, 94, 0},   {0, 158, 115},
                                        {204, 121, 167}, {230, 159, 0}, {86, 180, 233}};
}  // namespace plotcolours
Colour ComponentColour(int windowNumber);

struct LegendEntry {
    std::string text;
    Colour colour;
    bool points = false;  // a triangle sample instead of a line
};
// What the legend lists: the data, the envelope and every drawn component
// ("label (kind)").
std::vector<LegendEntry> LegendEntries(const PlotData& data);

struct LegendGeometry1D {
    PlotRect box;  // empty when the legend does not fit the plot
    std::vector<LegendEntry> entries;
    int lineHeight = 0;
    int sampleWidth = 20;
};
// The legend box in a top corner of the main plot, the one that covers
// fewer data points.
LegendGeometry1D PlotLegend(const PlotData& data, const PlotLayout& layout, Canvas& measure);

// The plot in two parts: the background (frame, axes, data points) follows
// the data and the view; the foreground (model curves, markers, legend,
// residual strip, excluded ranges), drawn over it, follows the model too. A
// window keeps the background while only the model changes (a fit).
enum class PlotPart { Whole, Background, Foreground };

// What the background is drawn from: an equal key draws an equal background.
struct PlotBackgroundKey {
    std::vector<double> energies;
    std::vector<float> counts;
    PlotAxisText energyAxis, countAxis;
    double energyStart = 0, energyEnd = 0, intensityStart = 0, intensityEnd = 0;
    std::uint16_t energyFlags = 0, intensityFlags = 0;
    bool bindingScale = false;
    int firstShown = 0, lastShown = 0;
    // The layout's sizes (the strip's height moves the main plot).
    std::vector<int> sizes;
    friend bool operator==(const PlotBackgroundKey&, const PlotBackgroundKey&) = default;
};
PlotBackgroundKey BackgroundKey(const PlotData& data, PlotLayout layout);

// Draws the plot (or the text lines in text mode, which have no parts) in
// the given layout (its size fields; the derived ones are computed) and
// answers the layout used.
PlotLayout DrawPlot(Canvas& canvas, const PlotData& data, PlotLayout layout = {}, PlotPart part = PlotPart::Whole);

}  // namespace kiv
