#pragma once
// VAMAS (ISO 14976) transfer files. The whole file is parsed once by the
// probe; blocks that repeat one energy region become datasets, regions that
// continue one another become regions of one spectrum, and every other group
// becomes a further spectrum (TakeFurtherSpectra).
//
// Tolerated beyond the letter of the format: blank lines before the header
// and after the end line, a region table that grows with the blocks whatever
// the header's region count says, CRLF, trailing blanks, NUL bytes in text
// lines, "not specified" values such as 1e37.
// Blocks match a region when start, step and point count agree.
// Several corresponding variables: the first is the count of a REGULAR
// block. In an IRREGULAR block with two or more variables the first holds
// each point's abscissa and the second the count; with one variable the
// channel numbers are the abscissa.
#include <memory>
#include <string>
#include <vector>

#include "spectrum/Spectrum1Dim.h"

namespace kiv {

class VamasReader : public Spectrum1Dim {
public:
    VamasReader();
    ~VamasReader() override;
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;

    // Lookup codes (1-based; -1 when the text matches no entry).
    static int ExperimentModeCode(const std::string& text);
    static int ScanModeCode(const std::string& text);
    static int TechniqueCode(const std::string& text);

    struct Block;
    struct Record;
    struct Parsed;

    int BlockCount = 0;
    int ExperimentMode = -1;
    int ScanMode = -1;
    int ExperimentVariableCount = 0;
    int CorrespondingVariableCount = 0;
    int InclusionCount = 0;
    int FutureBlockEntries = 0;

private:
    std::unique_ptr<Parsed> parsed_;
};

}  // namespace kiv
