/*
 * Pins the exact text FormatNumber returns for a value, a precision, a width and an integer flag.
 * The table covers the choice between fixed and scientific notation and the rounding in each; the
 * second test covers NaN, infinity, negative zero and extreme widths. The width limits the digits
 * and is not a field to fill, and integers may exceed it.
 */
#include "format/FormatNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kiv {
namespace {

// The rows fill these fields by position. Precision -1 adds no trailing zeros: 1 gives "1", while
// 1.5 at precision 3 gives "1.500".
struct Case {
    double x;
    int precision, width;
    bool integer;
    const char* expected;
};

TEST(FormatNumber, Table) {
    const Case cases[] = {
        {3.14159, 2, 8, false, "3.14"},
        {123456.7, 2, 8, false, "123456.7"},
        {2.4, 3, 8, true, "2"},
        {-100, 2, 8, false, "-100.00"},
        {0.1, -1, 8, false, "1E-1"},
        {0, -1, 8, false, "0"},
        {12345678, 2, 8, false, "1.2346E7"},
        {0.000015, -1, 8, false, "1.5E-5"},
        // Fixed notation keeps trailing zeros; precision 0 drops the point.
        {1.5, 3, 8, false, "1.500"},
        {7.6, 0, 8, false, "8"},
        {0, 2, 8, false, "0.00"},
        // Width limits the decimals.
        {1234.5678, 6, 6, false, "1234.6"},
        {99999, 2, 5, false, "1E5"},
        // Too wide for fixed notation.
        {123456789, 1, 6, false, "1.23E8"},
        {-123456789, 1, 6, false, "-1.2E8"},
        // Exponents beyond 9 cost a digit; mantissa zeros are trimmed.
        {1e-12, -1, 8, false, "1E-12"},
        {2.5e15, -1, 8, false, "2.5E15"},
        {1, -1, 7, false, "1"},
        {1e-5, -1, 7, false, "1E-5"},
        // Integers never become scientific.
        {123456789, 2, 4, true, "123456789"},
        {-3.7, -1, 5, true, "-4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatNumber(c.x, c.precision, c.width, c.integer), c.expected)
            << c.x << " p=" << c.precision << " w=" << c.width << " int=" << c.integer;
}

TEST(FormatNumber, NeverPadsAndSurvivesOddInput) {
    EXPECT_EQ(FormatNumber(5, 2, 40, false), "5.00");
    EXPECT_EQ(FormatNumber(-0.0, 2, 8, false), "0.00");
    EXPECT_EQ(FormatNumber(std::numeric_limits<double>::quiet_NaN(), 2, 8, false), "nan");
    EXPECT_EQ(FormatNumber(-std::numeric_limits<double>::infinity(), -1, 8, false), "-inf");
    EXPECT_EQ(FormatNumber(1e308, 2, 8, false), "1E308");
    EXPECT_FALSE(FormatNumber(1e300, 2, 400, false).empty());
    // A negative width leaves no room for decimals, so 1.5 is rounded to "2" despite precision 3.
    EXPECT_EQ(FormatNumber(1.5, 3, -20, false), "2");
}

}  // namespace
}  // namespace kiv
