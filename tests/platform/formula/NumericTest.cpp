// The spreadsheet's numeric conventions: 15 significant digits, sums that
// are only noise, rounding on the decimal value shown.
#include "platform/formula/Numeric.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

using formula::numeric::Rounding;
namespace numeric = formula::numeric;

TEST(Numeric, FifteenDigitComparison) {
    EXPECT_EQ(numeric::compare15(0.1 + 0.2, 0.3), 0);
    EXPECT_EQ(numeric::compare15(1e20 + 3e4, 1e20), 0);
    EXPECT_EQ(numeric::compare15(1.00000000000001, 1), 1);   // 15th digit differs
    EXPECT_EQ(numeric::compare15(-1.00000000000001, -1), -1);
    EXPECT_EQ(numeric::compare15(9.999999999999999, 10), 0);  // rounds across the decade
    EXPECT_EQ(numeric::compare15(2, 3), -1);
    EXPECT_EQ(numeric::compare15(0, 1e-300), -1);
}

TEST(Numeric, SumThatIsOnlyNoiseIsZero) {
    EXPECT_EQ(numeric::add(0.1 + 0.2, -0.3), 0.0);
    EXPECT_EQ(numeric::add(3 * 1.1, -3.3), 0.0);
    EXPECT_EQ(numeric::add(1.00000000000001, -1), 1.00000000000001 - 1);   // visible: kept
    EXPECT_EQ(numeric::add(1e-20, 1e-20), 2e-20);                           // same signs: kept
    EXPECT_EQ(numeric::add(0.3, -0.1), 0.3 - 0.1);
}

struct Shown {
    double value;
    const char* text;
};

TEST(Numeric, NumbersBecomeTextAtFifteenDigits) {
    const Shown cases[] = {
        {0, "0"},          {1, "1"},          {-2.5, "-2.5"},       {1.0 / 3, "0.333333333333333"},
        {0.1 + 0.2, "0.3"}, {123456789012345, "123456789012345"},  {1e15, "1E+15"},
        {1.5e20, "1.5E+20"}, {1e-9, "0.000000001"}, {1.25e-10, "1.25E-10"}, {2.0 / 3 * 1000, "666.666666666667"},
        {100, "100"},      {-0.05, "-0.05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numeric::format15(c.value, '.'), c.text) << c.value;
    EXPECT_EQ(numeric::format15(-1234.5, ','), "-1234,5");
}

struct Rounded {
    double value;
    int digits;
    Rounding mode;
    double expected;
};

TEST(Numeric, RoundingOnTheDecimalValue) {
    const Rounded cases[] = {
        {1.005, 2, Rounding::HalfAwayFromZero, 1.01},
        {-1.005, 2, Rounding::HalfAwayFromZero, -1.01},
        {2.675, 2, Rounding::HalfAwayFromZero, 2.68},
        {0.285, 2, Rounding::HalfAwayFromZero, 0.29},
        {1.45, 1, Rounding::HalfAwayFromZero, 1.5},
        {1.44999, 1, Rounding::HalfAwayFromZero, 1.4},
        {1234.5, -2, Rounding::HalfAwayFromZero, 1200},
        {1250, -2, Rounding::HalfAwayFromZero, 1300},
        {0.1 + 0.2, 1, Rounding::AwayFromZero, 0.3},
        {4.35, 2, Rounding::TowardZero, 4.35},
        {-4.35, 2, Rounding::TowardZero, -4.35},
        {-2.5, 0, Rounding::Down, -3},
        {-2.5, 0, Rounding::Up, -2},
        {2.0000001, 0, Rounding::Up, 3},
        {(0.1 + 0.7) * 10, 0, Rounding::Down, 8},
        {5, 0, Rounding::AwayFromZero, 5},
        {123, -5, Rounding::HalfAwayFromZero, 0},
        {123, -5, Rounding::AwayFromZero, 100000},
        {1e-20, 2, Rounding::AwayFromZero, 0.01},
        {1e-20, 2, Rounding::HalfAwayFromZero, 0},
        {1.23456789012345e20, 2, Rounding::HalfAwayFromZero, 1.23456789012345e20},
        {0.123456789, 20, Rounding::HalfAwayFromZero, 0.123456789},
        {0.123456789, 400, Rounding::HalfAwayFromZero, 0.123456789},
        {7, -400, Rounding::HalfAwayFromZero, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(numeric::roundDecimal(c.value, c.digits, c.mode), c.expected)
            << c.value << " to " << c.digits << " digits, mode " << static_cast<int>(c.mode);
}

// Values typed with three decimals are exact decimals to the user; rounding
// them to two decimals must agree with integer arithmetic on thousandths,
// whether the value lies on a half (the exact path) or not (the fast path).
TEST(Numeric, RoundingTypedValuesAgreesWithIntegerArithmetic) {
    std::mt19937_64 rng(42);
    std::uniform_int_distribution<std::int64_t> thousandths(-5'000'000'000, 5'000'000'000);
    for (int i = 0; i < 200000; ++i) {
        const std::int64_t k = thousandths(rng);
        const double x = static_cast<double>(k) / 1000;
        const std::int64_t whole = k / 10, rest = k % 10;   // in hundredths, truncated toward zero
        const std::int64_t half = std::llabs(rest) >= 5 ? whole + (k < 0 ? -1 : 1) : whole;
        const std::int64_t away = rest != 0 ? whole + (k < 0 ? -1 : 1) : whole;
        const std::int64_t floor = rest < 0 ? whole - 1 : whole;
        ASSERT_EQ(numeric::roundDecimal(x, 2, Rounding::HalfAwayFromZero), static_cast<double>(half) / 100) << x;
        ASSERT_EQ(numeric::roundDecimal(x, 2, Rounding::AwayFromZero), static_cast<double>(away) / 100) << x;
        ASSERT_EQ(numeric::roundDecimal(x, 2, Rounding::TowardZero), static_cast<double>(whole) / 100) << x;
        ASSERT_EQ(numeric::roundDecimal(x, 2, Rounding::Down), static_cast<double>(floor) / 100) << x;
    }
}

TEST(Numeric, RoundTo15Digits) {
    EXPECT_EQ(numeric::roundTo15Digits(0.1 + 0.2), 0.3);
    EXPECT_EQ(numeric::roundTo15Digits(-(0.1 + 0.2)), -0.3);
    EXPECT_EQ(numeric::roundTo15Digits(0), 0);
    EXPECT_EQ(numeric::roundTo15Digits(1.0 / 3), 0.333333333333333);
}

}  // namespace
