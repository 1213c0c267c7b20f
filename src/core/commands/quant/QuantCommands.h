#pragma once
// What a spectrum frame asks of quantification: the regions it combines,
// the composition, and the table its spectrum report ends with.
#include <string>
#include <vector>

#include "quant/SpectrumQuant.h"

namespace kiv {

class SpectrumFrameModel;

// The file a frame shows: its name, less the "_n" that the further spectra
// of one file get (see OpenSpectrumFrames).
std::string SpectrumFileOf(const std::string& frameName);

// The frame alone, or with "Quantify all regions" every open frame of the
// same file, in opening order.
std::vector<QuantRegion> QuantRegionsOf(SpectrumFrameModel& frame);
QuantResult QuantifyFrame(SpectrumFrameModel& frame);

// Appends the quantification table to a report when some peak of the
// frame's regions is assigned to a core level.
void AppendQuantReport(SpectrumFrameModel& frame, std::vector<std::string>& lines);

}  // namespace kiv
