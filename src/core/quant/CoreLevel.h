#pragma once
// A core level as quantification names it: an element and a subshell, for
// example "O 1s", "Fe 2p3/2", "Au 4f7/2", or "Fe 2p" for both spin-orbit
// partners together. Texts are read leniently ("fe2p3/2", "Fe 2p 3/2") and
// written in the one canonical form that tables and result files use.
#include <optional>
#include <string>
#include <string_view>

namespace kiv {

struct CoreLevel {
    std::string Element;  // symbol, "Fe"
    int N = 0;            // principal quantum number
    char L = 's';         // 's', 'p', 'd' or 'f'
    int TwiceJ = 0;       // 2j, or 0 for the spin-orbit pair together (and s)

    // "Fe 2p3/2"
    std::string Text() const;
    // "2p3/2"
    std::string Shell() const;
    bool operator==(const CoreLevel&) const = default;
};

// The level a text names, or nothing when it names none: an element symbol
// (case ignored), optional blanks, then n, l and an optional j that belongs
// to l. Nothing may follow.
std::optional<CoreLevel> ParseCoreLevel(std::string_view text);

// The level a component label names, as its first word or words (the rest
// of the label is free text: "C 1s C-O", "O1s oxide"). The element symbol
// must be written as symbols are written ("Fe", not "FE"), so that labels
// like "PEAK 1s" are not taken for one.
std::optional<CoreLevel> CoreLevelInLabel(std::string_view label);

// Atomic number of an element symbol (exact case), 0 when unknown.
int AtomicNumber(std::string_view symbol);

}  // namespace kiv
