#pragma once
// Scienta V6.0: three binary files of one name in the sibling directories
// SPECIFIC, REGIONS and RESULTS; any of the three may be chosen.
#include <string>

#include "spectrum/Spectrum1Dim.h"

namespace kiv {

class ScientaReader : public Spectrum1Dim {
public:
    bool CanRead(const std::string& path, ViewKind view) override;
    bool ReadData(const std::string& path) override;

    struct Paths {
        std::string Specific, Regions, Results;
    };
    // The three members for a chosen path (sibling directories matched
    // without regard to case); empty texts when the chosen file is not in
    // such a set.
    static Paths SetMembers(const std::string& path);
};

}  // namespace kiv
