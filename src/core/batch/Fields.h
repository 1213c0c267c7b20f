#pragma once
// How answers are written into batch lines and read back from them.
//
// Numbers are recorded with the fewest digits that read back to the same
// binary value, whatever precision the windows show, so a replay computes
// with exactly the numbers the user gave.
//
// A text field that is empty, holds a '|' or starts with a double quote is
// recorded in quotes, with every quote inside doubled: "a|b", "", """x".
// Any other field is written as it is, so lines of older files read as they
// always did.
#include <string>
#include <string_view>

namespace kiv {

// Shortest text that reads back to x (float: to the same float).
std::string RecordedNumber(double x);
std::string RecordedNumber(float x);

// The field as it goes into a line.
std::string EscapeField(const std::string& field);

// Reads a quoted field at the start of text. Answers false when the closing
// quote is missing or is followed by something else than '|' or the end.
// consumed counts the characters taken, the closing quote included.
bool UnescapeField(std::string_view text, std::string& field, std::size_t& consumed);

// A decimal real (leading blanks, sign, digits, point, exponent) filling the
// whole field; an empty field is 0. On failure, rest is the unread part
// (the whole field when nothing converts, empty for a number out of range).
bool ParseRealField(const std::string& field, double& value, std::string& rest);
// Decimal, or hexadecimal when the field holds 'x' or 'X'. A number outside
// the range of int fails with rest empty (value then the nearest int).
bool ParseIntField(const std::string& field, int& value, std::string& rest);

}  // namespace kiv
