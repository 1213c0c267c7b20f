// Text formats (Isotop, TRV-11/13/21, Leybold, columns, SPECS xy, text
// exports, Scienta SES text) and the tokenizer.
#include <sstream>

#include "FuzzSupport.h"
#include "spectrum/SpectrumDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(text);
        kiv::SpectrumDocument doc;
        for (int i = 0; i < 64 && in.good(); ++i) {
            switch (i % 4) {
            case 0: doc.ReadReal(in); break;
            case 1: doc.ReadInteger(in); break;
            case 2: doc.ReadText(in, i % 7); break;
            default: doc.ResetLine(); break;
            }
        }
    }
    kiv::fuzz::LoadAndUse(kiv::fuzz::WriteScratch("in.dat", data, size));
    return 0;
}
