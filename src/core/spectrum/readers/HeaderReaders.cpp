/*
 * Recognises and loads text spectra whose header is a short run of numbers. CanRead parses the
 * header, compares the announced number of points with the one that CountCheck derives from start,
 * end and step, and keeps PointCount, for TRV-13 also DatasetCount, in the object. ReadData opens
 * the file again and reads the header into the current region before the counts and energies. Its
 * loops run on the counts left by CanRead, so CanRead must first have accepted the same file on
 * the same object.
 */
#include "spectrum/readers/HeaderReaders.h"

#include <cmath>
#include <fstream>

#include "spectrum/SpectrumDocument.h"
#include "spectrum/SpectrumMath.h"
#include "spectrum/readers/ReaderSupport.h"

namespace kiv {

namespace {
// Reads up to n reals, stopping at the first read error; answers how many
// were read without error.
int ReadHeader(SpectrumDocument& doc, std::istream& in, double* h, int n) {
    for (int i = 0; i < n; ++i) {
        // Cleared before each number so that only this read decides. After a failure h[i] and the
        // entries behind it hold nothing usable, so callers check the returned count before
        // looking at h.
        doc.ReadStatus = ReadOk;
        h[i] = doc.ReadReal(in);
        if (doc.ReadStatus != ReadOk) return i;
    }
    return n;
}
}  // namespace

// ---- Isotop

IsotopReader::IsotopReader() { TypeName = "Spectrum1Dim Isotop"; }

bool IsotopReader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum1Dim::CanRead(path, view)) return false;
    std::ifstream in(path, std::ios::binary);
    SpectrumDocument doc;
    double h[10];
    if (ReadHeader(doc, in, h, 10) != 10 || h[1] == 0.0) return false;
    // The file order is start, step, end, while CountCheck wants start, end, step.
    const double f = CountCheck(h[0], h[2], h[1]);
    if (f < 0) return false;
    PointCount = TruncInt(h[5]);
    if (!PlausibleValueCount(PointCount, FileSize(path))) return false;
    // Intervals plus one gives the points: start 0, step 0.5 and end 10 give f = 20, so 21
    // computed. IsotopReader then accepts an announced 20, 21 or 22, Isotop2Reader only 21.
    return CountMatches(TruncInt(f + 1), PointCount);
}

bool IsotopReader::ReadData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    SpectrumDocument doc;
    Region& r = Regions[CurrentRegion];
    doc.ReadStatus = ReadOk;
    r.Start = ToFloat(doc.ReadReal(in));
    if (doc.ReadStatus == ReadOk) r.Step = ToFloat(doc.ReadReal(in));
    if (doc.ReadStatus == ReadOk) doc.ReadReal(in);
    if (doc.ReadStatus == ReadOk) r.DwellTime = ToFloat((doc.ReadReal(in) + 1.0) * 100.0);
    if (doc.ReadStatus == ReadOk) r.CycleCount = TruncInt(doc.ReadReal(in));
    if (doc.ReadStatus == ReadOk) r.PointCount = TruncInt(doc.ReadReal(in));
    if (doc.ReadStatus == ReadOk) EnergyAxis.Offset = doc.ReadReal(in);
    if (doc.ReadStatus == ReadOk) EnergyAxis.Factor = doc.ReadReal(in);
    if (doc.ReadStatus == ReadOk) doc.ReadReal(in);
    if (doc.ReadStatus == ReadOk) doc.ReadReal(in);
    const bool ok = doc.ReadStatus == ReadOk && ReadCounts(*this, doc, in);
    // Must follow ReadCounts, which fills the table from Start and Step alone; a channel at 1.0
    // with factor 2 and offset 5 ends at 7.
    for (auto& e : EnergyTable) e = ToFloat(e * EnergyAxis.Factor + EnergyAxis.Offset);
    return ok;
}

// ---- DAC step

bool DacStepReader::ProbeHeader(const std::string& path, double h[10]) {
    if (!Spectrum1Dim::CanRead(path, ViewKind::OneDim)) return false;
    std::ifstream in(path, std::ios::binary);
    SpectrumDocument doc;
    if (ReadHeader(doc, in, h, 10) != 10 || h[4] == 0.0) return false;
    if (CountCheck(h[3], h[5], h[4]) < 0) return false;
    // Written as a negated condition so that a NaN in either field is refused too. Zero or
    // negative point counts pass here and are stopped by PlausibleValueCount in the callers.
    if (!(h[9] < 32000 && h[8] < 32000)) return false;
    PointCount = TruncInt(h[9]);
    return true;
}

bool DacStepReader::ReadData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    SpectrumDocument doc;
    Region& r = Regions[CurrentRegion];
    doc.ReadStatus = ReadOk;
    const int number = doc.ReadInteger(in);
    if (doc.ReadStatus != ReadOk) return false;
    SpectrumNumber = number;
    SpectrumId = std::to_string(number);
    const int spectrometer = doc.ReadInteger(in);
    if (doc.ReadStatus != ReadOk) return false;
    SpectrometerId = spectrometer;
    doc.ReadReal(in);
    if (doc.ReadStatus == ReadOk) r.Start = ToFloat(doc.ReadReal(in));
    if (doc.ReadStatus == ReadOk) r.Step = ToFloat(doc.ReadReal(in));
    if (doc.ReadStatus == ReadOk) doc.ReadReal(in);
    if (doc.ReadStatus == ReadOk) r.DwellTime = ToFloat(doc.ReadReal(in) * 0.1);
    if (doc.ReadStatus == ReadOk) r.CycleCount = doc.ReadInteger(in);
    if (doc.ReadStatus == ReadOk) doc.ReadInteger(in);  // datasets - 1, already known
    if (doc.ReadStatus == ReadOk) r.PointCount = doc.ReadInteger(in);
    if (doc.ReadStatus != ReadOk) return false;
    ReadCounts(*this, doc, in);
    EnergyAxis.Unit = "DAC step";
    // Comes after ReadCounts, which fills the energies in DAC steps.
    ApplyCalibrationFile();
    return true;
}

Trv11Reader::Trv11Reader() { TypeName = "Spectrum1Dim TRV-11"; }

bool Trv11Reader::CanRead(const std::string& path, ViewKind view) {
    double h[10];
    if (view != ViewKind::OneDim || !ProbeHeader(path, h)) return false;
    const double f = CountCheck(h[3], h[5], h[4]);
    // One-sided: with f = 100, an announced 101 or more points passes and 100 does not. The
    // datasets - 1 field must be about zero.
    return f + 1 - PointCount < 0.5 && std::fabs(h[8]) < 0.1 && PlausibleValueCount(PointCount, FileSize(path));
}

Trv13Reader::Trv13Reader() { TypeName = "Spectrum1Dim TRV-13"; }

bool Trv13Reader::CanRead(const std::string& path, ViewKind view) {
    double h[10];
    if (view != ViewKind::OneDim || !ProbeHeader(path, h)) return false;
    const double f = CountCheck(h[3], h[5], h[4]);
    if (!(std::fabs(f + 1 - PointCount) < 0.5 && h[8] > 0)) return false;
    DatasetCount = TruncInt(h[8]) + 1;
    return PlausibleValueCount(static_cast<int64_t>(PointCount) * DatasetCount, FileSize(path));
}

// ---- Leybold

LeyboldReader::LeyboldReader() { TypeName = "Spectrum1Dim Leybold"; }

bool LeyboldReader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum1Dim::CanRead(path, view)) return false;
    std::ifstream in(path, std::ios::binary);
    SpectrumDocument doc;
    doc.NextToken(in);
    doc.ResetLine();
    double h[10];
    const int good = ReadHeader(doc, in, h, 10);
    // The run of numbers must break off after six to eight of them. The lower bound also
    // guarantees that h[0] to h[5] were really read.
    if (good < 6 || good > 8 || h[2] == 0.0) return false;
    // Start and end are handed over in reverse, so a rising scan with a positive step gives a
    // negative quotient: 0 to 10 by 3 gives -3.33, f = 4 and 5 computed points, and an announced 4
    // to 6 is accepted.
    const double f = CountCheck(h[1], h[0], h[2]);
    if (f < 0) return false;
    PointCount = TruncInt(h[5]);
    return std::abs(TruncInt(f + 1) - PointCount) <= 1 && PlausibleValueCount(PointCount, FileSize(path));
}

bool LeyboldReader::ReadData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    SpectrumDocument doc;
    doc.NextToken(in);
    doc.ResetLine();
    Region& r = Regions[CurrentRegion];
    doc.ReadStatus = ReadOk;
    r.Start = ToFloat(doc.ReadReal(in));
    if (doc.ReadStatus == ReadOk) doc.ReadReal(in);
    if (doc.ReadStatus == ReadOk) r.Step = ToFloat(doc.ReadReal(in));
    if (doc.ReadStatus == ReadOk) r.CycleCount = TruncInt(doc.ReadReal(in));
    if (doc.ReadStatus == ReadOk) r.DwellTime = ToFloat(doc.ReadReal(in));
    if (doc.ReadStatus == ReadOk) r.PointCount = TruncInt(doc.ReadReal(in));
    if (doc.ReadStatus != ReadOk) return false;
    // Up to two more numbers, then the word that precedes the counts.
    bool wordRead = false;
    for (int i = 0; i < 2 && !wordRead; ++i) {
        doc.ReadReal(in);
        wordRead = doc.ReadStatus != ReadOk;
    }
    // With six or seven header numbers the failed read above has already used up the word; with
    // eight it is still ahead and must be skipped before the counts.
    if (!wordRead) doc.NextToken(in);
    doc.ReadStatus = ReadOk;
    // Counts of every channel; energies i * Step + Start for all of them.
    for (int d = 0; d < DatasetCount; ++d) {
        SelectDataset(d);
        for (int j = 0; j < PointCount; ++j) StoreCount(j, doc.ReadReal(in));
    }
    for (int j = 0; j < PointCount; ++j) EnergyTable[j] = ToFloat(static_cast<double>(j) * r.Step + r.Start);
    return true;
}

}  // namespace kiv
