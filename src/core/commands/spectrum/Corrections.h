#pragma once
// Corrections that change a spectrum's data in place, on its current
// dataset: energy-scale calibration, transmission, dead time, quadratic
// smoothing, and the excluded channel ranges. Each data change appends a
// comment line describing it. Asking for the values and recording the batch
// line is the frame command's business (SpectrumFrameModel).
#include <string>

#include "spectrum/Spectrum1Dim.h"

namespace kiv {

// Three outcomes rather than a Status: a skipped correction is no error
// (nothing to say, nothing to record), yet it did not happen either.
enum class CorrectionStatus {
    Done,     // data changed, comment added: record the batch line
    Skipped,  // the value asks for nothing (for example a dead time <= 0): record nothing
    Refused,  // the data do not allow it; problem says why; nothing changed
};

struct CorrectionResult {
    CorrectionStatus status = CorrectionStatus::Done;
    std::string problem;
    bool Done() const { return status == CorrectionStatus::Done; }
};

// Every channel energy E becomes EMin + (E - EMin) * slope + intercept, EMin
// being the first channel's energy. A slope <= 0 is refused: it would fold
// the scale onto itself or reverse it.
CorrectionResult CalibrateEnergyScale(Spectrum1Dim& s, double intercept, double slope);

// Counts become count * E^exponent * F, F keeping the total residual; an
// exponent <= -10 is skipped. Refused when a channel energy is not positive.
CorrectionResult CorrectTransmission(Spectrum1Dim& s, double exponent);

// Dead time tau in microseconds with the current region's dwell time and
// cycles; tau <= 0 is skipped. Refused when the region has no dwell time or
// cycles, or when a count rate leaves no finite corrected count.
CorrectionResult CorrectDeadTime(Spectrum1Dim& s, double tauMicroseconds, bool exponential);

// Classic quadratic Savitzky-Golay smoothing over 2m+1 points, m = (n-1)/2,
// computed in place from low to high channels; n < 5 is skipped. usedPoints
// receives 2m+1.
CorrectionResult SmoothQuadraticClassic(Spectrum1Dim& s, int points, int* usedPoints = nullptr);

// The exclusion command on a range of channels (ordered first): clears every
// range when the range is the whole shown range, otherwise inserts it and
// merges ranges that overlap or touch.
void ExcludeRange(SpectrumBase::ExclusionList& ranges, int first, int last, int firstShown,
                  int lastShown);

}  // namespace kiv
