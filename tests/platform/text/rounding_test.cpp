// Rounding on the decimal value a person reads, halves away from zero,
// whichever way the double lies; and the arithmetic shortcut, which must give
// what rounding the exact binary value gives (printf's "%.Nf") and step aside
// near a half.
#include "platform/text/Rounding.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <random>
#include <string>

namespace {

struct RoundCase {
    double value;
    int places;
    double expected;
};

TEST(RoundDecimal, HalvesOfTheDecimalValueGoAwayFromZero) {
    const RoundCase cases[] = {
        {2.675, 2, 2.68},          // the double lies below 2.675
        {1.005, 2, 1.01},          // and below 1.005
        {-2.675, 2, -2.68},
        {0.125, 2, 0.13},
        {2.5, 0, 3},
        {-2.5, 0, -3},
        {1.00005, 4, 1.0001},      // the scaled double sits a hair below the half
        {12.34565, 4, 12.3457},
        {9.99995, 4, 10},
        {0.00004, 4, 0},
        {-0.00004, 4, 0},
        {1.23, 4, 1.23},           // fewer places than asked: unchanged
        {1250, -2, 1300},
        {1234567890123.45, 1, 1234567890123.5},   // beyond the direct arithmetic
        {0.1 + 0.2, 1, 0.3},
        {33.333333333333336, 4, 33.3333},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::roundDecimal(c.value, c.places), c.expected) << c.value << " to " << c.places;
}

// The rounding done on the digits of the shortest text that reads back to
// the same double.
double roundOnText(double value, int places) {
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed).ptr;
    std::string text(buffer, end);
    const size_t point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 <= static_cast<size_t>(places))
        return value;
    std::string digits = text.substr(0, point) + text.substr(point + 1, static_cast<size_t>(places));
    const bool up = text[point + 1 + static_cast<size_t>(places)] >= '5';
    if (up) {
        int i = static_cast<int>(digits.size()) - 1;
        while (i >= 0 && digits[static_cast<size_t>(i)] == '9')
            digits[static_cast<size_t>(i--)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[static_cast<size_t>(i)];
    }
    const std::string rounded = digits + "e-" + std::to_string(places);
    const double magnitude = std::stod(rounded);
    return magnitude == 0 ? 0.0 : (value < 0 ? -magnitude : magnitude);
}

TEST(RoundDecimal, AgreesWithRoundingTheDigitsOnManyValues) {
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<long long> units(-100000000, 100000000);
    std::uniform_int_distribution<int> placesOf(0, 6);
    std::uniform_int_distribution<int> scaleOf(0, 8);
    for (int i = 0; i < 200000; ++i) {
        // Decimal values with a few more places than the rounding keeps, so
        // that exact halves and near halves come up often.
        const int places = placesOf(random);
        const double value = static_cast<double>(units(random)) / std::pow(10.0, scaleOf(random));
        ASSERT_EQ(text::roundDecimal(value, places), roundOnText(value, places)) << value << " to " << places;
        const double quotient = value / 7.0;   // values with all 17 digits
        ASSERT_EQ(text::roundDecimal(quotient, places), roundOnText(quotient, places)) << quotient << " to " << places;
    }
}

double roundedByPrintf(double value, int places) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
    return std::strtod(buffer, nullptr);
}

TEST(RoundDecimal, LeavesInfinitiesAndNaNAsTheyAre) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(text::roundDecimal(inf, 2), inf);
    EXPECT_EQ(text::truncateDecimal(-inf, 0), -inf);
    EXPECT_TRUE(std::isnan(text::roundDecimal(std::nan(""), 2)));
    EXPECT_EQ(text::roundDecimal(1e300, -400), 0.0);
    EXPECT_EQ(text::roundDecimal(1e-300, 400), 1e-300);
}

TEST(ShortestDecimal, RefusesWhatHasNoDigits) {
    EXPECT_THROW(text::shortestDecimal(std::numeric_limits<double>::infinity()), std::invalid_argument);
    EXPECT_THROW(text::shortestDecimal(std::nan("")), std::invalid_argument);
    const text::ShortestDecimal d = text::shortestDecimal(1.5e300);
    EXPECT_EQ(d.digits, "15");
    EXPECT_EQ(d.exponent, 301);
}

TEST(RoundClearOfHalf, AgreesWithRoundingTheExactValue) {
    std::mt19937_64 random(151226);
    std::uniform_real_distribution<double> magnitude(-1e6, 1e6);
    std::uniform_int_distribution<int> placesOf(0, 6);
    int answered = 0;
    for (int i = 0; i < 200000; ++i) {
        const int places = placesOf(random);
        const double value = magnitude(random) / std::pow(10.0, placesOf(random));
        const auto quick = text::roundClearOfHalf(value, places);
        if (!quick)
            continue;
        ++answered;
        ASSERT_EQ(*quick, roundedByPrintf(value, places)) << value << " to " << places;
    }
    EXPECT_GT(answered, 150000) << "the shortcut should answer for most values";
}

TEST(RoundClearOfHalf, StepsAsideWhereItCannotBeSure) {
    EXPECT_FALSE(text::roundClearOfHalf(2.675, 2)) << "a half of the decimal value";
    EXPECT_FALSE(text::roundClearOfHalf(1.00005, 4));
    EXPECT_FALSE(text::roundClearOfHalf(3e9, 0)) << "too large for the error bound";
    EXPECT_FALSE(text::roundClearOfHalf(1.5, 11)) << "too many places";
    EXPECT_FALSE(text::roundClearOfHalf(1.5, -1));
    EXPECT_FALSE(text::roundClearOfHalf(NAN, 2));
}

TEST(RoundClearOfHalf, KeepsTheSignAndGivesPlusZero) {
    EXPECT_EQ(*text::roundClearOfHalf(-12.34567, 4), -12.3457);
    const double zero = *text::roundClearOfHalf(-0.00001, 4);
    EXPECT_EQ(zero, 0.0);
    EXPECT_FALSE(std::signbit(zero));
}

}  // namespace
