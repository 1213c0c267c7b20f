#pragma once
// The plots of a spectrum's current dataset and component, for windows,
// batch runs and files.
#include <string>
#include <vector>

#include "plot/ExportPlot.h"
#include "plot/Plot2D.h"
#include "plot/PlotData.h"

namespace kiv {

class SpectrumBase;
class Spectrum1Dim;
class Spectrum2Dim;

// What the one-dimensional plot shows of the spectrum's current dataset and
// current component (computing component values that are out of date).
PlotData CollectPlotData(Spectrum1Dim& spectrum);

// Thresholds of a two-dimensional spectrum between its lowest and highest value.
std::vector<double> SpectrumThresholds(const Spectrum2Dim& spectrum, ThresholdScale scale = ThresholdScale::Linear);
// Image of the first matrix of dataset 0 (the view shows that one).
Image2D SpectrumImage(Spectrum2Dim& spectrum, const std::vector<double>& thresholds);

// Writes the plot of a spectrum to a PNG, SVG or PDF file: the
// one-dimensional plot, or for a two-dimensional spectrum its image with the
// legend beside it (linear thresholds unless given).
ExportResult ExportSpectrumPlot(const std::string& path, SpectrumBase& spectrum, const ExportOptions& options = {});
ExportResult ExportSpectrumPlot(const std::string& path, Spectrum2Dim& spectrum, const std::vector<double>& thresholds,
                                const CrossHair& cross, const ExportOptions& options = {});

}  // namespace kiv
