/*
 * Computes the geometry of a one-dimensional spectrum plot and emits it to a Canvas.
 * PlotLayout::Compute turns the axis limits into offsets and scales, AxisMap applies them to
 * values, and ticks, curves and legend share that mapping. DrawPlot computes its own copy of the
 * layout and hands it to PlotPainter, which paints frame, axes and data points, then curves,
 * markers and legend, then the residual strip and the excluded ranges. The conversions between
 * values and pixels read the stored scales, so they need a layout that has been computed.
 */
#include "plot/Plot1D.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "format/FormatNumber.h"

namespace kiv {

// The shorter array decides, so an index below this count is valid in both. Uncertainties and
// envelope may be shorter still and are checked where they are used.
int PlotData::ChannelCount() const {
    return int(std::min(energies.size(), counts.size()));
}

namespace {

// Pixel offsets far outside the canvas are clamped before they become
// integers; the drawing libraries cannot take larger coordinates anyway.
int Trunc(double v) {
    constexpr double limit = 1.0e6;
    // Written as a negated test so that a value that is not a number lands here too and becomes 0;
    // minus infinity becomes -1000000. Converting such values directly to int would be undefined.
    if (!(v > -limit)) return v != v ? 0 : -int(limit);
    if (v > limit) return int(limit);
    return int(v);
}

bool Reversed(std::uint16_t flags) { return (flags & axisflags::Reversed) != 0; }

// The scale transform, inlined for the per-channel loops.
inline double Transform(double v, int scaleBits) {
    // Values outside the domain of the root or logarithm become 0 instead of spoiling the pixel
    // arithmetic. On the logarithmic scale 1 also transforms to 0, so a count of 0 is drawn where
    // a count of 1 is.
    if (scaleBits == 2) return v < 0 ? 0.0 : std::sqrt(v);
    if (scaleBits == 3) return v > 0 ? std::log10(v) : 0.0;
    return v;
}

// Pixel of a value along one axis: origin + (reversed ? extent - d : d)
// times the direction, d = truncate((T(v) - t0) * scale).
struct AxisMap {
    int scaleBits = 0;
    double t0 = 0, scale = 1;
    bool reversed = false;
    int extent = 0, origin = 0, direction = 1;

    // Example for an upward axis with t0 = 0, scale 2, extent 400, origin 441 and direction -1:
    // value 50 gives d = 100 and pixel 341; reversed, the distance is 300 and the pixel 141.
    int operator()(double v) const {
        const int d = Trunc((Transform(v, scaleBits) - t0) * scale);
        return origin + direction * (reversed ? extent - d : d);
    }
};
// Codes 2 (square root) and 3 (logarithm) share this bit, so one test finds both.
bool Nonlinear(std::uint16_t flags) { return (flags & 0x02) != 0; }

// Axis span 1 when the limits coincide, so the scale stays finite.
double Scale(double pixels, double span) { return span != 0 && std::isfinite(span) ? pixels / span : pixels; }

// Decimal exponent of the labels: steps of 3 while the numbers stay large.
int LabelExponent(double logStep, double middle) {
    int k = 0;
    if (std::fabs(logStep) > 1.6) {
        const double logMiddle = std::fabs(std::log10(middle));
        // A step of 1000 around a middle of 5000000 has logarithms 3 and 6.7: k becomes 3, and the
        // loop ends because 3 - 3 is not above 1.6. A negative middle has no logarithm, the
        // comparison fails and the exponent stays 0.
        for (int i = 0; i < 100; ++i) {
            if (logMiddle - k > 4) {
                k += 3;
                if (!(std::fabs(logStep) - k > 1.6)) break;
            } else {
                break;
            }
        }
    }
    if (logStep < 0) k = -k;
    return k;
}

// A logarithmic axis counts the decades between its limits, a square-root axis takes the size of
// its end value alone: 5000 gives 3.7, rounded to 4. A limit without a finite logarithm counts as
// no decades.
long DecadeCount(double start, double end, std::uint16_t flags) {
    const double v = (flags & axisflags::ScaleMask) == 3 ? std::log10(end / start) : std::log10(end);
    return std::isfinite(v) ? std::lround(v) : 0;
}

// Moves the rounded start into the domain of the scale, to 0 for a square root and to one step for
// a logarithm, then steps up to the visible limit so that the first tick does not lie before it.
double FirstTick(const RoundedAxis& r, double axisStart, std::uint16_t flags) {
    double t = r.start;
    const int scale = flags & axisflags::ScaleMask;
    if (scale == 2 && r.start < 0) t = 0;
    if (scale == 3 && r.start <= 0) t = r.step;
    // The fixed bound ends the loop even when the step is too small to change t.
    for (int i = 0; i < 100000 && t < axisStart; ++i) t += r.step;
    return t;
}

std::string Trimmed(const std::string& text) {
    const auto b = text.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return text.substr(b, text.find_last_not_of(' ') - b + 1);
}

// Tolerance that keeps the last tick when the summed steps land a hair
// above the end.
double EndTolerance(double step) { return std::fabs(step) * 1e-6; }

// The step of a square-root or logarithmic axis grows tenfold once a decade
// is full. The next tick moves up to a whole multiple of the new step, or a
// first tick sitting on the decade would shift every later tick by one old
// step (1, 1.1, 2.1, 3.1 ...).
double GrowStep(double t, double& d) {
    d *= 10;
    // With d = 0.1 and t = 1.1 the step becomes 1 and the tick moves up to 2. At t = 1.0 the small
    // subtraction keeps rounding noise from pushing it to 2 as well.
    return d * std::ceil(t / d - 1e-6);
}

// Number of steps from zero to the tick, repeating after 20. Adding 0.9 absorbs the error of
// summed steps on both sides: 4.95 and 5.05 both count as 5.
int TickIndex(double t, double d) { return int(std::trunc(t / d + 0.9)) % 20; }

// Bounds the tick loops when the step is tiny compared with the axis.
constexpr int MaxTicks = 2000;

}  // namespace

void PlotLayout::FitTo(int width, int height) {
    // The margins of the classic 640 by 500 layout: 100 left for the count
    // labels and names, 40 right, 40 above, 60 below for the energy labels
    // and title.
    constexpr int minimumWidth = 200, minimumHeight = 150;
    // On a canvas too small for the minimums the plot area stops shrinking and takes up, or runs
    // past, the right and bottom margins.
    plotWidth = std::max(minimumWidth, width - plotLeft - 40);
    plotHeight = std::max(minimumHeight, height - plotTop - 60);
}

void PlotLayout::Compute(const PlotData& data) {
    Compute(data.anyComponentFilled, data.energyStart, data.energyEnd, data.energyFlags, data.intensityStart,
            data.intensityEnd, data.intensityFlags);
}

void PlotLayout::Compute(bool withStrip, double energyStart, double energyEnd, std::uint16_t eFlags,
                         double intensityStart, double intensityEnd, std::uint16_t iFlags) {
    histogramWidth = int(plotWidth / stripRatio);
    // Integer division rounds the strip down to a multiple of four before 2 is added: 87 becomes
    // 84 + 2 = 86. Without a strip the main plot gets the whole height.
    stripHeight = withStrip ? int(plotHeight / stripRatio) / 4 * 4 + 2 : 0;
    mainHeight = plotHeight - stripHeight;
    bottom = mainHeight + plotTop + stripHeight + 1;
    energyFlags = eFlags;
    intensityFlags = iFlags;
    x0 = AxisTransform(energyStart, eFlags);
    sx = Scale(plotWidth, AxisTransform(energyEnd, eFlags) - x0);
    // Scales are pixels per transformed unit, so the limits are transformed before they are
    // subtracted: a square-root axis from 0 to 10000 over 400 pixels has a span of 100 and a scale
    // of 4.
    y0 = AxisTransform(intensityStart, iFlags);
    sy = Scale(mainHeight, AxisTransform(intensityEnd, iFlags) - y0);
}

namespace {

AxisMap EnergyMap(const PlotLayout& L) {
    return {L.energyFlags & axisflags::ScaleMask, L.x0, L.sx, Reversed(L.energyFlags), L.plotWidth, L.plotLeft, 1};
}

AxisMap IntensityMap(const PlotLayout& L) {
    return {L.intensityFlags & axisflags::ScaleMask, L.y0, L.sy, Reversed(L.intensityFlags), L.mainHeight, L.bottom, -1};
}

// Keeps the transform and direction of the count axis but ignores its limits: on a linear axis 0
// lies on the bottom line and 1 a full plot height above it.
AxisMap NormalisedMap(const PlotLayout& L) {
    AxisMap m = IntensityMap(L);
    m.t0 = 0;
    m.scale = L.mainHeight;
    return m;
}

}  // namespace

int PlotLayout::X(double energy) const { return EnergyMap(*this)(energy); }
int PlotLayout::Y(double intensity) const { return IntensityMap(*this)(intensity); }
int PlotLayout::YNormalised(double value) const { return NormalisedMap(*this)(value); }

// Undoes the mapping backwards: origin, mirroring, scale, offset and last the transform. The
// forward map truncates to whole pixels, so going there and back is good to about one pixel.
double PlotLayout::EnergyAt(int x) const {
    double d = x - plotLeft;
    if (Reversed(energyFlags)) d = plotWidth - d;
    return AxisInverse(d / sx + x0, energyFlags);
}

double PlotLayout::IntensityAt(int y) const {
    double d = bottom - y;
    if (Reversed(intensityFlags)) d = mainHeight - d;
    return AxisInverse(d / sy + y0, intensityFlags);
}

bool NearChannel(const PlotLayout& layout, const PlotData& data, int channel, int x, int y) {
    if (channel < 0 || channel >= data.ChannelCount()) return false;
    const std::size_t c = std::size_t(channel);
    // The hit area is a square, not a disc: each distance has to stay below the marker size on its
    // own.
    return std::abs(x - layout.X(data.energies[c])) < layout.markerSize &&
           std::abs(y - layout.Y(data.counts[c])) < layout.markerSize;
}

std::string EnergyAxisTitle(const PlotData& data) {
    std::string title = data.energyAxis.name + "(" + data.energyAxis.unit + ")";
    if (data.bindingScale) {
        // The search runs on a lower-case copy, so a name that already says "Binding" gets no
        // second prefix and the title keeps its own capitals.
        std::string lower = title;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        if (lower.find("binding") == std::string::npos) title = "Binding " + title;
    }
    return title;
}

// Greedy wrapping that takes one line off the front per pass. Each pass removes at least one
// character, so it ends even for a margin of zero or less. A text exactly as wide as the margin
// counts as too wide.
std::vector<std::string> BreakToWidth(const std::string& text, int margin, Canvas& measure) {
    std::vector<std::string> lines;
    std::string rest = text;
    while (!rest.empty()) {
        if (measure.MeasureText(rest).width < margin) {
            lines.push_back(rest);
            break;
        }
        // Longest head ending before a blank that fits.
        std::size_t cut = std::string::npos;
        for (std::size_t pos = rest.find(' '); pos != std::string::npos; pos = rest.find(' ', pos + 1)) {
            // A blank at position 0 is passed over, since cutting there would give an empty line.
            // The search stops at the first head that is too wide, because longer ones do not get
            // narrower.
            if (pos > 0 && measure.MeasureText(std::string_view(rest).substr(0, pos)).width < margin) cut = pos;
            else if (pos > 0) break;
        }
        if (cut != std::string::npos) {
            lines.push_back(rest.substr(0, cut));
            // The blank at the break goes with the head, so the next line does not start with it.
            rest.erase(0, cut + 1);
            continue;
        }
        // No blank helps: cut characters from the end until it fits (one at least stays).
        std::size_t len = rest.size();
        while (len > 1 && measure.MeasureText(std::string_view(rest).substr(0, len)).width >= margin) --len;
        lines.push_back(rest.substr(0, len));
        rest.erase(0, len);
    }
    return lines;
}

namespace {

// A tick before the labels are chosen: its value, its pixel offset along the
// axis (before mirroring) and its length.
struct TickCandidate {
    double value = 0;
    int offset = 0;
    int length = 0;
    // False for a tick that is drawn without a label.
    bool wanted = true;
};

}  // namespace

// Works in two passes: ticks are collected with their offsets first, then sorted and labelled from
// left to right wherever there is room. The canvas serves for measuring only, so it must have the
// font the labels will be drawn in.
AxisGeometry EnergyAxisGeometry(const PlotData& data, const PlotLayout& L, Canvas& measure) {
    AxisGeometry g;
    const std::uint16_t flags = data.energyFlags;
    // On the binding-energy scale the axis runs from the higher energy to the
    // lower one: the ticks are found on the ascending range and placed
    // through the layout's mapping, which knows the direction.
    const double lo = std::min(data.energyStart, data.energyEnd);
    const double hi = std::max(data.energyStart, data.energyEnd);
    // Rounding is requested whatever the data's own flags say, because ticks belong on round
    // values; the layout keeps the real limits, so the two ranges can differ.
    g.rounded = RoundAxis(lo, hi, flags | axisflags::Rounded);
    const double S = g.rounded.start, E = g.rounded.end;
    double d = g.rounded.step;
    const int h = measure.CharHeight();
    const int axisY = L.plotTop + L.mainHeight + L.stripHeight + 2;
    const int labelY = L.plotTop + L.mainHeight + L.stripHeight + 5;

    g.exponent = LabelExponent(std::log10(std::fabs(d)), (S + E) / 2);
    const double power = std::pow(10.0, g.exponent);
    // Just enough digits to tell neighbouring labels apart after the division: a step of 0.02
    // gives 2.69 and so 2 decimals, a step of 1 gives 0.99 and so none.
    g.decimals = std::max(0, int(std::trunc(0.99 - std::log10(std::fabs(d) / power))));

    std::vector<TickCandidate> ticks;
    const bool nonlinear = Nonlinear(flags);
    // A step that is zero, infinite or not a number leaves the axis without ticks, while its title
    // is still placed.
    if (d > 0 && std::isfinite(d)) {
        const long decades = nonlinear ? DecadeCount(lo, hi, flags) : 0;
        const double span = hi - lo;
        double t = FirstTick(g.rounded, lo, flags);
        for (int count = 0; count < MaxTicks && t <= E + EndTolerance(d); ++count) {
            TickCandidate c;
            c.value = t;
            c.offset = Trunc((AxisTransform(t, flags) - L.x0) * L.sx);
            const int m = TickIndex(t, d);
            c.length = m % 5 == 0 ? L.MajorTick() : L.tickLength;
            // On a linear axis each tick may carry a label. The thinning for the other scales is
            // waived when the step exceeds an eighth of the span, since few ticks are left then.
            c.wanted = (nonlinear ? DecadeLabelWanted(m, decades) : true) || 8 * d > span;
            t += d;
            if (nonlinear) {
                // The value has already moved on to the next tick, so a q of 12 to 20 means that c
                // itself stands at about 11 to 19 steps; its length shrinks to two thirds, 6 to 4
                // for example.
                const int q = int(std::trunc(t / d));
                if (11 < q && q < 21) c.length = c.length * 2 / 3;
                const int u = int(std::trunc(t / d + 0.1));
                // The step grows after 20 steps, or after 10 on more than two decades, provided
                // about 11 old steps remain. With fewer left, hardly one tick of the tenfold step
                // would fit before the end.
                if ((u > 19 || (u > 9 && decades > 2)) && (E - t) / d + 0.1 >= 11) t = GrowStep(t, d);
            }
            // Rounded ends may lie beyond limits that are not rounded (a
            // wheel zoom): such ticks would stand outside the plot.
            if (c.offset >= -1 && c.offset <= L.plotWidth + 1) ticks.push_back(c);
        }
    }
    // Labels are thinned from the left of the unmirrored axis.
    std::stable_sort(ticks.begin(), ticks.end(),
                     [](const TickCandidate& a, const TickCandidate& b) { return a.offset < b.offset; });
    // Starts far enough to the left that the first label is not refused for lack of distance, even
    // if half of it hangs over the axis start.
    double previousRight = -10.0 * h;
    for (const TickCandidate& c : ticks) {
        const int o = c.offset;
        // Room for labels is judged on the unmirrored offset, where the sorted order holds; this
        // mirrored one is used just for placing.
        const int placed = Reversed(flags) ? L.plotWidth - o : o;
        std::string label = Trimmed(FormatNumber(c.value / power, g.decimals, data.energyAxis.width, false));
        const TextExtent ext = measure.MeasureText(label);
        const int leftEdge = o - ext.width / 2;
        const int rightEdge = leftEdge + ext.width;
        // A label needs half a character height of free space after the last accepted one and has
        // to end within the plot. A refused label does not cost the tick its line.
        if (leftEdge > previousRight + h / 2.0 && rightEdge <= L.plotWidth && c.wanted) {
            g.labels.push_back({std::move(label), L.plotLeft + placed - ext.width / 2, labelY});
            previousRight = rightEdge;
        }
        const int x = L.plotLeft + placed;
        const int y2 = (flags & axisflags::TicksInside) ? axisY - c.length : axisY + c.length;
        g.ticks.push_back({c.value, x, axisY, x, y2, c.length});
    }

    const std::string title = EnergyAxisTitle(data);
    const TextExtent te = measure.MeasureText(title);
    g.texts.push_back({title, L.plotLeft + (L.plotWidth - te.width) / 2,
                       L.plotTop + 2 * h + L.mainHeight + L.stripHeight});
    // Tells the reader what the labels were divided by: a 5 beside exponent 3 stands for 5000.
    if (g.exponent != 0) {
        const std::string text = "*1E" + FormatNumber(g.exponent, 0, 3, true);
        const TextExtent ee = measure.MeasureText(text);
        g.texts.push_back({text, L.plotLeft + L.plotWidth - ee.width,
                           L.plotTop + L.mainHeight + ee.height + L.stripHeight + 5});
    }
    return g;
}

AxisGeometry IntensityAxisGeometry(const PlotData& data, const PlotLayout& L, Canvas& measure) {
    AxisGeometry g;
    const std::uint16_t flags = data.intensityFlags;
    const int h = measure.CharHeight();

    // Unit lines, right-aligned to the margin.
    int y = h / 2 + L.plotTop + L.stripHeight;
    // Adds up the height taken by the unit lines and the exponent at the top of the margin. It has
    // to be complete before the tick loop, which keeps the labels below that block.
    int used = h / 2;
    for (const std::string& line : BreakToWidth("(" + data.countAxis.unit + ")", L.plotLeft, measure)) {
        const TextExtent ext = measure.MeasureText(line);
        g.texts.push_back({line, L.plotLeft - h / 2 - ext.width, y});
        y += ext.height;
        used += ext.height;
    }

    // Axis name, one character per line.
    const std::string& name = data.countAxis.name;
    // Centres the column of letters on the main plot: 6 letters of 16 pixels in a height of 400
    // start 152 below its top.
    int ny = (L.mainHeight - int(name.size()) * h) / 2 + L.plotTop + L.stripHeight;
    for (char ch : name) {
        g.texts.push_back({std::string(1, ch), L.plotLeft - L.histogramWidth + h / 2, ny});
        ny += h;
    }

    g.rounded = RoundAxis(data.intensityStart, data.intensityEnd, flags | axisflags::Rounded);
    const double S = g.rounded.start, E = g.rounded.end;
    double d = g.rounded.step;
    g.exponent = LabelExponent(std::log10(d), (S + E) / 2);
    const double power = std::pow(10.0, g.exponent);
    if (g.exponent != 0) {
        const std::string text = "*1E" + FormatNumber(g.exponent, 0, 3, true);
        const TextExtent ext = measure.MeasureText(text);
        g.texts.push_back({text, L.plotLeft - h / 2 - ext.width, y});
        used += ext.height;
    }
    // A negative precision is handed on as -1 to ask for scientific notation; otherwise the digits
    // follow from the step as on the energy axis.
    g.decimals = data.countAxis.precision < 0 ? -1 : std::max(0, int(std::trunc(0.99 - std::log10(d / power))));

    if (d > 0 && std::isfinite(d)) {
        const bool nonlinear = Nonlinear(flags);
        const long decades = nonlinear ? DecadeCount(data.intensityStart, data.intensityEnd, flags) : 0;
        const double span = data.intensityEnd - data.intensityStart;
        double t = FirstTick(g.rounded, data.intensityStart, flags);
        double occupied = -h / 2.0;
        for (int count = 0; count < MaxTicks && t <= E + EndTolerance(d); ++count) {
            const int o = Trunc((AxisTransform(t, flags) - L.y0) * L.sy);
            const int placed = Reversed(flags) ? L.mainHeight - o : o;
            bool wanted = true;
            int length = L.MajorTick();
            if (nonlinear) {
                wanted = DecadeLabelWanted(TickIndex(t, d), decades);
                length = wanted ? L.MajorTick() : L.tickLength;
            }
            std::string label = Trimmed(FormatNumber(t / power, g.decimals, data.countAxis.width, false));
            const TextExtent ext = measure.MeasureText(label);
            // Labels are accepted from the bottom upwards, as long as they clear the last one and
            // stay under the unit text. Once the step reaches an eighth of the span, ticks that
            // are normally unlabelled may have one too.
            if (occupied < o + 1.5 * ext.height && o + ext.height / 2.0 < L.mainHeight - used &&
                (wanted || 8 * d >= span)) {
                // With a text height of 16, a label at offset 100 first sets the mark to 108 and
                // then raises it by 25.6 to 133.6, so the next label needs an offset above 109.6.
                if (occupied < o) occupied = o + ext.height / 2.0;
                g.labels.push_back({std::move(label), L.plotLeft - 2 * L.tickLength - ext.width,
                                    L.bottom - ext.height / 2 - placed});
                occupied += 1.6 * ext.height;
            }
            // The tick's own value is kept here because t is advanced, and perhaps moved by a
            // larger step, before the tick is stored.
            const double tick = t;
            t += d;
            if (nonlinear) {
                const int u = int(std::trunc(t / d + 0.1));
                // Two decades are enough here for the step to grow after 10 ticks, while the
                // energy axis asks for more than two.
                if ((u >= 20 || (u >= 10 && decades >= 2)) && (E - t + 0.1) / d > 11) t = GrowStep(t, d);
            }
            const int ty = L.bottom - placed;
            const int x2 = (flags & axisflags::TicksInside) ? L.plotLeft - 2 + length : L.plotLeft - length;
            if (o >= -1 && o <= L.mainHeight + 1) g.ticks.push_back({tick, L.plotLeft - 1, ty, x2, ty, length});
        }
    }
    return g;
}

// Distance of the count from the envelope in units of its uncertainty: 110 against 100 with
// uncertainty 10 gives 1. A missing or zero uncertainty gives 0 instead of a division by zero, and
// a missing envelope counts as 0. The index must lie below the channel count, since the counts are
// read unchecked.
double NormalisedResidual(const PlotData& data, long j) {
    const std::size_t c = std::size_t(j);
    const double u = c < data.uncertainties.size() ? data.uncertainties[c] : 0.0;
    if (u == 0) return 0;
    const double envelope = c < data.envelope.size() ? data.envelope[c] : 0.0;
    return (data.counts[c] - envelope) / u;
}

std::vector<int> ResidualHistogram(const PlotData& data) {
    std::vector<int> bins(16, 0);
    const int n = data.ChannelCount();
    for (int j = 1; j < n; ++j) {
        const double r = NormalisedResidual(data, j);
        int bin;
        if (r < -3.5) bin = 0;
        else if (r > 3.5) bin = 15;
        else if (r != r) continue;
        else bin = std::clamp(int((r + 4) * 2), 0, 15);
        ++bins[std::size_t(bin)];
    }
    return bins;
}

namespace {

// Collects a polyline and drops the points that cannot change its pixels.
// Within one pixel column every line is vertical, so of a run of points in a
// column the first, the lowest, the highest and the last cover the same
// pixels as the whole run. The value-to-pixel map is monotonic, so the
// extremes are found among the values and only four points per column are
// mapped.
template <class Map>
class ColumnPolyline {
public:
    // Empties the output, so a shared buffer can be reused but has to be drawn before the next
    // polyline is started on it. The map is held by reference and must outlive this object.
    ColumnPolyline(std::vector<Point>& out, const Map& map) : out_(out), map_(map) { out_.clear(); }

    void Add(int x, double v) {
        // A change of column writes out the finished run. Points of one column must therefore
        // arrive one after the other; coming back to an earlier column starts a new run.
        if (!open_ || x != x_) {
            Flush();
            open_ = true;
            x_ = x;
            first_ = low_ = high_ = last_ = v;
            return;
        }
        low_ = std::min(low_, v);
        high_ = std::max(high_, v);
        last_ = v;
    }

    // Has to be called after the last Add, or the final column is missing from the line. Without
    // an open run it does nothing.
    void Flush() {
        if (!open_) return;
        Push(map_(first_));
        Push(map_(low_));
        Push(map_(high_));
        Push(map_(last_));
        open_ = false;
    }

private:
    void Push(int y) {
        // Repeats are dropped, so a column holding a single value yields one point instead of
        // four.
        if (!out_.empty() && out_.back().x == x_ && out_.back().y == y) return;
        out_.push_back({x_, y});
    }

    std::vector<Point>& out_;
    const Map& map_;
    bool open_ = false;
    int x_ = 0;
    double first_ = 0, low_ = 0, high_ = 0, last_ = 0;
};

// Paints one plot from data and a computed layout, both held by reference and so needed until Draw
// returns. The pixel columns are worked out once in the constructor; points_ is a scratch buffer
// that each curve refills before drawing.
class PlotPainter {
public:
    PlotPainter(Canvas& canvas, const PlotData& data, const PlotLayout& layout)
        : c_(canvas), d_(data), L_(layout), n_(data.ChannelCount()), y_(IntensityMap(layout)),
          yNormalised_(NormalisedMap(layout)) {
        // Every curve shares the channels' x pixels.
        const AxisMap x = EnergyMap(layout);
        xs_.resize(std::size_t(n_));
        for (std::size_t j = 0; j < xs_.size(); ++j) xs_[j] = x(data.energies[j]);
    }

    // The excluded ranges come last because their hatching is combined with the pixels already
    // there. The strip belongs to the foreground, since it depends on the envelope.
    void Draw(PlotPart part) {
        c_.SetPen(colours::Black);
        c_.SetBrush(colours::White);
        MainPlot(part);
        if (part == PlotPart::Background) return;
        if (L_.stripHeight != 0) ResidualStrip();
        ExcludedRanges();
    }

private:
    // With no channels the upper bound is held at 0, because std::clamp needs ordered bounds; the
    // result is a usable index only when there are channels.
    int Clamp(int channel) const { return std::clamp(channel, 0, std::max(0, n_ - 1)); }

    void DrawText(const PlotText& t) { c_.DrawText(t.text, t.x, t.y); }

    void Axis(const AxisGeometry& g) {
        for (const PlotTick& t : g.ticks) c_.DrawLine(t.x1, t.y1, t.x2, t.y2);
        for (const PlotText& t : g.labels) DrawText(t);
        for (const PlotText& t : g.texts) DrawText(t);
    }

    void MainPlot(PlotPart part) {
        const bool background = part != PlotPart::Foreground, foreground = part != PlotPart::Background;
        const PlotRect r = L_.Region();
        if (background) {
            c_.SetPen(colours::Black);
            c_.DrawRectangle(L_.plotLeft - 1, L_.plotTop + L_.stripHeight + 1, L_.plotWidth + 2, L_.mainHeight + 2);
            Axis(EnergyAxisGeometry(d_, L_, c_));
            Axis(IntensityAxisGeometry(d_, L_, c_));
        }
        // The clip is the inside of the frame, so curves and markers cannot paint over the border
        // or the labels.
        c_.SetClip(L_.plotLeft, L_.plotTop + L_.stripHeight + 2, L_.plotWidth, L_.mainHeight);
        if (n_ > 0) {
            if (background) DataPoints(r);
            if (foreground) {
                Envelope();
                if (d_.current) Curve(*d_.current, true);
                if (d_.currentIsRoot && d_.allComponents)
                    for (const PlotCurve& curve : d_.others)
                        if (curve.componentClass != 0 && curve.allComponents) Curve(curve, false);
                Markers();
            }
        }
        c_.ResetClip();
        if (foreground) Legend();
    }

    void Legend() {
        const LegendGeometry1D g = PlotLegend(d_, L_, c_);
        if (g.box.width <= 0) return;
        c_.SetPen(colours::Black);
        c_.SetBrush(colours::White);
        c_.DrawRectangle(g.box.x, g.box.y, g.box.width, g.box.height);
        int y = g.box.y + 2;
        const int x = g.box.x + 4;
        for (const LegendEntry& e : g.entries) {
            const int middle = y + g.lineHeight / 2;
            if (e.points) {
                c_.SetPen(e.colour, 1);
                const int p = L_.pointSize;
                for (int cx : {x + 4, x + g.sampleWidth - 4}) {
                    const Point tri[4] = {{cx, middle - p}, {cx + p, middle + p}, {cx - p, middle + p}, {cx, middle - p}};
                    c_.DrawPolyline(tri);
                }
            } else {
                c_.SetPen(e.colour, 2);
                c_.DrawLine(x, middle, x + g.sampleWidth, middle);
            }
            c_.SetPen(colours::Black);
            c_.DrawText(e.text, x + g.sampleWidth + 4, y);
            y += g.lineHeight;
        }
    }

    // Triangles of the measured points. A point whose triangle lies wholly
    // outside the clip, or repeats one already drawn in its pixel column,
    // adds nothing to the picture and is skipped.
    void DataPoints(const PlotRect& r) {
        // Thin grey outlines: the envelope drawn over them stays visible.
        c_.SetPen(plotcolours::Data, 1);
        const int p = L_.pointSize;
        const int margin = p + 2;
        const int top = r.y - margin, bottom = r.y + r.height + margin;
        // One bit per pixel row in reach of the clip: row offset 130 is bit 2 of word 2.
        std::vector<std::uint64_t> seen(std::size_t((bottom - top) / 64 + 1));
        int column = -1;
        bool haveColumn = false;
        const int first = Clamp(d_.firstShown), last = std::min(d_.lastShown, n_ - 1);
        points_.clear();
        for (int j = first; j <= last; ++j) {
            const int x = xs_[std::size_t(j)];
            const int y = y_(d_.counts[std::size_t(j)]);
            if (x < r.x - margin || x >= r.x + r.width + margin || y < top || y >= bottom) continue;
            // The bits describe a single column and are cleared when x changes, so a repeat is
            // recognised only among neighbouring channels that share a pixel.
            if (!haveColumn || x != column) {
                std::fill(seen.begin(), seen.end(), 0);
                column = x;
                haveColumn = true;
            }
            const std::size_t bit = std::size_t(y - top);
            std::uint64_t& word = seen[bit / 64];
            const std::uint64_t mask = std::uint64_t(1) << (bit % 64);
            if (word & mask) continue;
            word |= mask;
            // The first corner is repeated to close the triangle, which makes the four points per
            // piece that DrawPolylines is told about.
            points_.insert(points_.end(), {{x, y - p}, {x + p, y + p}, {x - p, y + p}, {x, y - p}});
        }
        c_.DrawPolylines(points_, 4);
    }

    void Envelope() {
        // An envelope shorter than the channels is treated as absent, which lets the loop index it
        // without further checks.
        if (d_.envelope.size() < std::size_t(n_)) return;
        c_.SetPen(plotcolours::Envelope, 2);
        ColumnPolyline line(points_, y_);
        const int first = Clamp(d_.firstShown);
        const int last = std::min(d_.lastShown, n_ - 1);
        // Lines (j - 1, j) for j from FirstShown + 1 while j < LastShown.
        for (int j = first; j < last; ++j) line.Add(xs_[std::size_t(j)], d_.envelope[std::size_t(j)]);
        line.Flush();
        if (points_.size() >= 2) c_.DrawPolyline(points_);
    }

    void Curve(const PlotCurve& curve, bool isCurrent) {
        if (curve.componentClass == 0) return;
        c_.SetPen(ComponentColour(curve.windowNumber), isCurrent ? 2 : 1);
        // Values of class 2 stand on the lower limit of the count axis instead of on zero: with a
        // limit of 500, a value of 30 is drawn at 530.
        const double lift = curve.componentClass == 2 ? d_.intensityStart : 0.0;
        // A curve that does not contribute uses the normalised map, so its height does not depend
        // on the count limits.
        const bool normalised = !curve.contributes;
        const int firstJ = std::max(curve.firstChannel, 1);
        // The current component's lines reach LastChannel, the others stop before it.
        const int lastJ = std::min(isCurrent ? curve.lastChannel : curve.lastChannel - 1, n_ - 1);
        if (firstJ > lastJ) return;
        ColumnPolyline line(points_, normalised ? yNormalised_ : y_);
        // Channel firstJ - 1 may lie before the component's values (value 0).
        line.Add(xs_[std::size_t(firstJ - 1)], curve.Value(firstJ - 1) + lift);
        // Last channel with a stored value: 5 values from channel 10 on reach channel 14. The loop
        // after that draws the remaining channels up to lastJ at the lift alone.
        const long stored = std::min<long>(lastJ, curve.firstChannel + long(curve.values.size()) - 1);
        int j = firstJ;
        for (; j <= stored; ++j)
            line.Add(xs_[std::size_t(j)], curve.values[std::size_t(j - curve.firstChannel)] + lift);
        for (; j <= lastJ; ++j) line.Add(xs_[std::size_t(j)], lift);
        line.Flush();
        if (points_.size() >= 2) c_.DrawPolyline(points_);
    }

    // Plain outlines: the whole plot is redrawn while a marker moves, and an
    // inverting pen leaves half-inverted edge pixels in smoothed exports.
    void Markers() {
        c_.SetPen(plotcolours::Marker);
        c_.SetBrush(colours::White, BrushStyle::Transparent);
        for (int m : {d_.firstMarker, d_.lastMarker}) {
            // A marker outside the channels is skipped, so a negative index switches it off.
            if (m < 0 || m >= n_) continue;
            const int x = xs_[std::size_t(m)];
            const int y = y_(d_.counts[std::size_t(m)]);
            const int s = L_.markerSize;
            if (d_.markerStyle == 2) {
                c_.DrawLine(x - s, y - s, x + s, y + s);
                c_.DrawLine(x - s, y + s, x + s, y - s);
            } else {
                c_.DrawCircle(x, y, s);
            }
        }
        // The residual strip fills its rectangle with whatever brush is set, so the white one is
        // put back.
        c_.SetBrush(colours::White);
    }

    void ResidualStrip() {
        const int left = L_.plotLeft, top = L_.plotTop, strip = L_.stripHeight, w = L_.histogramWidth;
        c_.SetPen(colours::Black);
        c_.DrawRectangle(left - 1, top - 1, L_.plotWidth + 2, strip + 2);
        c_.SetClip(left, top, L_.plotWidth, strip);
        const int q = strip / 4;
        // The strip spans residuals from -4 to 4, so these quarter lines lie close to 2, 0 and -2.
        for (int i = 1; i <= 3; ++i) c_.DrawLine(left, top + i * q, left + L_.plotWidth, top + i * q);

        if (d_.envelope.size() >= std::size_t(n_) && n_ > 1) {
            c_.SetPen(plotcolours::Envelope);
            // With a strip of 86 pixels a residual of 0 lies 43 above the lower edge, and one unit
            // is 10.75 pixels. Residuals beyond 4 run out of the strip and are cut by the clip.
            const auto map = [&](double r) { return top + strip - Trunc((r + 4) * strip / 8.0); };
            ColumnPolyline line(points_, map);
            for (int j = 0; j < n_; ++j) line.Add(xs_[std::size_t(j)], NormalisedResidual(d_, j));
            line.Flush();
            if (points_.size() >= 2) c_.DrawJaggedPolyline(points_);
        }
        const std::vector<int> bins = d_.envelope.size() >= std::size_t(n_) ? ResidualHistogram(d_)
                                                                              : std::vector<int>(16, 0);
        c_.ResetClip();

        c_.SetPen(colours::Black);
        c_.DrawRectangle(left - w - 3, top - 1, w + 2, strip + 2);
        c_.SetClip(left - w - 1, top, w, strip);

        // Reference bell of a normal distribution, filled.
        const double centre = strip / 2;
        const double sigma = centre / 2;
        points_.clear();
        for (int k = 0; k < strip; ++k) {
            const double z = (k - centre) / sigma;
            // The bell grows leftwards from the strip's edge: in the middle the exponential is 1
            // and it spans the full width w, at the top z is -2 and about 0.018 of w is left.
            points_.push_back({left - int(std::exp(-z * z) * w) - 2, top + k});
        }
        points_.push_back({left - 2, top});
        c_.SetBrush(plotcolours::Bell);
        c_.DrawPolygon(points_);
        c_.SetBrush(colours::White);

        // Histogram outline; the highest residuals at the top.
        const int largest = *std::max_element(bins.begin(), bins.end());
        // The fullest bin spans the whole width; with no counts at all the factor is 0, which
        // avoids dividing by zero.
        const double perCount = largest > 0 ? double(w) / largest : 0.0;
        const double perUnit = strip / 8.0;
        points_.clear();
        points_.push_back({left - w - 2, top});
        // Seventeen points for sixteen bins: each bin is entered at its upper edge, read in
        // reverse so that bin 15 comes first, and the last point has length 0 to bring the outline
        // back to its base.
        for (int i = 0; i <= 16; ++i) {
            const int offset = int(perUnit * i * 0.5);
            const int length = i <= 15 ? int(bins[std::size_t(15 - i)] * perCount) : 0;
            points_.push_back({left - length - 2, top + offset});
        }
        c_.DrawPolyline(points_);
        c_.ResetClip();
    }

    // Extreme of the counts with their uncertainties added for the maximum and subtracted for the
    // minimum: 100 followed by 120 with uncertainty 11 gives a maximum of 131. The first channel
    // enters without its uncertainty. Both indices must be valid.
    double MinMaxCount(int first, int last, bool maximum) const {
        double v = d_.counts[std::size_t(first)];
        for (int j = first + 1; j <= last; ++j) {
            const double u = std::size_t(j) < d_.uncertainties.size() ? d_.uncertainties[std::size_t(j)] : 0.0;
            const double c = d_.counts[std::size_t(j)] + (maximum ? u : -u);
            v = maximum ? std::max(v, c) : std::min(v, c);
        }
        return v;
    }

    void ExcludedRanges() {
        if (d_.excluded.empty() || n_ == 0) return;
        // Kept inside the main plot: a zoomed window would otherwise hatch
        // the axes and the strip.
        c_.SetClip(L_.plotLeft, L_.plotTop + L_.stripHeight + 2, L_.plotWidth, L_.mainHeight);
        c_.SetDrawMode(DrawMode::Xor);
        c_.SetBrush(colours::LightGrey, BrushStyle::CrossHatch);
        for (auto [a, b] : d_.excluded) {
            // The ends of a range may come in either order. One lying wholly outside the channels
            // collapses onto the edge channel and gives a rectangle of width 0.
            const int first = Clamp(std::min(a, b)), last = Clamp(std::max(a, b));
            const int x1 = xs_[std::size_t(first)], x2 = xs_[std::size_t(last)];
            const int y1 = y_(MinMaxCount(first, last, false)), y2 = y_(MinMaxCount(first, last, true));
            c_.DrawRectangle(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
        }
        // The painter sets the draw mode nowhere else, so leaving Xor on would carry over into the
        // next drawing on this canvas.
        c_.SetDrawMode(DrawMode::Copy);
        c_.SetBrush(colours::White);
        c_.ResetClip();
    }

    Canvas& c_;
    const PlotData& d_;
    const PlotLayout& L_;
    const int n_;
    const AxisMap y_, yNormalised_;
    std::vector<int> xs_;
    std::vector<Point> points_;
};

}  // namespace

PointerReadings PointerReadings1D(const PlotData& data, double energy, double intensity, bool difference) {
    const PlotAxisText& e = data.energyAxis;
    const PlotAxisText& c = data.countAxis;
    PointerReadings r;
    r.energy = difference ? "d" : "";
    if (data.bindingScale) r.energy += "B";
    else if (data.excitation > 0) r.energy += "K";
    r.energy += "E=" + FormatNumber(energy, e.precision, e.width, false);
    // Converts to the other energy scale: excitation 1500 and energy 1000 give 500, marked K on
    // the binding scale and B on the kinetic one. A difference has no counterpart, since
    // subtracting it from the excitation would mean nothing.
    if (data.excitation > 0 && !difference)
        r.energy += std::string(data.bindingScale ? " K" : " B") + "E=" +
                    FormatNumber(data.excitation - energy, e.precision, e.width, false);
    r.count = std::string(difference ? "d" : "") + "C=" + FormatNumber(intensity, c.precision, c.width, false);
    return r;
}

Colour ComponentColour(int windowNumber) {
    constexpr int n = int(std::size(plotcolours::Components));
    // Windows are numbered from 1 and the colours repeat when the table is used up; numbers below
    // 1 take the first colour.
    return plotcolours::Components[std::size_t(((std::max(windowNumber, 1) - 1) % n + n) % n)];
}

// Applies the same conditions as the painter does for the envelope and the curves. The two have to
// change together, or the legend would name a curve that is not drawn.
std::vector<LegendEntry> LegendEntries(const PlotData& data) {
    std::vector<LegendEntry> entries;
    if (data.textMode || data.ChannelCount() == 0) return entries;
    entries.push_back({"Data", plotcolours::Data, true});
    if (data.envelope.size() >= std::size_t(data.ChannelCount()))
        entries.push_back({"Envelope", plotcolours::Envelope, false});
    auto add = [&](const PlotCurve& c) {
        if (c.componentClass == 0) return;
        std::string text = c.label;
        // "Peak|Gauss" says "Gauss": the class shows in the colour's curve.
        const std::string kind = c.kind.substr(c.kind.rfind('|') == std::string::npos ? 0 : c.kind.rfind('|') + 1);
        // Label "A" with kind "Gauss" reads "A (Gauss)"; without a label the kind stands alone in
        // its brackets.
        if (!kind.empty()) text += (text.empty() ? "" : " ") + ("(" + kind + ")");
        entries.push_back({text, ComponentColour(c.windowNumber), false});
    };
    if (data.current) add(*data.current);
    if (data.currentIsRoot && data.allComponents)
        for (const PlotCurve& c : data.others)
            if (c.allComponents) add(c);
    return entries;
}

LegendGeometry1D PlotLegend(const PlotData& data, const PlotLayout& L, Canvas& measure) {
    LegendGeometry1D g;
    g.entries = LegendEntries(data);
    // Data alone needs no legend.
    if (g.entries.size() < 2) return g;
    g.lineHeight = measure.CharHeight() + 2;
    int textWidth = 0;
    for (const LegendEntry& e : g.entries) textWidth = std::max(textWidth, measure.MeasureText(e.text).width);
    // These paddings are the offsets at which PlotPainter::Legend places sample and text, with 2
    // pixels above and below the lines, so a change there has to be made here too.
    const int width = 4 + g.sampleWidth + 4 + textWidth + 6;
    const int height = int(g.entries.size()) * g.lineHeight + 4;
    const PlotRect plot = L.Region();
    constexpr int margin = 6;
    // A box that does not fit with its margins, or would need more than half the plot height, is
    // given up: the entries are returned but no box is set.
    if (width + 2 * margin > plot.width || height + 2 * margin > plot.height / 2) return g;

    // Of the two top corners, the one with fewer data points under the box.
    const int top = plot.y + margin;
    const PlotRect right{plot.x + plot.width - margin - width, top, width, height};
    const PlotRect left{plot.x + margin, top, width, height};
    int underRight = 0, underLeft = 0;
    const bool withEnvelope = data.envelope.size() >= std::size_t(data.ChannelCount());
    for (int j = std::max(0, data.firstShown); j <= std::min(data.lastShown, data.ChannelCount() - 1); ++j) {
        const int x = L.X(data.energies[std::size_t(j)]);
        for (double v : {double(data.counts[std::size_t(j)]), withEnvelope ? double(data.envelope[std::size_t(j)]) : 0.0}) {
            const int y = L.Y(v);
            underRight += right.Contains(x, y);
            underLeft += left.Contains(x, y);
        }
    }
    // A tie goes to the right corner.
    g.box = underLeft < underRight ? left : right;
    return g;
}

// The layout is computed first because the strip height, which shifts the main plot, follows from
// the data. Backgrounds that differ must give different keys, so an input the background drawing
// starts to read belongs in this list as well.
PlotBackgroundKey BackgroundKey(const PlotData& data, PlotLayout layout) {
    layout.Compute(data);
    return {data.energies,
            data.counts,
            data.energyAxis,
            data.countAxis,
            data.energyStart,
            data.energyEnd,
            data.intensityStart,
            data.intensityEnd,
            data.energyFlags,
            data.intensityFlags,
            data.bindingScale,
            data.firstShown,
            data.lastShown,
            {layout.plotLeft, layout.plotTop, layout.plotWidth, layout.plotHeight, layout.stripHeight,
             layout.tickLength, layout.pointSize}};
}

// Works on its own copy of the layout and returns it computed, with the scales that EnergyAt and
// IntensityAt need to turn pixels of this picture back into values.
PlotLayout DrawPlot(Canvas& canvas, const PlotData& data, PlotLayout layout, PlotPart part) {
    layout.Compute(data);
    canvas.SetPen(colours::Black);
    // Text lines replace the whole plot, whichever part was asked for, and are set one character
    // height apart from the top.
    if (data.textMode) {
        const int h = canvas.CharHeight();
        int y = 0;
        for (const std::string& line : data.textLines) {
            canvas.DrawText(line, 5, y);
            y += h;
        }
        return layout;
    }
    PlotPainter(canvas, data, layout).Draw(part);
    return layout;
}

}  // namespace kiv
