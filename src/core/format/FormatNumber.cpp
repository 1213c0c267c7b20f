/*
 * Turns numbers into text, choosing between fixed and scientific notation by estimating how many
 * characters the value needs. FormatNumber settles the notation and the number of decimals,
 * ToChars does the conversion, and CleanScientific then shortens the exponent form.
 */
#include "format/FormatNumber.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kiv {

namespace {

// Independent of the C locale: batch lines and result files always use '.'.
std::string ToChars(double x, std::chars_format format, int digits) {
    std::array<char, 1024> buffer;
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, format, digits);
    if (ec != std::errc()) return {};
    std::string s(buffer.data(), end);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

// Shortens "1.500E-05" to "1.5E-5", "1.000E+00" to "1", "1.2346E+07" to "1.2346E7".
std::string CleanScientific(std::string s) {
    size_t e = s.find('E');
    if (e == std::string::npos) return s;
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);
    // Zeros are stripped only when there is a decimal point; otherwise a mantissa of "0" would
    // become empty.
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
    }
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        sign = exponent.substr(0, 1);
        exponent.erase(0, 1);
    }
    size_t nz = exponent.find_first_not_of('0');
    exponent = nz == std::string::npos ? "0" : exponent.substr(nz);
    if (exponent == "0") return mantissa;
    if (sign == "+") sign.clear();
    return mantissa + "E" + sign + exponent;
}

}  // namespace

std::string FormatNumber(double x, int precision, int width, bool integer) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
    if (x == 0) x = 0.0;  // no "-0"

    const int p = precision;
    const int w = width;
    // Characters before the decimals, roughly.
    int e = 2;
    // Counts the integer digits plus the point: 1234.5 gives 5. With width 7 and precision 3 that
    // leaves two decimals, "1234.50".
    if (x != 0) e = static_cast<int>(std::trunc(std::log10(std::fabs(x)) + 1.999));
    if (x < 0) ++e;

    // Precision 0 stays in fixed notation however far the number exceeds the width.
    const bool scientific = !integer && (p < 0 || (e > w && p != 0));
    if (!scientific) {
        long long d = static_cast<long long>(w) - e;
        if (d < 0) d = 0;
        if (p >= 0 && d > p) d = p;
        if (d == 0 || integer) return ToChars(x, std::chars_format::fixed, 0);
        // A double has at most 309 integer digits, so 400 decimals still fit the buffer of
        // ToChars.
        if (d > 400) d = 400;
        return ToChars(x, std::chars_format::fixed, static_cast<int>(d));
    }

    // Five characters are set aside for the first digit, the point and the exponent. With width 8,
    // 1.5e-5 gets three decimals, "1.500E-05", which is shortened to "1.5E-5".
    long long d = static_cast<long long>(w) - 5;
    if (x < 0) --d;
    if (x != 0 && std::fabs(std::log10(std::fabs(x))) > 9) --d;
    if (x != 0 && std::log10(std::fabs(x)) >= 0) ++d;
    if (d < 0) d = 0;
    if (d > 400) d = 400;
    return CleanScientific(ToChars(x, std::chars_format::scientific, static_cast<int>(d)));
}

std::string FormatHex(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", value);
    return buffer;
}

std::string FormatFixed6(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", x);
    return buffer;
}

}  // namespace kiv
