#pragma once
// Writes a plot to a PNG, SVG or PDF file, the format following the file's
// extension (case ignored). The file is written whole: drawn into a temporary
// file beside it and renamed, so a failure leaves no half file.
#include <functional>
#include <optional>
#include <string>

#include "base/Result.h"

#include "plot/Canvas.h"
#include "plot/PlotData.h"

namespace kiv {

enum class ExportFormat { Png, Svg, Pdf };

std::optional<ExportFormat> ExportFormatOf(const std::string& path);

struct ExportOptions {
    // Size in layout pixels; the one-dimensional layout fits 640 by 500.
    int width = 640;
    int height = 500;
    // Image pixels per layout pixel (PNG only; SVG and PDF are vector files
    // with one point per layout pixel).
    double pixelScale = 2.0;
};

// Written, or a short description of why not.
using ExportResult = Status;

// Any drawing, on a white page.
ExportResult ExportDrawing(const std::string& path, const ExportOptions& options,
                           const std::function<void(Canvas&)>& draw);

// The one-dimensional plot.
ExportResult ExportPlot(const std::string& path, const PlotData& data, const ExportOptions& options = {});

}  // namespace kiv
