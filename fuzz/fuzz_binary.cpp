// Binary formats: block binary, two-dimensional matrix, and the Scienta set
// (the input split into its REGIONS and RESULTS members at the first byte's
// position).
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kiv::fuzz::LoadAndUse(kiv::fuzz::WriteScratch("in.bin", data, size));
    if (size < 1) return 0;
    const size_t cut = 1 + (static_cast<size_t>(data[0]) * 2 < size - 1 ? static_cast<size_t>(data[0]) * 2 : size - 1);
    kiv::fuzz::WriteScratch("set/SPECIFIC/x", data, 1);
    kiv::fuzz::WriteScratch("set/REGIONS/x", data + 1, cut - 1);
    kiv::fuzz::WriteScratch("set/RESULTS/x", data + cut, size - cut);
    kiv::fuzz::LoadAndUse((kiv::fuzz::ScratchDir() / "set/RESULTS/x").string());
    return 0;
}
