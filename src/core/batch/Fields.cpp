#include "batch/Fields.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kiv {

namespace {

template <typename T>
std::string Shortest(T x) {
    std::array<char, 64> buffer;
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x);
    if (ec != std::errc()) return {};
    return std::string(buffer.data(), end);
}

// Scans a decimal real (sign, digits, point, exponent) from pos; answers the
// end of the number, or pos when there is none.
size_t ScanDecimal(const std::string& s, size_t pos) {
    size_t i = pos;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
    }
    if (digits == 0) return pos;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        size_t k = j;
        while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) ++k;
        if (k > j) i = k;
    }
    return i;
}

size_t SkipBlanks(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    return i;
}

}  // namespace

std::string RecordedNumber(double x) { return Shortest(x); }
std::string RecordedNumber(float x) { return Shortest(x); }

std::string EscapeField(const std::string& field) {
    if (!field.empty() && field.find('|') == std::string::npos && field.front() != '"') return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

bool UnescapeField(std::string_view text, std::string& field, std::size_t& consumed) {
    field.clear();
    if (text.empty() || text.front() != '"') return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != '"') {
            field += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] != '|') return false;
        consumed = i + 1;
        return true;
    }
    return false;
}

bool ParseRealField(const std::string& field, double& value, std::string& rest) {
    value = 0;
    rest.clear();
    if (field.empty()) return true;
    const size_t start = SkipBlanks(field);
    size_t end = ScanDecimal(field, start);
    if (end == start) {
        rest = field;
        return false;
    }
    // from_chars ignores the C locale but takes no '+'.
    const size_t from = field[start] == '+' ? start + 1 : start;
    auto result = std::from_chars(field.data() + from, field.data() + end, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0; overflow as an infinity, which the commands
        // refuse with their own message about what must be finite.
        const double magnitude = std::strtod(field.c_str() + from, nullptr);
        value = std::isinf(magnitude) ? magnitude : 0;
    }
    if (end < field.size()) {
        rest = field.substr(end);
        return false;
    }
    return true;
}

bool ParseIntField(const std::string& field, int& value, std::string& rest) {
    value = 0;
    rest.clear();
    if (field.empty()) return true;
    const bool hex = field.find_first_of("xX") != std::string::npos;
    errno = 0;
    char* endp = nullptr;
    const long long v = std::strtoll(field.c_str(), &endp, hex ? 16 : 10);
    const size_t end = static_cast<size_t>(endp - field.c_str());
    value = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    // strtoll stops at a NUL byte; anything after it is left over too.
    if (end < field.size()) {
        rest = field.substr(end);
        return false;
    }
    // A number wider than the field is refused, not cut to fit.
    return errno != ERANGE && v <= INT_MAX && v >= INT_MIN;
}

}  // namespace kiv
