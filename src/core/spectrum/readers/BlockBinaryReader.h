#pragma once
// Multichannel-analyser files of 512-byte blocks: a header block, then one
// 32-bit word per channel (24-bit count, high byte a region mark).
#include "spectrum/Spectrum1Dim.h"

namespace kiv {

class BlockBinaryReader : public Spectrum1Dim {
public:
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;
};

}  // namespace kiv
