// VAMAS reader: the input is a whole file.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kiv::fuzz::LoadAndUse(kiv::fuzz::WriteScratch("in.vms", data, size));
    return 0;
}
