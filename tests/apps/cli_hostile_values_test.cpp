// Hostile values sent through `precificacao sql`, on the stand-in and on a
// PostgreSQL server alike: each statement gets the host's server's answer, a
// value or its error, never a crash or a value made up by an overflow or an
// unchecked conversion.
#include "support/DemoDb.h"
#include "support/OnBackends.h"
#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HostileCase {
    const char* name;
    const char* sql;
    const char* answer;   // "ORA-nnnnn: ..." (the error line) or the rows printed
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileValues : public ::testing::TestWithParam<std::tuple<testsupport::Backend, HostileCase>> {};

TEST_P(HostileValues, GetTheServersAnswer) {
    const auto& [backend, c] = GetParam();
    const std::string settings = testsupport::sharedSmallDemo(backend).settingsFile;
    const auto run = testsupport::runCli("sql --settings " + testsupport::shellQuoted(settings) + " " +
                                             testsupport::shellQuoted(c.sql),
                                         true);
    const std::string answer = c.answer;
    if (answer.rfind("ORA-", 0) == 0) {
        EXPECT_EQ(run.status, 3) << c.sql << "\n" << run.out << run.err;
        EXPECT_EQ(run.err, answer + "\n") << c.sql;
    } else {
        EXPECT_EQ(run.status, 0) << c.sql << "\n" << run.err;
        EXPECT_EQ(run.out, answer) << c.sql;
    }
}

constexpr const char* kOverflow = "ORA-01426: numeric overflow";
constexpr const char* kBadModel = "ORA-01481: invalid number format model";
constexpr const char* kInvalidNumber = "ORA-01722: invalid number";
constexpr const char* kYearOutOfRange = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";

const HostileCase kCases[] = {
    // NUMBER holds magnitudes below 1e126: a literal beyond is refused where it stands.
    {"InfiniteLiteralInToChar", "SELECT TO_CHAR(1e999, '9') FROM DUAL", kOverflow},
    // A number model needs a digit to write the number with.
    {"ModelOfFillModeOnly", "SELECT TO_CHAR(0, 'FM') FROM DUAL", kBadModel},
    {"ModelOfAPointOnly", "SELECT TO_CHAR(0, '.') FROM DUAL", kBadModel},
    // 2,500 years back from 30/12/1899 is still a date of the server (602 BC);
    // the client shows the calendar year, 0 standing for 1 BC.
    {"AddMonthsFarBackStaysInRange", "SELECT ADD_MONTHS(0, -30000) FROM DUAL",
     "ADD_MONTHS(0,-30000)\n30/12/-601 00:00:00\n"},
    {"AddMonthsFarBackAsTheServerWritesIt", "SELECT TO_CHAR(ADD_MONTHS(0, -30000), 'DD/MM/SYYYY') D FROM DUAL",
     "D\n30/12/-0602\n"},
    {"AddMonthsBeyondTheCalendar", "SELECT ADD_MONTHS(0, 1e19) FROM DUAL",
     "ORA-01839: date not valid for month specified"},
    {"DayOfWeekOfAHugeNumber", "SELECT TO_CHAR(1e300, 'DY') FROM DUAL", kOverflow},
    {"WeekStartOfAHugeNumber", "SELECT TRUNC(1e300, 'D') FROM DUAL", kOverflow},
    {"DayOfYearOfAHugeNumber", "SELECT TO_CHAR(1e300, 'DDD') FROM DUAL", kOverflow},
    {"DateLiteralWithAnAbsurdYear", "SELECT DATE '-2147483648-01-01' FROM DUAL",
     "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
    // Blank text is no number.
    {"BlankTextAsADate", "SELECT TO_CHAR(' ', 'DD') FROM DUAL", kInvalidNumber},
    {"BlankSubstrLength", "SELECT SUBSTR('abcdef', 2, ' ') FROM DUAL", kInvalidNumber},
    {"BlankInstrPosition", "SELECT INSTR('abc', 'b', ' ') FROM DUAL", kInvalidNumber},
    {"HugeSubstrPosition", "SELECT SUBSTR('abc', 1e300) FROM DUAL", kOverflow},
    {"HugeInstrPosition", "SELECT INSTR('abc', 'b', 1e300) FROM DUAL", kOverflow},
    {"HugeNegativePadWidth", "SELECT LPAD('a', -1e300) FROM DUAL", kOverflow},
    // A text under a number column of UNION ALL: the server refuses the mix of types.
    {"TextUnderANumberColumnOfAUnion",
     "SELECT CANCELADO FROM KALDO_VEN.TABELA_PRECO UNION ALL SELECT '1e300' FROM DUAL",
     "ORA-01790: expression must have same datatype as corresponding expression"},
    // Text compared with a number is read as a number.
    {"NumberColumnComparedWithTextThatIsNoNumber",
     "SELECT COUNT(*) FROM KALDO_VEN.PRODUTO WHERE CODIGO_PRODUTO > 'abc'", kInvalidNumber},
    {"ComputedNumberComparedWithNumericText", "SELECT COUNT(*) N FROM DUAL WHERE 5 + 5 > '9'", "N\n1\n"},
    {"TextComparedWithTextStaysText", "SELECT COUNT(*) N FROM DUAL WHERE '10' < '9'", "N\n1\n"},
    // Results beyond NUMBER's range are refused, however they were reached.
    {"NumberTextBeyondTheRange", "SELECT TO_NUMBER('1e999') FROM DUAL", kOverflow},
    {"PowerBeyondTheRange", "SELECT POWER(10, 200) FROM DUAL", kOverflow},
    // Arguments outside a function's domain name themselves.
    {"RootOfANegativeNumber", "SELECT SQRT(-1) FROM DUAL", "ORA-01428: argument '-1' is out of range"},
    {"LogarithmOfZero", "SELECT LN(0) FROM DUAL", "ORA-01428: argument '0' is out of range"},
    {"FractionalPowerOfANegativeNumber", "SELECT POWER(-8, 0.5) FROM DUAL",
     "ORA-01428: argument '-8' is out of range"},
    {"ZerothOccurrence", "SELECT INSTR('abc', 'b', 1, 0) FROM DUAL", "ORA-01428: argument '0' is out of range"},
    // Widths, positions and places far beyond a text or a number stop at its
    // end: a text holds at most 4000 characters.
    {"HugePadWidth", "SELECT LENGTH(LPAD('a', 1e9)) N FROM DUAL", "N\n4000\n"},
    {"HugeSubstrLengthAndInstrPosition", "SELECT SUBSTR('abcdef', 2, 1e20) A, INSTR('abcabc', 'b', -1e20) B FROM DUAL",
     "A\tB\nbcdef\t0\n"},
    {"HugeRoundingPlaces", "SELECT ROUND(1.5, 1e10) A, TRUNC(1.5, -1e10) B FROM DUAL", "A\tB\n1.5\t0\n"},
    // Dates stay within the calendar, whatever the arithmetic.
    {"DateArithmeticFarBeyondTheCalendar", "SELECT SYSDATE + 1e10 FROM DUAL", kYearOutOfRange},
    {"TheDayAfterTheLastDate", "SELECT DATE '9999-12-31' + 1 FROM DUAL", kYearOutOfRange},
    {"TruncationToAnUnknownUnit", "SELECT TRUNC(SYSDATE, 'XX') FROM DUAL",
     "ORA-01898: too many precision specifiers"},
    {"TextThatIsNoDate", "SELECT TO_DATE('abc', 'DD/MM/YYYY') FROM DUAL",
     "ORA-01861: literal does not match format string"},
};

INSTANTIATE_CASES_ON_BACKENDS(HostileValues, ::testing::ValuesIn(kCases));

}  // namespace
