#pragma once
// Two-dimensional binary matrices: matrix size, value size and number of
// energy points (unsigned 16-bit each), then one square matrix of unsigned
// 16-bit values per energy point. Only the first matrix is read; energy
// point i gets the energy i.
#include "spectrum/Spectrum2Dim.h"

namespace kiv {

class MatrixReader : public Spectrum2Dim {
public:
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;
};

}  // namespace kiv
