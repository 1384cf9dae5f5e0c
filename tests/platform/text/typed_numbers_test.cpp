// One number convention: the separators the module takes from the
// environment (Brazilian where it says nothing), and the reading of a number
// a person typed, which must never be misread.
#include "platform/text/FormatSettings.h"
#include "platform/text/Numbers.h"
#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using testsupport::LocaleGuard;

struct TypedCase {
    const char* name;
    const char* typed;
    std::optional<double> brazilian;   // ',' decimal, '.' thousands
    std::optional<double> dotDecimal;  // '.' decimal, ',' thousands
};

class TypedNumber : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedNumber, ReadsAsTheUserMeantOrNotAtAll) {
    const TypedCase& c = GetParam();
    {
        LocaleGuard guard(text::FormatSettings::brazilian());
        EXPECT_EQ(text::parseTypedNumber(c.typed), c.brazilian) << "Brazilian: " << c.typed;
    }
    {
        LocaleGuard guard(text::FormatSettings::dotDecimal());
        EXPECT_EQ(text::parseTypedNumber(c.typed), c.dotDecimal) << "dot decimal: " << c.typed;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TypedNumber,
    testing::Values(TypedCase{"Whole", "15", 15, 15},
                    TypedCase{"LocaleDecimal", "15,99", 15.99, 15.99},
                    TypedCase{"PointDecimal", "15.99", 15.99, 15.99},
                    TypedCase{"GroupedWithDecimals", "1.234,5", 1234.5, std::nullopt},
                    TypedCase{"GroupedWithDecimalsDot", "1,234.5", std::nullopt, 1234.5},
                    TypedCase{"GroupedWhole", "1.234", 1234, 1.234},
                    TypedCase{"TwoGroups", "12.345.678", 12345678, std::nullopt},
                    TypedCase{"LonePointOfOneDigit", "12.5", 12.5, 12.5},
                    TypedCase{"Negative", "-30,5", -30.5, -30.5},
                    TypedCase{"PlusSign", "+2", 2, 2},
                    TypedCase{"LeadingSeparator", ",5", 0.5, 0.5},
                    TypedCase{"TrailingSeparator", "12,", 12, 12},
                    TypedCase{"Blanks", "  7,25 ", 7.25, 7.25},
                    TypedCase{"TwoDecimalSeparators", "1,2,3", std::nullopt, std::nullopt},
                    TypedCase{"BadGrouping", "1.2.3", std::nullopt, std::nullopt},
                    TypedCase{"GroupingAfterTheDecimals", "1,234.567", std::nullopt, 1234.567},
                    TypedCase{"ShortGroupBeforeDecimals", "15.99,5", std::nullopt, std::nullopt},
                    TypedCase{"Letters", "12a", std::nullopt, std::nullopt},
                    TypedCase{"Exponent", "1e3", std::nullopt, std::nullopt},
                    TypedCase{"SignOnly", "-", std::nullopt, std::nullopt},
                    TypedCase{"Empty", "", std::nullopt, std::nullopt}),
    [](const testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

TEST(NumberFromEditText, ReadsWhatItCanAndNeverFails) {
    LocaleGuard guard(text::FormatSettings::brazilian());
    EXPECT_EQ(text::numberFromEditText("1.234,56"), 1234.56);
    EXPECT_EQ(text::numberFromEditText("12.5"), 12.5);   // never 125
    EXPECT_EQ(text::numberFromEditText("1,2,3"), 1.23);
    EXPECT_EQ(text::numberFromEditText("5-"), 5);
    EXPECT_EQ(text::numberFromEditText("-0,5"), -0.5);
    EXPECT_EQ(text::numberFromEditText("abc"), 0);
    EXPECT_EQ(text::numberFromEditText(""), 0);
    EXPECT_EQ(text::numberFromEditText("-"), 0);
}

TEST(FormatFixedInvariant, KeepsThePointWhateverTheLocale) {
    LocaleGuard guard(text::FormatSettings::brazilian());
    EXPECT_EQ(text::formatFixedInvariant(1234.5, 2), "1234.50");
    EXPECT_EQ(text::formatFixed(1234.5, 2, true), "1.234,50");
}

// Sets one environment variable for the scope of a test.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

struct EnvironmentCase {
    const char* name;
    const char* lang;
};

class SystemSettings : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(SystemSettings, AreBrazilianWhereTheEnvironmentSaysNothing) {
    EnvGuard all("LC_ALL", nullptr), numeric("LC_NUMERIC", nullptr), lang("LANG", GetParam().lang);
    const text::FormatSettings s = text::FormatSettings::fromSystemLocale();
    EXPECT_EQ(s.decimalSeparator, ',');
    EXPECT_EQ(s.thousandSeparator, '.');
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemSettings,
                         testing::Values(EnvironmentCase{"Unset", nullptr}, EnvironmentCase{"C", "C"},
                                         EnvironmentCase{"Posix", "POSIX"}, EnvironmentCase{"CUtf8", "C.UTF-8"},
                                         EnvironmentCase{"NotInstalled", "xx_YY.UTF-8"}),
                         [](const testing::TestParamInfo<EnvironmentCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(FormatSettingsListener, HearsEveryChange) {
    int heard = 0;
    char decimal = 0;
    text::setFormatSettingsListener([&](const text::FormatSettings& s) {
        ++heard;
        decimal = s.decimalSeparator;
    });
    {
        LocaleGuard guard(text::FormatSettings::dotDecimal());
        EXPECT_EQ(decimal, '.');
    }
    text::setFormatSettingsListener({});
    EXPECT_EQ(heard, 2);   // set and restored
    text::setFormatSettings(text::formatSettings());
    EXPECT_EQ(heard, 2);
}

}  // namespace
