// Reading a value as another kind: what does not fit is an error, never a
// number made up by an overflowing conversion.
#include "platform/db/DbError.h"
#include "platform/db/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using db::Value;

struct IntegerCase {
    const char* name;
    Value value;
    std::int64_t expected;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.name; }

class AsInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(AsInteger, ReadsWhatFits) { EXPECT_EQ(GetParam().value.asInteger(), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, AsInteger,
    ::testing::Values(IntegerCase{"Null", Value(), 0}, IntegerCase{"WholeText", Value::text("42"), 42},
                      IntegerCase{"BlankText", Value::text("  "), 0},
                      IntegerCase{"DoubleRounded", Value::number(2.5), 3},
                      IntegerCase{"NegativeDoubleRounded", Value::number(-2.5), -3},
                      IntegerCase{"SmallestInteger", Value::number(-9223372036854775808.0),
                                  std::numeric_limits<std::int64_t>::min()},
                      IntegerCase{"LargeWholeText", Value::text("1e18"), 1000000000000000000}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    Value value;
    const char* message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class AsIntegerRefuses : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(AsIntegerRefuses, WhatDoesNotFit) {
    try {
        const std::int64_t got = GetParam().value.asInteger();
        FAIL() << "read as " << got;
    } catch (const db::DbError& e) {
        EXPECT_EQ(std::string(e.what()), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AsIntegerRefuses,
    ::testing::Values(
        RefusedCase{"TextBeyondTheRange", Value::text("1e300"), "'1e300' não é um número inteiro válido"},
        RefusedCase{"TextJustBeyondTheRange", Value::text("9223372036854775808"),
                    "'9223372036854775808' não é um número inteiro válido"},
        RefusedCase{"TextWithDecimals", Value::text("1.5"), "'1.5' não é um número inteiro válido"},
        RefusedCase{"TextThatIsNoNumber", Value::text("abc"), "'abc' não é um número inteiro válido"},
        RefusedCase{"DoubleBeyondTheRange", Value::number(1e300), "'1e+300' não é um número inteiro válido"},
        RefusedCase{"DoubleJustBeyondTheRange", Value::number(9223372036854775808.0),
                    "'9223372036854775808' não é um número inteiro válido"},
        RefusedCase{"Infinity", Value::number(std::numeric_limits<double>::infinity()),
                    "'INF' não é um número inteiro válido"},
        RefusedCase{"NaN", Value::number(std::nan("")), "'NaN' não é um número inteiro válido"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValueDates, AnInfiniteDateIsAnErrorWhenShown) {
    EXPECT_THROW(Value::dateTime(std::numeric_limits<double>::infinity()).asText(), std::out_of_range);
    EXPECT_THROW(Value::dateTime(1e300).asText(), std::out_of_range);
    EXPECT_EQ(Value::dateTime(2.0).asText(), "01/01/1900");
}

}  // namespace
