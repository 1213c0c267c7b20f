#pragma once
// The one number formatter: every number a person or a file sees goes
// through it, so reports, batch lines and result files agree digit for digit.
#include <string>

namespace kiv {

// precision: decimals wanted (negative = scientific notation);
// width: the number of characters the digits should roughly fill (never
// padded); integer: print without a decimal point.
std::string FormatNumber(double x, int precision, int width, bool integer);

// "0x" and lower-case hexadecimal digits, as batch lines write term bits.
std::string FormatHex(unsigned value);

// printf's "%f": six decimals, as reports and file comments show energies.
std::string FormatFixed6(double x);

}  // namespace kiv
