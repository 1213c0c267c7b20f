#pragma once
// Relative sensitivity factors (RSF) by core level: the built-in table of
// Scofield's photoionisation cross-sections (ScofieldTable.dat, compiled
// into the program) for Mg and Al K-alpha, or a table of the user's own,
// a text file with one level and its RSF a line, for example from an
// instrument maker.
//
// A user's file: '#' starts a comment; blank lines are skipped; every other
// line is a level, a tab or blanks, the RSF (> 0) and optionally the
// angular asymmetry parameter beta (-1 .. 2). A level may also be written
// "Fe2p3/2"; in a line "Fe 2p3/2 10.8" the last one or two numbers are
// the values.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "quant/CoreLevel.h"

namespace kiv {

enum class XRaySource { MgKAlpha, AlKAlpha };

inline constexpr double kMgKAlphaEnergy = 1253.6;
inline constexpr double kAlKAlphaEnergy = 1486.6;

// The K-alpha line an excitation energy (eV) belongs to: within 20 eV of
// it. Nothing for any other energy.
std::optional<XRaySource> SourceOfExcitation(double energy);
const char* SourceName(XRaySource source);  // "Mg K-alpha", "Al K-alpha"

struct Sensitivity {
    double Rsf = 0.0;
    std::optional<double> Beta;  // angular asymmetry parameter, when known
};

class SensitivityTable {
public:
    // "Scofield (Al K-alpha)", or the file's name.
    std::string Name;
    // By canonical level text ("Fe 2p3/2").
    std::map<std::string, Sensitivity> Levels;

    // The level's factor; s levels without a beta of their own get 2, the
    // value the dipole approximation gives every s level.
    std::optional<Sensitivity> Find(const CoreLevel& level) const;
};

// The built-in table for one source.
const SensitivityTable& ScofieldTable(XRaySource source);

// A user's table from text. Bad lines are listed in errors ("line 4: ...")
// and the table is then not to be used.
SensitivityTable ParseSensitivityTable(const std::string& text, const std::string& name,
                                       std::vector<std::string>& errors);
// The same from a file; a file that cannot be read gives one error.
SensitivityTable LoadSensitivityFile(const std::string& path, std::vector<std::string>& errors);

// The text of the built-in data file (generated from ScofieldTable.dat).
extern const char* const kScofieldTableText;

}  // namespace kiv
