/*
 * Splits a text into numbered lines and the lines into numbers, as views into the caller's text,
 * which must stay alive while the lines are used. ParseNumbers cuts a line at its separators and
 * accepts it when every token is wholly a finite real. The decimal-comma flag changes both the
 * separators and the reading of a token, so it has to match the way the file is written.
 */
#include "spectrum/readers/TextTable.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kiv {

bool LineCursor::Next(TextLine& line) {
    if (position_ >= text_.size()) return false;
    const char* begin = text_.data() + position_;
    const size_t rest = text_.size() - position_;
    // A line ends at the first LF or CR; CR LF is one line end.
    const void* lf = std::memchr(begin, '\n', rest);
    size_t length = lf ? static_cast<size_t>(static_cast<const char*>(lf) - begin) : rest;
    // The search for CR covers just the part before the LF, so whichever comes first ends the
    // line.
    if (const void* cr = std::memchr(begin, '\r', length)) length = static_cast<size_t>(static_cast<const char*>(cr) - begin);
    line.Text = text_.substr(position_, length);
    line.Number = ++number_;
    size_t end = position_ + length;
    if (end < text_.size() && text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n') ++end;
    // For "a\r\nb" the length is 1, end moves from 1 to 2 and the next line starts at 3. After a
    // last line without an end the position lies one past the text, which the test at the top
    // allows for.
    position_ = end + 1;
    return true;
}

std::vector<TextLine> SplitLines(std::string_view text) {
    std::vector<TextLine> lines;
    LineCursor cursor(text);
    for (TextLine line; cursor.Next(line);) lines.push_back(line);
    return lines;
}

namespace {

bool IsSeparator(char c, bool decimalComma) {
    switch (c) {
    case ' ':
    case '\t':
    case '|':
    case '\0':
        return true;
    case ',': return !decimalComma;
    case ';': return decimalComma;
    default: return false;
    }
}

bool ParseReal(std::string_view token, bool decimalComma, double& v) {
    // Declared outside the branch because token may point into it until the parse is done.
    std::string copy;
    if (decimalComma && token.find(',') != std::string_view::npos) {
        copy.assign(token);
        for (char& c : copy)
            if (c == ',') c = '.';
        token = copy;
    }
    const char* b = token.data();
    const char* e = b + token.size();
    // from_chars takes no leading plus sign.
    if (b != e && *b == '+') ++b;
    const char* digits = (b != e && *b == '-') ? b + 1 : b;
    // from_chars would accept "nan" and "inf", so a digit or point is required after the sign.
    if (digits == e || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.')) return false;
    auto [ptr, ec] = std::from_chars(b, e, v, std::chars_format::general);
    // The end must be reached, so "12abc" is no number.
    return ec == std::errc() && ptr == e && std::isfinite(v);
}

}  // namespace

// Numbers before a bad token remain in out when Text is returned.
LineKind ParseNumbers(std::string_view line, bool decimalComma, std::vector<double>& out, std::string_view* bad) {
    size_t i = 0;
    bool any = false;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i], decimalComma)) ++i;
        if (i >= line.size()) break;
        const size_t start = i;
        while (i < line.size() && !IsSeparator(line[i], decimalComma)) ++i;
        const std::string_view token = line.substr(start, i - start);
        double v = 0.0;
        if (!ParseReal(token, decimalComma, v)) {
            if (bad) *bad = token;
            return LineKind::Text;
        }
        out.push_back(v);
        any = true;
    }
    return any ? LineKind::Numbers : LineKind::Blank;
}

bool UsesDecimalComma(std::string_view line) {
    if (line.find(',') == std::string_view::npos) return false;
    // "1,5 2,5" has another separator and passes; "1,2,3" has none, so its commas separate values.
    if (line.find_first_of(" \t;|") == std::string_view::npos) return false;
    std::vector<double> values;
    return ParseNumbers(line, true, values) == LineKind::Numbers;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0);
    text.resize(static_cast<size_t>(size));
    in.read(text.data(), size);
    // Keeps just the bytes that were really read.
    text.resize(static_cast<size_t>(in.gcount()));
    return true;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace kiv
