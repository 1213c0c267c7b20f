/*
 * Recognises a binary matrix file by its exact size and loads its first matrix. CanRead takes the
 * dimensions from the six-byte header into the object; ReadData reads the header again, refuses a
 * file whose side or point count differs from them, and tracks the smallest and largest value
 * while filling.
 */
#include "spectrum/readers/MatrixReader.h"

#include <algorithm>
#include <fstream>

#include "spectrum/SpectrumDocument.h"
#include "spectrum/readers/ReaderSupport.h"

namespace kiv {

bool MatrixReader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum2Dim::CanRead(path, view)) return false;
    const int64_t size = FileSize(path);
    // Cheap test before the file is opened: one 64 x 64 matrix takes 8192 bytes, which is 32 *
    // 256, while a 10 x 10 one takes 200 and is refused.
    if (size < 6 || (size - 6) % 256 != 0) return false;
    std::ifstream in(path, std::ios::binary);
    SpectrumDocument doc;
    Rows = Columns = doc.ReadUInt16(in);
    ValueSize = doc.ReadUInt16(in);
    PointCount = doc.ReadUInt16(in);
    if (doc.BinaryFailed || Rows > MaxSide || Rows < 1 || PointCount < 1) return false;
    return ValueSize == 2 && size == static_cast<int64_t>(PointCount) * Rows * Columns * 2 + 6;
}

bool MatrixReader::ReadData(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    SpectrumDocument doc;
    const int rows = doc.ReadUInt16(in);
    ValueSize = doc.ReadUInt16(in);
    const int points = doc.ReadUInt16(in);
    if (doc.BinaryFailed || rows != Rows || points != PointCount) return false;
    bool any = false;
    MaxValue = -1;
    MinValue = 32767;
    for (int row = 0; row < Rows; ++row)
        for (int column = 0; column < Columns; ++column) {
            const int v = doc.ReadUInt16(in);
            SetMatrixValue(0, row, column, static_cast<float>(v));
            // The first value replaces the starting minimum unconditionally, because unsigned
            // 16-bit values can exceed 32767.
            if (!any || v < MinValue) MinValue = v;
            MaxValue = std::max(MaxValue, v);
            any = true;
        }
    for (int i = 0; i < PointCount; ++i) EnergyTable[i] = static_cast<float>(i);
    return !doc.BinaryFailed;
}

}  // namespace kiv
