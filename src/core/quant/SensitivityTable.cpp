/*
 * Supplies sensitivity factors from the built-in text or from a user's file. Both parsers store
 * their entries under the canonical level text, and Find looks levels up by that same text, so
 * different spellings of a level meet in one entry. The built-in parser passes over lines it
 * cannot use, whereas the user parser reports each bad line and carries on, so that one pass lists
 * the problems of the whole file.
 */
#include "quant/SensitivityTable.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace kiv {

namespace {

// Splits a line into words at blanks and tabs.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

std::optional<double> Number(const std::string& word) {
    try {
        std::size_t used = 0;
        const double v = std::stod(word, &used);
        // The whole word must be a number: stod reads "3/2" as 3 and "1s" as 1, but leaves
        // characters over, so both count as level text. Infinity and NaN are refused too.
        if (used != word.size() || !std::isfinite(v)) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

std::string Join(const std::vector<std::string>& words, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += (i ? " " : "") + words[i];
    return text;
}

// The built-in file: "level<TAB>Mg<TAB>Al", '-' where the source cannot
// excite the level.
SensitivityTable ParseBuiltIn(XRaySource source) {
    SensitivityTable table;
    table.Name = std::string("Scofield (") + SourceName(source) + ")";
    std::istringstream in(kScofieldTableText);
    std::string line;
    const std::size_t column = source == XRaySource::MgKAlpha ? 1 : 2;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t')) fields.push_back(cell);
        if (fields.size() != 3) continue;
        const std::optional<CoreLevel> level = ParseCoreLevel(fields[0]);
        const std::optional<double> rsf = Number(fields[column]);
        // A '-' cell is no number, so the level gets no entry and Find later returns nothing for
        // it, which excludes the peak as having no RSF.
        if (level && rsf) table.Levels[level->Text()] = Sensitivity{*rsf, std::nullopt};
    }
    return table;
}

}  // namespace

std::optional<XRaySource> SourceOfExcitation(double energy) {
    // The windows are 1233.6 to 1273.6 and 1466.6 to 1506.6 eV, ends included. They do not
    // overlap, and a negative energy standing for "unknown" falls in neither.
    if (std::fabs(energy - kMgKAlphaEnergy) <= 20.0) return XRaySource::MgKAlpha;
    if (std::fabs(energy - kAlKAlphaEnergy) <= 20.0) return XRaySource::AlKAlpha;
    return std::nullopt;
}

const char* SourceName(XRaySource source) {
    return source == XRaySource::MgKAlpha ? "Mg K-alpha" : "Al K-alpha";
}

std::optional<Sensitivity> SensitivityTable::Find(const CoreLevel& level) const {
    // The match is exact: "Fe 2p" is not put together from entries for "Fe 2p3/2" and "Fe 2p1/2".
    auto it = Levels.find(level.Text());
    if (it == Levels.end()) return std::nullopt;
    Sensitivity s = it->second;
    // Filled into the copy only, so the table keeps showing which levels came with a beta; a beta
    // given for an s level takes precedence.
    if (!s.Beta && level.L == 's') s.Beta = 2.0;
    return s;
}

const SensitivityTable& ScofieldTable(XRaySource source) {
    // Both tables are parsed once, on the first call, and live until the program ends, so callers
    // may keep the returned reference.
    static const SensitivityTable mg = ParseBuiltIn(XRaySource::MgKAlpha);
    static const SensitivityTable al = ParseBuiltIn(XRaySource::AlKAlpha);
    return source == XRaySource::MgKAlpha ? mg : al;
}

SensitivityTable ParseSensitivityTable(const std::string& text, const std::string& name,
                                       std::vector<std::string>& errors) {
    SensitivityTable table;
    table.Name = name;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline leaves the '\r' of Windows line ends in place, and LoadSensitivityFile reads in
        // binary mode, so it is removed here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // The values are the trailing numbers: one (RSF) or two (RSF, beta).
        std::size_t values = 0;
        while (values < words.size() && values < 2 && Number(words[words.size() - 1 - values])) ++values;
        // A level like "Fe 2p 3/2" ends in no number, but "C 1s 1" must keep
        // its level: at least one word stays the level.
        if (values == words.size()) --values;
        if (values == 0) {
            errors.push_back(where + "no sensitivity factor after the level");
            continue;
        }
        // In "Fe 2p 3/2 10.8" one value is found and three words form the level. At most two
        // numbers are taken as values, so a third one stays with the level and makes
        // ParseCoreLevel refuse the line.
        const std::size_t levelWords = words.size() - values;
        const std::optional<CoreLevel> level = ParseCoreLevel(Join(words, levelWords));
        if (!level) {
            errors.push_back(where + "\"" + Join(words, levelWords) + "\" is no core level");
            continue;
        }
        Sensitivity s;
        s.Rsf = *Number(words[levelWords]);
        if (!(s.Rsf > 0)) {
            errors.push_back(where + "the sensitivity factor of " + level->Text() + " must be above 0");
            continue;
        }
        if (values == 2) {
            s.Beta = *Number(words[levelWords + 1]);
            if (*s.Beta < -1 || *s.Beta > 2) {
                errors.push_back(where + "the asymmetry parameter of " + level->Text() + " must lie in -1 .. 2");
                continue;
            }
        }
        // Compared in canonical form, so "fe2p" after "Fe 2p" is a duplicate; the first entry
        // stays.
        if (table.Levels.count(level->Text())) {
            errors.push_back(where + level->Text() + " is listed twice");
            continue;
        }
        table.Levels[level->Text()] = s;
    }
    // A file of comments alone is an error as well. Messages are appended to errors and never
    // cleared, so the caller should pass an empty list.
    if (errors.empty() && table.Levels.empty()) errors.push_back("no core level in the table");
    return table;
}

SensitivityTable LoadSensitivityFile(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back("cannot read " + path);
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSensitivityTable(text.str(), path, errors);
}

}  // namespace kiv
