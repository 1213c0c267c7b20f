#pragma once
// TRV-21: a fixed-column first line (mode letters, check characters, two
// line descriptors, identifier and a real), header lines of numbers, comment
// lines, then per channel the counts of every dataset (with uncertainties in
// modes other than "R"), the energy and the extra columns.
#include <string>
#include <vector>

#include "spectrum/Spectrum1Dim.h"

namespace kiv {

class Trv21Reader : public Spectrum1Dim {
public:
    Trv21Reader();
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;

    struct LineDescriptor {
        std::string Symbol;
        int16_t Number1 = 0, Number2 = 0;
        std::vector<float> Values;
    };

    // Base datasets and the total with the extra ones.
    int BaseDatasets() const;
    int TotalDatasets() const;

    char ModeLetter = 0, SubModeLetter = 0;
    int16_t ColumnCount = 0;
    int16_t ExtraA = 0, ExtraB = 0, ExtraBErrors = 0, ExtraC = 0, ExtraCErrors = 0;
    LineDescriptor SourceLine, AnalysedLine;
    int32_t Kept[3] = {0, 0, 0};

private:
    // Reads the header; with full set also the region lines and comments.
    bool ReadHeader(std::istream& in, class SpectrumDocument& doc, bool full);
};

}  // namespace kiv
