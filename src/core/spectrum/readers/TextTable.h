#pragma once
// Text files of numbers in lines, read whole: the column format and the
// exports that put header lines between tables (SPECS xy, the text export of
// VAMAS files). Lines end in LF, CR LF or CR alone; the last one may lack
// its end. Numbers are separated by blanks, tabs, commas or bars, or, in
// files whose numbers are written with a decimal comma, by blanks, tabs,
// semicolons or bars.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

struct TextLine {
    std::string_view Text;  // without its line end
    int64_t Number = 0;     // from 1
};

// The lines of a text one after another, without a table of them all
// (a file of a million lines is read in one pass).
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}
    // The next line; false at the end of the text.
    bool Next(TextLine& line);

private:
    std::string_view text_;
    size_t position_ = 0;
    int64_t number_ = 0;
};

// The lines of a whole file's text.
std::vector<TextLine> SplitLines(std::string_view text);

enum class LineKind { Blank, Numbers, Text };

// Parses a line into numbers (appended to out). Numbers: a decimal real,
// "." and "-." allowed in front; words such as nan or inf, and values beyond
// the double range, are not numbers. On Text, *bad holds the first token
// that is not a number.
LineKind ParseNumbers(std::string_view line, bool decimalComma, std::vector<double>& out,
                      std::string_view* bad = nullptr);

// Whether the numbers of this line are written with a decimal comma: the
// line has commas, separates its values by something else, and reads whole
// that way.
bool UsesDecimalComma(std::string_view line);

// The whole file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text);

// Lower-case copy.
std::string Lower(std::string_view s);

}  // namespace kiv
