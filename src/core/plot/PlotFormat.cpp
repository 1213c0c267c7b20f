/*
 * Makes short number texts for the plot, choosing between fixed and exponent notation by the room
 * available, and strips blanks from texts.
 */
#include "plot/PlotFormat.h"

#include <cmath>
#include <cstdio>

namespace kiv {

// Stand-in until the shared formatter is available to this module; it follows
// the same rules so labels do not change when it is swapped in.
std::string PlotNumber(double x, int p, int w, bool integer) {
    if (!std::isfinite(x)) return std::isnan(x) ? "nan" : (x > 0 ? "inf" : "-inf");
    int e = 2;
    // Estimates the places needed before the decimals, with one for the point. For 1234.5 with
    // width 8 and precision 2, e is 5, which leaves 3 decimals; the precision cuts them to 2 and
    // gives "1234.50".
    if (x != 0) e = int(std::trunc(std::log10(std::fabs(x)) + 1.999));
    if (x < 0) e += 1;
    // Precision 0 or the integer flag keeps fixed notation even when the number is wider than w.
    const bool scientific = (p < 0 && !integer) || (e > w && p != 0 && !integer);
    char buf[64];
    if (!scientific) {
        int d = w - e;
        if (d < 0) d = 0;
        if (p >= 0 && d > p) d = p;
        if (d == 0 || integer) d = 0;
        if (d == 0)
            std::snprintf(buf, sizeof buf, "%.0f", x);
        else
            std::snprintf(buf, sizeof buf, "%.*f", d, x);
        return buf;
    }
    // The mantissa gets what the sign and exponent leave of the width: 1234567890 with width 8 and
    // precision 2 gets 3 decimals and ends as "1.235E9".
    int d = w - 5;
    if (x < 0) d -= 1;
    if (x != 0 && std::fabs(std::log10(std::fabs(x))) > 9) d -= 1;
    if (x != 0 && std::log10(std::fabs(x)) >= 0) d += 1;
    if (d < 0) d = 0;
    std::snprintf(buf, sizeof buf, "%.*E", d, x);
    std::string s = buf;
    auto epos = s.find('E');
    if (epos == std::string::npos) return s;
    std::string mant = s.substr(0, epos);
    std::string exp = s.substr(epos + 1);
    // Zeros are stripped only after a decimal point, so a lone "0" mantissa survives.
    if (mant.find('.') != std::string::npos) {
        while (!mant.empty() && mant.back() == '0') mant.pop_back();
        if (!mant.empty() && mant.back() == '.') mant.pop_back();
    }
    std::string sign;
    if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
        sign = exp.substr(0, 1);
        exp = exp.substr(1);
    }
    while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
    if (exp == "0") return mant;
    if (sign == "+") sign.clear();
    return mant + "E" + sign + exp;
}

std::string Trimmed(const std::string& text) {
    auto b = text.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    auto e = text.find_last_not_of(' ');
    return text.substr(b, e - b + 1);
}

}  // namespace kiv
