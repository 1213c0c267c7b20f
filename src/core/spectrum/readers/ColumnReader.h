#pragma once
// Plain columns: some header lines, then lines of the same number of
// numbers (energy, count, uncertainty; more are ignored; one column is the
// count alone). A header line containing "binding" marks binding energies;
// so do descending energies.
//
// Header lines: up to nine, or as many as the file has lines before its
// first line that begins with a number. Empty lines at the end of the file
// are not data lines.
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

class ColumnReader : public Spectrum1Dim {
public:
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;

    int32_t HeaderLines = 0;
    int32_t Columns = 1;
};

}  // namespace kiv
