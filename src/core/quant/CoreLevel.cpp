/*
 * Reads and writes the names of core levels. Both public parsers go through Read, which takes a
 * symbol with ReadSymbol and then a shell with ReadShell, moving one position through the text;
 * they differ in whether case matters and in what may follow the level. Text writes the canonical
 * form, which the sensitivity tables use as their key, so a change to it changes every lookup.
 */
#include "quant/CoreLevel.h"

#include <array>
#include <cctype>

namespace kiv {

namespace {

// Ordered by atomic number without gaps: AtomicNumber returns the index plus 1, so "Fe" at index
// 25 gives 26.
constexpr std::array<const char*, 92> kSymbols = {
    "H",  "He", "Li", "Be", "B",  "C",  "N",  "O",  "F",  "Ne", "Na", "Mg", "Al", "Si", "P",  "S",
    "Cl", "Ar", "K",  "Ca", "Sc", "Ti", "V",  "Cr", "Mn", "Fe", "Co", "Ni", "Cu", "Zn", "Ga", "Ge",
    "As", "Se", "Br", "Kr", "Rb", "Sr", "Y",  "Zr", "Nb", "Mo", "Tc", "Ru", "Rh", "Pd", "Ag", "Cd",
    "In", "Sn", "Sb", "Te", "I",  "Xe", "Cs", "Ba", "La", "Ce", "Pr", "Nd", "Pm", "Sm", "Eu", "Gd",
    "Tb", "Dy", "Ho", "Er", "Tm", "Yb", "Lu", "Hf", "Ta", "W",  "Re", "Os", "Ir", "Pt", "Au", "Hg",
    "Tl", "Pb", "Bi", "Po", "At", "Rn", "Fr", "Ra", "Ac", "Th", "Pa", "U"};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because tolower is undefined for negative char values, which bytes beyond
    // ASCII can have.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void SkipBlanks(std::string_view text, std::size_t& at) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
}

int LValue(char l) {
    switch (l) {
        case 's': return 0;
        case 'p': return 1;
        case 'd': return 2;
        case 'f': return 3;
        default: return -1;
    }
}

// The shell "n l [j]" from `at`; at is left after it.
std::optional<CoreLevel> ReadShell(std::string_view text, std::size_t& at) {
    SkipBlanks(text, at);
    if (at >= text.size() || text[at] < '1' || text[at] > '7') return std::nullopt;
    CoreLevel level;
    level.N = text[at++] - '0';
    if (at >= text.size()) return std::nullopt;
    level.L = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at++])));
    const int l = LValue(level.L);
    // The quantum numbers must satisfy l < n, which refuses "1p" or "2d".
    if (l < 0 || l >= level.N) return std::nullopt;
    // A separate position looks ahead for j, so blanks and free text after the shell stay unread
    // when no j follows.
    std::size_t j = at;
    SkipBlanks(text, j);
    if (j + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[j])) && text[j + 1] == '/' &&
        text[j + 2] == '2') {
        const int twiceJ = text[j] - '0';
        // j = l - 1/2 or l + 1/2 (an s level has only 1/2, written or not).
        if (twiceJ != 2 * l - 1 && twiceJ != 2 * l + 1) return std::nullopt;
        // For "2p3/2" l is 1, so 1 and 3 are accepted and 5 is refused. "O 1s1/2" is stored with 0
        // and therefore equals "O 1s".
        level.TwiceJ = l == 0 ? 0 : twiceJ;
        at = j + 3;
    }
    return level;
}

// The element symbol that text starts with at `at` (one or two letters),
// exact case or any case; at is left after it.
std::optional<std::string> ReadSymbol(std::string_view text, std::size_t& at, bool exactCase) {
    SkipBlanks(text, at);
    // Two letters first: "Co" before "C".
    for (std::size_t length : {2u, 1u}) {
        // In "C 1s" the two-letter candidate is "C " and matches nothing, so the single letter is
        // tried next.
        if (at + length > text.size()) continue;
        const std::string_view candidate = text.substr(at, length);
        for (const char* s : kSymbols) {
            if (exactCase ? candidate == s : SameIgnoringCase(candidate, s)) {
                at += length;
                return std::string(s);
            }
        }
    }
    return std::nullopt;
}

// The caller's position moves only when symbol and shell were both read; on failure it is
// unchanged.
std::optional<CoreLevel> Read(std::string_view text, std::size_t& at, bool exactCase) {
    std::size_t after = at;
    std::optional<std::string> symbol = ReadSymbol(text, after, exactCase);
    if (!symbol) return std::nullopt;
    std::optional<CoreLevel> level = ReadShell(text, after);
    if (!level) return std::nullopt;
    level->Element = *symbol;
    at = after;
    return level;
}

}  // namespace

std::string CoreLevel::Shell() const {
    std::string s = std::to_string(N) + L;
    if (TwiceJ > 0) s += std::to_string(TwiceJ) + "/2";
    return s;
}

std::string CoreLevel::Text() const { return Element + " " + Shell(); }

int AtomicNumber(std::string_view symbol) {
    for (std::size_t z = 0; z < kSymbols.size(); ++z)
        if (symbol == kSymbols[z]) return static_cast<int>(z) + 1;
    return 0;
}

std::optional<CoreLevel> ParseCoreLevel(std::string_view text) {
    std::size_t at = 0;
    std::optional<CoreLevel> level = Read(text, at, false);
    if (!level) return std::nullopt;
    SkipBlanks(text, at);
    // Leftover text refuses the whole string. This also catches a malformed j, which ReadShell
    // leaves unread, as in "Fe 2p 3".
    if (at != text.size()) return std::nullopt;
    return level;
}

std::optional<CoreLevel> CoreLevelInLabel(std::string_view label) {
    std::size_t at = 0;
    std::optional<CoreLevel> level = Read(label, at, true);
    if (!level) return std::nullopt;
    // The level must end a word: "C 1s2" or "O 1sx" are not levels.
    if (at < label.size() && std::isalnum(static_cast<unsigned char>(label[at]))) return std::nullopt;
    return level;
}

}  // namespace kiv
