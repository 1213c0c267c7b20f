#include "spectrum/readers/TextTable.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>

namespace kiv {

std::vector<TextLine> SplitLines(std::string_view text) {
    std::vector<TextLine> lines;
    size_t start = 0;
    int64_t number = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        lines.push_back({text.substr(start, end - start), ++number});
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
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
    std::string copy;
    if (decimalComma && token.find(',') != std::string_view::npos) {
        copy.assign(token);
        for (char& c : copy)
            if (c == ',') c = '.';
        token = copy;
    }
    const char* b = token.data();
    const char* e = b + token.size();
    if (b != e && *b == '+') ++b;
    const char* digits = (b != e && *b == '-') ? b + 1 : b;
    if (digits == e || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.')) return false;
    auto [ptr, ec] = std::from_chars(b, e, v, std::chars_format::general);
    return ec == std::errc() && ptr == e && std::isfinite(v);
}

}  // namespace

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
    text.resize(static_cast<size_t>(in.gcount()));
    return true;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace kiv
