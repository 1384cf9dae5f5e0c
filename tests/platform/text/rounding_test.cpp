// The arithmetic rounding shortcut must give what rounding the exact binary
// value gives (printf's "%.Nf"), and step aside near a half.
#include "platform/text/Rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

double roundedByPrintf(double value, int places) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
    return std::strtod(buffer, nullptr);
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
