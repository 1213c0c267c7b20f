/*
 * Recognises a binary file by its exact size and a check value in the header, then splits each
 * channel's word into a count and a mark. CanRead sets the channel count, and the read relies on
 * it and on tables allocated for it, so the order is CanRead, allocation, ReadData. The energies
 * are simply the channel numbers.
 */
#include "spectrum/readers/BlockBinaryReader.h"

#include <fstream>

#include "spectrum/SpectrumDocument.h"
#include "spectrum/readers/ReaderSupport.h"

namespace kiv {

namespace {
struct Header {
    unsigned char bytes[512] = {};
    // Put together byte by byte, low byte first, so the host's byte order does not matter: 0x34
    // 0x12 gives 0x1234.
    uint16_t U16(int offset) const { return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8)); }
    uint32_t U32(int offset) const {
        return static_cast<uint32_t>(bytes[offset]) | (static_cast<uint32_t>(bytes[offset + 1]) << 8) |
               (static_cast<uint32_t>(bytes[offset + 2]) << 16) | (static_cast<uint32_t>(bytes[offset + 3]) << 24);
    }
};

bool ReadHeaderBlock(const std::string& path, Header& h, int64_t& size) {
    size = FileSize(path);
    if (size < 512 || size % 512 != 0) return false;
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(h.bytes), 512));
}
}  // namespace

bool BlockBinaryReader::CanRead(const std::string& path, ViewKind view) {
    if (!Spectrum1Dim::CanRead(path, view)) return false;
    Header h;
    int64_t size = 0;
    if (!ReadHeaderBlock(path, h, size)) return false;
    const int mark = h.U16(510);
    // The word at 510 must repeat two header bytes as a decimal pair: 12 and 34 need 1234. Zero is
    // refused, or a header of zeros would pass.
    if (mark == 0 || mark != h.bytes[357] + 100 * h.bytes[356]) return false;
    PointCount = h.U16(266);
    // The size must fit exactly: 1024 channels need 512 + 4096 = 4608 bytes, which is nine blocks.
    return PointCount > 0 && size == 512 + 4 * static_cast<int64_t>(PointCount);
}

bool BlockBinaryReader::ReadData(const std::string& path) {
    Header h;
    int64_t size = 0;
    if (!ReadHeaderBlock(path, h, size)) return false;
    Region& r = Regions[0];
    r.Start = 0.0f;
    r.Step = 1.0f;
    r.DwellTime = h.U16(266);
    r.CycleCount = static_cast<int16_t>(h.U32(358));
    r.PointCount = PointCount;
    EnergyAxis.Offset = 0.0;
    EnergyAxis.Factor = 1.0;
    std::ifstream in(path, std::ios::binary);
    in.seekg(512);
    SpectrumDocument doc;
    int first = 0, last = 0;
    unsigned previous = 0;
    for (int d = 0; d < PointCount; ++d) {
        const uint32_t word = static_cast<uint32_t>(doc.ReadInt32(in));
        StoreCount(d, static_cast<double>(word & 0xFFFFFFu));
        EnergyTable[d] = static_cast<float>(d);
        const unsigned mark = word >> 24;
        // A change of the high byte is what counts, not its value. High bytes 0, 0, 5, 5, 0 give
        // first = 2 and last = 4; later changes move last on.
        if (mark != previous) {
            if (first == 0)
                first = d;
            else
                last = d;
        }
        previous = mark;
    }
    RootSettings& root = RootSettingsList[CurrentDataset];
    // Zero means that no such change was found, and the marker keeps the value it had.
    if (first != 0) root.FirstMarker = first;
    if (last != 0) root.LastMarker = last;
    // The local document serves for its read call and its failure flag, which is asked once after
    // the loop instead of at each word.
    return !doc.BinaryFailed;
}

}  // namespace kiv
