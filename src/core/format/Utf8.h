#pragma once
// Text the program writes is UTF-8. Instrument files and older batch files
// often hold Latin-1 (a degree sign, an umlaut in a sample name): such text
// is converted when it is read, so it never reaches a result file raw.
#include <string>
#include <string_view>

namespace kiv {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view text);
// Every byte as the Latin-1 character of that code.
std::string Latin1ToUtf8(std::string_view text);
// text when it is UTF-8 already, else read as Latin-1.
std::string AsUtf8(std::string_view text);

}  // namespace kiv
