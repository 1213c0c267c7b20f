#include "spectrum/readers/ColumnReader.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "spectrum/SpectrumDocument.h"
#include "spectrum/SpectrumMath.h"
#include "spectrum/readers/ReaderSupport.h"

namespace kiv {

namespace {
struct LineNumbers {
    int64_t Good = 0;   // reals read without error before the first bad token
    bool Bad = false;   // the line holds a token that is not a real
    bool Blank = true;  // no token at all
};
}  // namespace

bool ColumnReader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum1Dim::CanRead(path, view)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // One pass: what each line holds. A last line without a line feed is
    // read as well but not counted as a line.
    std::vector<LineNumbers> lines;
    bool lastTerminated = true;
    SpectrumDocument doc;
    std::string line;
    while (std::getline(in, line)) {
        lastTerminated = !in.eof();
        LineNumbers n;
        std::istringstream one(line);
        doc.ResetLine();
        for (;;) {
            doc.ReadStatus = ReadOk;
            doc.ReadReal(one);
            if (doc.ReadStatus == ReadNothingLeft) break;
            n.Blank = false;
            if (doc.ReadStatus != ReadOk) {
                n.Bad = true;
                break;
            }
            ++n.Good;
        }
        lines.push_back(n);
    }
    const int64_t total = static_cast<int64_t>(lines.size());
    const int64_t L = lastTerminated ? total : total - 1;  // lines ended by a line feed
    // Trailing empty lines are no data lines.
    int64_t dataEnd = L;
    while (dataEnd > 0 && lines[dataEnd - 1].Blank && lastTerminated) --dataEnd;
    int64_t leading = 0;
    while (leading < total && (lines[leading].Bad || lines[leading].Blank)) ++leading;
    for (int64_t H = 0; H <= std::max<int64_t>(9, leading) && H <= total; ++H) {
        if (H > 9 && H != leading) continue;
        int64_t T = 0;
        bool stoppedAtEnd = true;
        for (int64_t i = H; i < total; ++i) {
            T += lines[i].Good;
            if (lines[i].Bad) {
                stoppedAtEnd = false;
                break;
            }
        }
        const int64_t n = dataEnd - H;
        if (n <= 10 || !stoppedAtEnd) continue;
        const int64_t columns = T / n;
        if (columns >= 1 && columns * n == T && n <= MaxPoints) {
            HeaderLines = static_cast<int32_t>(H);
            PointCount = static_cast<int32_t>(n);
            Columns = static_cast<int32_t>(std::min<int64_t>(columns, 1 << 20));
            return true;
        }
    }
    return false;
}

bool ColumnReader::ReadData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    SpectrumDocument doc;
    for (int i = 0; i < HeaderLines; ++i) {
        const std::string text = doc.ReadLine(in);
        Comments.push_back(text);
        if (LowerText(text).find("binding") != std::string::npos) EnergiesAreBinding = true;
    }
    doc.ResetLine();
    EnergyAxis.Unit = "eV";
    CountAxis.Unit = "counts";
    for (int i = 0; i < PointCount; ++i) {
        if (Columns >= 2) {
            const double energy = doc.ReadReal(in);
            StoreCount(i, doc.ReadReal(in));
            EnergyTable[i] = ToFloat(energy);
        } else {
            StoreCount(i, doc.ReadReal(in));
        }
        if (Columns >= 3) SetUncertainty(i, ToFloat(doc.ReadReal(in)));
        if (Columns > 3) doc.ResetLine();
    }
    Region& r = Regions[0];
    r.Start = EnergyTable[0];
    r.Step = PointCount > 1 ? EnergyTable[1] - EnergyTable[0] : 0.0f;
    r.PointCount = PointCount;
    return true;
}

}  // namespace kiv
