#pragma once
// Helpers shared by the readers.
#include <cstdint>
#include <fstream>
#include <string>

#include "spectrum/Spectrum1Dim.h"
#include "spectrum/SpectrumDocument.h"

namespace kiv {

// Size of a regular file, or -1.
int64_t FileSize(const std::string& path);

// A header announcing more values than a file of this size can hold (with
// generous room for files cut short) is refused before anything is allocated.
bool PlausibleValueCount(int64_t values, int64_t fileSize);

// All counts of dataset 0, then of dataset 1, ...; then channel energies from
// the regions in order (j * Step + Start per region).
bool ReadCounts(Spectrum1Dim& spectrum, SpectrumDocument& doc, std::istream& in);

// The count check of the header-of-numbers probes: k = (e - s) / t truncated
// toward zero, one less when negative; answers f = |k|, or -1 when f is not
// within 1 .. 31999 (or t is 0).
double CountCheck(double s, double e, double t);

std::string TrimText(const std::string& s);
std::string LowerText(std::string s);
std::string UpperText(std::string s);

}  // namespace kiv
