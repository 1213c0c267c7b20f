#pragma once
// Text formats whose header is a short run of numbers: Isotop (two
// variants), the DAC-step formats TRV-11 and TRV-13, and Leybold.
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

// Ten numbers: start, step, end, dwell, cycles, points, energy offset and
// factor, two unused; then the counts. Accepts a point count off by one.
class IsotopReader : public Spectrum1Dim {
public:
    IsotopReader();
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;

protected:
    virtual bool CountMatches(int computed, int announced) const { return std::abs(computed - announced) <= 1; }
};

// The same layout, accepting only an exact point count (so the first
// variant always takes such files first).
class Isotop2Reader : public IsotopReader {
protected:
    bool CountMatches(int computed, int announced) const override { return computed == announced; }
};

// Ten numbers: spectrum number, spectrometer, unused, start, step, end (DAC
// steps), dwell, cycles, datasets - 1, points; then the counts. Energies go
// through KIV.CAL when it is there.
class DacStepReader : public Spectrum1Dim {
public:
    bool ReadData(const std::string& path) override;

protected:
    // Header probe shared by both variants; h holds H1..H10.
    bool ProbeHeader(const std::string& path, double h[10]);
};

class Trv11Reader : public DacStepReader {
public:
    Trv11Reader();
    bool CanRead(const std::string& path, ViewKind view) override;
};

class Trv13Reader : public DacStepReader {
public:
    Trv13Reader();
    bool CanRead(const std::string& path, ViewKind view) override;
};

// A skipped first line; start, end, step, cycles, dwell, points and two more
// numbers; a word; the counts.
class LeyboldReader : public Spectrum1Dim {
public:
    LeyboldReader();
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;
};

}  // namespace kiv
