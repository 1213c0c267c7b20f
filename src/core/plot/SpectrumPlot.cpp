/*
 * Connects stored spectra to the plot code: it copies what a plot needs out of a spectrum and
 * hands it to the drawing and export functions. A one-dimensional spectrum becomes a PlotData; a
 * two-dimensional one becomes thresholds and an Image2D, drawn with a legend beside it. The last
 * ExportSpectrumPlot picks the path by the spectrum's actual type. Since the results are copies,
 * they must be collected again after the spectrum changes.
 */
#include "plot/SpectrumPlot.h"

#include <algorithm>

#include "components/Component1Dim.h"
#include "plot/Plot1D.h"
#include "spectrum/Spectrum1Dim.h"
#include "spectrum/Spectrum2Dim.h"

namespace kiv {

namespace {

PlotCurve Curve(Component1Dim& c) {
    PlotCurve curve;
    curve.firstChannel = c.FirstChannel;
    curve.lastChannel = c.LastChannel;
    curve.componentClass = c.ComponentClass;
    curve.contributes = c.Contributes;
    curve.allComponents = c.AllComponents;
    curve.windowNumber = c.WindowNumber;
    curve.label = c.Label;
    curve.kind = c.KindName;
    // The range includes both ends, so channels 10 to 12 give 3 values. A last channel below the
    // first leaves the curve empty, and its Value then returns 0.
    if (c.LastChannel >= c.FirstChannel) {
        curve.values.resize(std::size_t(c.LastChannel - c.FirstChannel + 1));
        for (int j = c.FirstChannel; j <= c.LastChannel; ++j)
            curve.values[std::size_t(j - c.FirstChannel)] = c.GetValue(j);
    }
    return curve;
}

PlotAxisText AxisText(const AxisCalibration& a) { return {a.Name, a.Unit, a.Width, a.Precision}; }

}  // namespace

// Without components, points or a one-dimensional current component the result is a default
// PlotData with no channels. The current component supplies the axes, shown range and markers, so
// it is settled before anything is copied.
PlotData CollectPlotData(Spectrum1Dim& s) {
    PlotData data;
    auto& list = s.CurrentComponents();
    if (list.empty() || s.PointCount <= 0) return data;
    // An out-of-range index is moved to the nearest list entry; the list is known not to be empty
    // here.
    const int currentIndex = std::clamp<int>(s.CurrentComponent, 0, int(list.size()) - 1);
    Component1Dim* current = list[std::size_t(currentIndex)] ? list[std::size_t(currentIndex)]->As1Dim() : nullptr;
    if (!current) return data;

    // Text mode needs no more than the lines, so channels and curves stay empty.
    if (current->TextMode) {
        data.textMode = true;
        current->GetInfo(data.textLines);
        return data;
    }

    const int n = s.PointCount;
    const std::size_t count = std::size_t(n);
    double offset = 0, sign = 1;
    current->EnergyMapping(offset, sign);
    data.energies.resize(count);
    // The current component's mapping shifts and may mirror the scale: offset 1000 and sign -1
    // turn 400 into 600. If the energy table is shorter than the point count, the remaining
    // energies stay 0.
    for (std::size_t j = 0; j < count && j < s.EnergyTable.size(); ++j) data.energies[j] = offset + sign * s.EnergyTable[j];
    data.counts.assign(s.Counts(), s.Counts() + n);
    data.uncertainties.assign(s.Uncertainties(), s.Uncertainties() + n);
    // A null envelope leaves the vector empty, which PlotData reads as having none.
    if (const float* envelope = s.Envelope()) data.envelope.assign(envelope, envelope + n);
    for (const ExcludedRange& r : s.CurrentExclusions()) data.excluded.emplace_back(r.First, r.Last);

    data.energyAxis = AxisText(s.EnergyAxis);
    data.countAxis = AxisText(s.CountAxis);
    data.energyStart = current->EnergyAxisStart;
    data.energyEnd = current->EnergyAxisEnd;
    data.energyFlags = current->DisplayFlags;
    data.intensityStart = current->IntensityAxisStart;
    data.intensityEnd = current->IntensityAxisEnd;
    data.intensityFlags = current->IntensityAxisFlags;
    data.bindingScale = (current->ScaleFlags & ScaleFlagBinding) != 0;
    data.excitation = current->Excitation;
    data.firstShown = current->FirstShown;
    data.lastShown = current->LastShown;
    data.firstMarker = current->FirstMarker;
    data.lastMarker = current->LastMarker;
    data.currentIsRoot = current->IsRoot();
    data.allComponents = current->AllComponents;

    // Other curves are collected only when the current component is the root and has its flag set,
    // and each of them needs the flag too.
    const bool showOthers = data.currentIsRoot && data.allComponents;
    for (auto& entry : list) {
        Component1Dim* c = entry ? entry->As1Dim() : nullptr;
        if (!c || c->ComponentClass == ClassEmpty) continue;
        // Set before the choice below, so a filled component counts even when its curve is not
        // collected.
        data.anyComponentFilled = true;
        if (c == current)
            data.current = Curve(*c);
        else if (showOthers && c->AllComponents)
            data.others.push_back(Curve(*c));
    }
    return data;
}

std::vector<double> SpectrumThresholds(const Spectrum2Dim& s, ThresholdScale scale) {
    return Thresholds(scale, s.MinValue, s.MaxValue);
}

Image2D SpectrumImage(Spectrum2Dim& s, const std::vector<double>& thresholds) {
    // Negative dimensions become 0 before they are converted to unsigned sizes, where they would
    // turn huge.
    const int rows = std::max(0, s.Rows), columns = std::max(0, s.Columns);
    const int saved = s.CurrentDataset;
    // The values are read with dataset 0 selected; the earlier selection is put back after the
    // loop, so the caller's current dataset is unchanged.
    if (saved != 0 && s.DatasetCount > 0) s.SelectDataset(0);
    std::vector<float> values(std::size_t(rows) * std::size_t(columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            values[std::size_t(r) * std::size_t(columns) + std::size_t(c)] = s.GetMatrixValue(0, r, c);
    if (saved != 0 && s.DatasetCount > 0) s.SelectDataset(saved);
    return BuildImage(values, rows, columns, thresholds);
}

ExportResult ExportSpectrumPlot(const std::string& path, Spectrum2Dim& s, const std::vector<double>& thresholds,
                                const CrossHair& cross, const ExportOptions& options) {
    const Image2D image = SpectrumImage(s, thresholds);
    // At least 1, so that an empty image does not lead to a division by zero.
    const int side = std::max({image.columns, image.rows, 1});
    // The window's zoom for its usual 512-pixel area.
    const int zoom = std::max(1, 512 / side);
    const int legendWidth = 80;
    ExportOptions o = options;
    // A matrix of side 256 has zoom 2 and gives 512 + 10 + 80 = 602 pixels of width. The height is
    // at least 320, room for 16 legend bands even beside a smaller image.
    o.width = side * zoom + 10 + legendWidth;
    o.height = std::max(side * zoom, 20 * ColourCount);
    const std::vector<LegendBand> bands = LegendGeometry(thresholds, legendWidth);
    // The lambda refers to local variables, so it must not be kept beyond this call. It shifts a
    // copy of the bands, so drawing again would start from the same positions.
    return ExportDrawing(path, o, [&](Canvas& canvas) {
        DrawImage2D(canvas, image, zoom, cross);
        // The legend stands beside the image.
        std::vector<LegendBand> shifted = bands;
        for (LegendBand& b : shifted) {
            // DrawLegend places box and text from separate fields, so both must move by the same
            // amount, 522 for side 256.
            b.rect.x += side * zoom + 10;
            b.labelX += side * zoom + 10;
        }
        DrawLegend(canvas, shifted);
    });
}

ExportResult ExportSpectrumPlot(const std::string& path, SpectrumBase& spectrum, const ExportOptions& options) {
    if (auto* two = dynamic_cast<Spectrum2Dim*>(&spectrum)) {
        // The cross-hair goes to the middle of the larger side, cell 128 for a side of 256.
        const int side = std::max(two->Columns, two->Rows);
        return ExportSpectrumPlot(path, *two, SpectrumThresholds(*two), CrossHair{side / 2, side / 2}, options);
    }
    if (auto* one = dynamic_cast<Spectrum1Dim*>(&spectrum)) return ExportPlot(path, CollectPlotData(*one), options);
    return Error{"no plot to export"};
}

}  // namespace kiv
