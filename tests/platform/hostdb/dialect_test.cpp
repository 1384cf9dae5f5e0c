// The host's dialect as the stand-in runs it: each row is an Oracle statement
// and the value its first row's first column must hold.
#include "TestServer.h"

#include "platform/db/DbError.h"
#include "platform/hostdb/Admin.h"
#include "platform/text/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace hosttest;

namespace {

struct DialectCase {
    const char* name;
    const char* sql;
    db::BindList binds;
    db::Value expected;
};

void PrintTo(const DialectCase& c, std::ostream* os) { *os << c.name; }

db::Value num(double v) { return db::Value::number(v); }
db::Value txt(const char* s) { return db::Value::text(s); }

// Lines, products and items that the cases read.
void loadRows(db::Connection& c) {
    exec(c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (1, 'L1', 'Bebidas')");
    exec(c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (2, 'L2', 'laticínios')");
    exec(c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (3, 'L3', NULL)");
    const char* product =
        "INSERT INTO KALDO_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_UNIDADE_MEDIDA, "
        "CODIGO_MATERIAL, SEQUENCIAL_LINHA) VALUES (:seq, :codigo, :descricao, 'UN', 1, :linha)";
    exec(c, product, {{"seq", num(10)}, {"codigo", num(100)}, {"descricao", txt("Suco")}, {"linha", num(1)}});
    exec(c, product, {{"seq", num(11)}, {"codigo", num(101)}, {"descricao", txt("Queijo")}, {"linha", num(2)}});
    exec(c, product, {{"seq", num(12)}, {"codigo", num(102)}, {"descricao", txt("Avulso")}, {"linha", num(99)}});
}

class Dialect : public ::testing::TestWithParam<DialectCase> {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<SharedServer>();
        loadRows(*shared->connection);
    }
    static void TearDownTestSuite() { shared.reset(); }
    static std::unique_ptr<SharedServer> shared;
};

std::unique_ptr<SharedServer> Dialect::shared;

TEST_P(Dialect, GivesTheServersValue) {
    const DialectCase& c = GetParam();
    db::Value got;
    try {
        got = firstValue(*shared->connection, c.sql, c.binds);
    } catch (const db::DbError& e) {
        FAIL() << c.sql << "\n  failed: " << e.what();
    }
    if (c.expected.kind() == db::ValueKind::Double && !got.isNull() && got.kind() != db::ValueKind::Text)
        EXPECT_DOUBLE_EQ(got.asDouble(), c.expected.asDouble()) << c.sql;
    else
        EXPECT_EQ(describe(got), describe(c.expected)) << c.sql;
}

const DialectCase kCases[] = {
    {"DualHasOneRow", "SELECT COUNT(*) FROM DUAL", {}, num(1)},
    {"DualDummyIsX", "SELECT DUMMY FROM SYS.DUAL", {}, txt("X")},
    {"UserIsTheLoggedOnUserInUpperCase", "SELECT USER FROM DUAL", {}, txt("ANA")},
    {"BindNamedOne", "SELECT :1 + 1 FROM DUAL", {{"1", num(41)}}, num(42)},
    {"RepeatedBindNamesWithoutRegardToCase", "SELECT :valor * 10 + :VALOR FROM DUAL", {{"Valor", num(2)}}, num(22)},
    {"EmptyStringBindsAsNull", "SELECT NVL(:s, 'nulo') FROM DUAL", {{"s", txt("")}}, txt("nulo")},
    {"EmptyLiteralIsNull", "SELECT CASE WHEN '' IS NULL THEN 'nulo' ELSE 'vazio' END FROM DUAL", {}, txt("nulo")},
    {"DecodeMatches", "SELECT DECODE(2, 1, 'um', 2, 'dois', 'outro') FROM DUAL", {}, txt("dois")},
    {"DecodeDefault", "SELECT DECODE(5, 1, 'um', 2, 'dois', 'outro') FROM DUAL", {}, txt("outro")},
    {"DecodeWithoutDefaultIsNull", "SELECT DECODE(5, 1, 'um') FROM DUAL", {}, db::Value()},
    {"DecodeFindsNullEqualToNull", "SELECT DECODE(NULL, NULL, 'nulo', 'outro') FROM DUAL", {}, txt("nulo")},
    {"Nvl", "SELECT NVL(NULL, 7) FROM DUAL", {}, num(7)},
    {"Nvl2", "SELECT NVL2(1, 'tem', 'falta') FROM DUAL", {}, txt("tem")},
    {"TruncNumberTowardZero", "SELECT TRUNC(-2.7) FROM DUAL", {}, num(-2)},
    {"TruncNumberToPlaces", "SELECT TRUNC(2.789, 2) FROM DUAL", {}, num(2.78)},
    {"TruncDateCutsTheTime", "SELECT TRUNC(:d) FROM DUAL", {{"d", db::Value::dateTime(45000.75)}}, num(45000)},
    {"TruncDateToMonth", "SELECT TRUNC(TO_DATE('17/03/2026', 'DD/MM/YYYY'), 'MM') - TO_DATE('01/03/2026', 'DD/MM/YYYY') FROM DUAL", {}, num(0)},
    {"RoundHalfAwayFromZero", "SELECT ROUND(2.5) FROM DUAL", {}, num(3)},
    {"RoundNegativeHalfAwayFromZero", "SELECT ROUND(-2.5) FROM DUAL", {}, num(-3)},
    {"RoundOnTheDecimalValue", "SELECT ROUND(2.675, 2) FROM DUAL", {}, num(2.68)},
    {"RoundOneThousandFiveThousandths", "SELECT ROUND(1.005, 2) FROM DUAL", {}, num(1.01)},
    {"RoundToFourPlaces", "SELECT ROUND(:p, 4) FROM DUAL", {{"p", num(12.34565)}}, num(12.3457)},
    {"RoundToTens", "SELECT ROUND(1250, -2) FROM DUAL", {}, num(1300)},
    {"ToCharNumberWithoutLeadingZero", "SELECT TO_CHAR(0.5) FROM DUAL", {}, txt(".5")},
    {"ToCharWholeNumber", "SELECT TO_CHAR(12) FROM DUAL", {}, txt("12")},
    {"ToCharNumberFormat", "SELECT TO_CHAR(1234.5, 'FM9G999D00') FROM DUAL", {}, txt("1,234.50")},
    {"ToCharZeroPaddedKeepsSignPlace", "SELECT TO_CHAR(5, '000') FROM DUAL", {}, txt(" 005")},
    {"ToCharNegativeWithGroups", "SELECT TO_CHAR(-1234.567, '9G999D99') FROM DUAL", {}, txt("-1,234.57")},
    {"ToCharZeroWithLeadingZero", "SELECT TO_CHAR(0, 'FM990D00') FROM DUAL", {}, txt("0.00")},
    {"ToCharFillModeDropsTrailingZerosOnNines", "SELECT TO_CHAR(1.5, 'FM999D999') FROM DUAL", {}, txt("1.5")},
    {"ToCharTooWideIsHashes", "SELECT TO_CHAR(12345, '999') FROM DUAL", {}, txt("####")},
    {"ToCharMonthNameAndTwelveHours", "SELECT TO_CHAR(TO_DATE('05/01/2026 15:04', 'DD/MM/YYYY HH24:MI'), 'FMDD Mon YYYY \"às\" FMHH:MI PM') FROM DUAL", {}, txt("5 Jan 2026 às 03:04 PM")},
    {"ToDateWithMonthName", "SELECT TO_CHAR(TO_DATE('07-FEB-26', 'DD-MON-RR'), 'YYYY-MM-DD') FROM DUAL", {}, txt("2026-02-07")},
    {"ToCharDate", "SELECT TO_CHAR(TO_DATE('25/12/2026 13:45:10', 'DD/MM/YYYY HH24:MI:SS'), 'YYYY-MM-DD HH24:MI:SS') FROM DUAL", {}, txt("2026-12-25 13:45:10")},
    {"ToCharOfTruncSysdate", "SELECT TO_CHAR(TRUNC(SYSDATE), 'HH24:MI') FROM DUAL", {}, txt("00:00")},
    {"ToCharOfADateColumnWithoutFormat", "SELECT TO_CHAR(TO_DATE('02/01/2026', 'DD/MM/YYYY')) FROM DUAL", {}, txt("02/01/2026")},
    {"ConcatenationSkipsNull", "SELECT 'a' || NULL || 'b' FROM DUAL", {}, txt("ab")},
    {"ConcatenationOfNullsIsNull", "SELECT NULL || NULL FROM DUAL", {}, db::Value()},
    {"ConcatenationOfANumber", "SELECT 'n' || 1.5 || :x FROM DUAL", {{"x", num(0.25)}}, txt("n1.5.25")},
    {"LikeIsCaseSensitive", "SELECT COUNT(*) FROM KALDO_VEN.LINHA WHERE DESCRICAO LIKE 'b%'", {}, num(0)},
    {"LikeMatchesTheCase", "SELECT COUNT(*) FROM KALDO_VEN.LINHA WHERE DESCRICAO LIKE 'B%'", {}, num(1)},
    {"UpperOfAccents", "SELECT UPPER(DESCRICAO) FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = 2", {}, txt("LATICÍNIOS")},
    {"Lower", "SELECT LOWER('ÁGUA Tônica') FROM DUAL", {}, txt("água tônica")},
    {"Trim", "SELECT TRIM('  a b  ') FROM DUAL", {}, txt("a b")},
    {"TrimToNothingIsNull", "SELECT TRIM('   ') FROM DUAL", {}, db::Value()},
    {"SubstrFromTheEnd", "SELECT SUBSTR('abcdef', -3, 2) FROM DUAL", {}, txt("de")},
    {"SubstrCountsCharacters", "SELECT SUBSTR('ação', 2, 2) FROM DUAL", {}, txt("çã")},
    {"DivisionIsDecimal", "SELECT 7 / 2 FROM DUAL", {}, num(3.5)},
    {"DivisionOfColumnsIsDecimal", "SELECT SEQUENCIAL_LINHA / 2 FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = 3", {}, num(1.5)},
    {"CaseEvaluatesOnlyItsBranch", "SELECT CASE WHEN 1 = 0 THEN 1 / 0 ELSE 5 END FROM DUAL", {}, num(5)},
    {"SimpleCase", "SELECT CASE 2 WHEN 1 THEN 'a' WHEN 2 THEN 'b' END FROM DUAL", {}, txt("b")},
    {"DateArithmeticInDays", "SELECT (TRUNC(SYSDATE) + 1.5) - TRUNC(SYSDATE) FROM DUAL", {}, num(1.5)},
    {"DateLiteral", "SELECT DATE '2026-01-02' - TO_DATE('01/01/2026', 'DD/MM/YYYY') FROM DUAL", {}, num(1)},
    {"AddMonthsKeepsTheMonthEnd", "SELECT TO_CHAR(ADD_MONTHS(TO_DATE('28/02/2026', 'DD/MM/YYYY'), 1), 'DD/MM/YYYY') FROM DUAL", {}, txt("31/03/2026")},
    {"LineAndBlockComments", "SELECT /*PRG#7679*/ 1 -- the end\n FROM DUAL /* trailing */", {}, num(1)},
    {"CommentMarksInsideStringsAreText", "SELECT '-- not a comment /* */' FROM DUAL", {}, txt("-- not a comment /* */")},
    {"QuotesInsideStrings", "SELECT 'it''s' FROM DUAL", {}, txt("it's")},
    {"RownumEqualsOneTakesTheFirstSortedRow",
     "SELECT CODIGO_LINHA FROM (SELECT CODIGO_LINHA FROM KALDO_VEN.LINHA ORDER BY CODIGO_LINHA DESC) WHERE ROWNUM = 1", {}, txt("L3")},
    {"CorrelatedFirstSortedRow",
     "SELECT MIN(P.DESCRICAO || ':' || NVL((SELECT X.CODIGO_LINHA FROM (SELECT L.SEQUENCIAL_LINHA, L.CODIGO_LINHA FROM KALDO_VEN.LINHA L "
     "ORDER BY L.CODIGO_LINHA DESC) X WHERE X.SEQUENCIAL_LINHA <= P.SEQUENCIAL_LINHA AND ROWNUM = 1), '-')) FROM KALDO_VEN.PRODUTO P "
     "WHERE P.SEQUENCIAL_PRODUTO = 11", {}, txt("Queijo:L2")},
    {"RownumAtMost", "SELECT COUNT(*) FROM (SELECT 1 FROM KALDO_VEN.LINHA WHERE ROWNUM <= 2)", {}, num(2)},
    {"RownumBelow", "SELECT COUNT(*) FROM (SELECT 1 FROM KALDO_VEN.LINHA WHERE ROWNUM < 2)", {}, num(1)},
    {"RownumReversedWithBind", "SELECT COUNT(*) FROM (SELECT 1 FROM KALDO_VEN.LINHA WHERE :n >= ROWNUM)", {{"n", num(2)}}, num(2)},
    {"RownumEqualsTwoIsNeverTrue", "SELECT COUNT(*) FROM (SELECT 1 FROM KALDO_VEN.LINHA WHERE ROWNUM = 2)", {}, num(0)},
    {"OrderByPutsNullsLast", "SELECT CODIGO_LINHA FROM (SELECT CODIGO_LINHA FROM KALDO_VEN.LINHA ORDER BY DESCRICAO) WHERE ROWNUM = 1", {}, txt("L1")},
    {"OrderByDescendingPutsNullsFirst", "SELECT CODIGO_LINHA FROM (SELECT CODIGO_LINHA FROM KALDO_VEN.LINHA ORDER BY DESCRICAO DESC) WHERE ROWNUM = 1", {}, txt("L3")},
    {"OuterJoinMarkKeepsUnmatchedRows",
     "SELECT COUNT(*) FROM KALDO_VEN.PRODUTO P, KALDO_VEN.LINHA L WHERE L.SEQUENCIAL_LINHA(+) = P.SEQUENCIAL_LINHA", {}, num(3)},
    {"OuterJoinMarkGivesNullColumns",
     "SELECT NVL(L.DESCRICAO, '-') FROM KALDO_VEN.PRODUTO P, KALDO_VEN.LINHA L "
     "WHERE P.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA(+) AND P.SEQUENCIAL_PRODUTO = 12", {}, txt("-")},
    {"OuterJoinConditionOnTheOptionalTable",
     "SELECT COUNT(L.SEQUENCIAL_LINHA) FROM KALDO_VEN.PRODUTO P, KALDO_VEN.LINHA L "
     "WHERE P.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA(+) AND L.CODIGO_LINHA(+) = 'L2'", {}, num(1)},
    {"PlainJoinWithoutMark",
     "SELECT COUNT(*) FROM KALDO_VEN.PRODUTO P, KALDO_VEN.LINHA L WHERE L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA", {}, num(2)},
    {"MinusIsExcept", "SELECT COUNT(*) FROM (SELECT 1 FROM DUAL UNION SELECT 2 FROM DUAL MINUS SELECT 2 FROM DUAL)", {}, num(1)},
    {"ScalarSubquery", "SELECT (SELECT DESCRICAO FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = 1) FROM DUAL", {}, txt("Bebidas")},
    {"ScalarSubqueryWithoutRowIsNull", "SELECT (SELECT DESCRICAO FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = 9) FROM DUAL", {}, db::Value()},
    {"InSubquery", "SELECT COUNT(*) FROM KALDO_VEN.PRODUTO WHERE SEQUENCIAL_LINHA IN (SELECT SEQUENCIAL_LINHA FROM KALDO_VEN.LINHA)", {}, num(2)},
    {"ExistsSubquery", "SELECT COUNT(*) FROM KALDO_VEN.LINHA L WHERE NOT EXISTS (SELECT 1 FROM KALDO_VEN.PRODUTO P WHERE P.SEQUENCIAL_LINHA = L.SEQUENCIAL_LINHA)", {}, num(1)},
    {"GreatestAndLeast", "SELECT GREATEST(1, 5, 3) - LEAST(4, 2) FROM DUAL", {}, num(3)},
    {"GreatestWithNullIsNull", "SELECT GREATEST(1, NULL) FROM DUAL", {}, db::Value()},
    {"ModLikeOracle", "SELECT MOD(-7, 3) * 10 + MOD(5, 0) FROM DUAL", {}, num(-5)},
    {"LpadAndInstr", "SELECT LPAD('7', 3, '0') || INSTR('banana', 'an', 1, 2) FROM DUAL", {}, txt("0074")},
    {"ReplaceRemoving", "SELECT REPLACE('a-b-c', '-') FROM DUAL", {}, txt("abc")},
    {"ExtractYear", "SELECT EXTRACT(YEAR FROM TO_DATE('05/06/2025', 'DD/MM/YYYY')) FROM DUAL", {}, num(2025)},
    {"ToNumber", "SELECT TO_NUMBER('12.5') * 2 FROM DUAL", {}, num(25)},
    {"WithClause", "WITH T AS (SELECT 3 N FROM DUAL) SELECT N * 2 FROM T", {}, num(6)},
    {"NotEqualForms", "SELECT COUNT(*) FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA != 1 AND SEQUENCIAL_LINHA ^= 2 AND SEQUENCIAL_LINHA <> 9", {}, num(1)},
    {"BetweenAndAnd", "SELECT COUNT(*) FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA BETWEEN 1 AND 2 AND ROWNUM <= 5", {}, num(2)},
    // Positions and widths far beyond the text: the answer for any position past its end.
    {"SubstrFarPastTheEnd", "SELECT SUBSTR('abc', 1e100) FROM DUAL", {}, db::Value()},
    {"SubstrFarBeforeTheStart", "SELECT SUBSTR('abc', -1e100) FROM DUAL", {}, db::Value()},
    {"SubstrHugeLength", "SELECT SUBSTR('abcdef', 2, 1e100) FROM DUAL", {}, txt("bcdef")},
    {"InstrFarPastTheEnd", "SELECT INSTR('abcb', 'b', 1e100) FROM DUAL", {}, num(0)},
    {"InstrFarBeforeTheStart", "SELECT INSTR('abcb', 'b', -1e100) FROM DUAL", {}, num(0)},
    {"InstrFromTheEnd", "SELECT INSTR('abcb', 'b', -1) FROM DUAL", {}, num(4)},
    {"LpadHugeNegativeWidthIsNull", "SELECT LPAD('a', -1e100) FROM DUAL", {}, db::Value()},
    {"LpadHugeWidthStopsAtTheLongestText", "SELECT LENGTH(LPAD('a', 1e100)) FROM DUAL", {}, num(4000)},
    // Number models.
    {"ZeroShowsOneZero", "SELECT TO_CHAR(0, '9') FROM DUAL", {}, txt(" 0")},
    {"ZeroWithDecimalsOnly", "SELECT TO_CHAR(0, '.99') FROM DUAL", {}, txt(" .00")},
    {"HalfWithoutIntegerDigit", "SELECT TO_CHAR(0.5, '9.9') FROM DUAL", {}, txt("  .5")},
    {"TooLargeForTheModel", "SELECT TO_CHAR(1234, 'FM99') FROM DUAL", {}, txt("###")},
    // Texts read as numbers.
    {"NumberTextWithBlanksAround", "SELECT TO_NUMBER(' 12 ') + 1 FROM DUAL", {}, num(13)},
    {"NumberTextEndingInAPoint", "SELECT TO_NUMBER('5.') FROM DUAL", {}, num(5)},
    {"NumberTextBelowTheSmallestIsZero", "SELECT TO_NUMBER('1e-400') FROM DUAL", {}, num(0)},
    {"NumberTextNearTheLargest", "SELECT TO_NUMBER('9.5e125') / 1e125 FROM DUAL", {}, num(9.5)},
    // Dates before Christ: the server's years have no year 0.
    {"DateLiteralBeforeChrist", "SELECT TO_CHAR(DATE '-0044-03-15', 'DD/MM/SYYYY') FROM DUAL", {}, txt("15/03/-0044")},
    {"YearOfADateBeforeChrist", "SELECT EXTRACT(YEAR FROM DATE '-0044-03-15') FROM DUAL", {}, num(-44)},
    {"DayBeforeTheFirstYear", "SELECT TO_CHAR(DATE '0001-01-01' - 1, 'DD/MM/SYYYY') FROM DUAL", {}, txt("31/12/-0001")},
    {"MonthBeforeTheFirstYear", "SELECT TO_CHAR(ADD_MONTHS(DATE '0001-01-31', -1), 'DD/MM/YYYY') FROM DUAL", {}, txt("31/12/0001")},
    {"LastDayOfTheCalendar", "SELECT TO_CHAR(ADD_MONTHS(DATE '9999-11-30', 1), 'DD/MM/YYYY') FROM DUAL", {}, txt("31/12/9999")},
    {"FirstDayOfTheCalendar", "SELECT TO_CHAR(DATE '-4712-01-01', 'DD/MM/SYYYY') FROM DUAL", {}, txt("01/01/-4712")},
    // Text compared with numbers is read as a number; with text it stays text.
    {"NumberColumnAgainstNumericText", "SELECT COUNT(*) FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA >= '2'", {}, num(2)},
    {"ComputedNumberAgainstNumericText", "SELECT COUNT(*) FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA * 10 > '9'", {}, num(3)},
    {"TextColumnAgainstText", "SELECT COUNT(*) FROM KALDO_VEN.LINHA WHERE CODIGO_LINHA > 'L1'", {}, num(2)},
    {"CaseConditionAgainstNumericText", "SELECT CASE WHEN 2 * 5 = '10' THEN 'sim' ELSE 'não' END FROM DUAL", {}, txt("sim")},
    {"ConcatenationAgainstText", "SELECT COUNT(*) FROM KALDO_VEN.LINHA WHERE CODIGO_LINHA || 'x' = 'L2x'", {}, num(1)},
    {"DateAgainstTextInTheDateFormat", "SELECT CASE WHEN SYSDATE > '01/01/2000' THEN 'depois' END FROM DUAL", {}, txt("depois")},
    {"NullTextComparesToNull", "SELECT COUNT(*) FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = ''", {}, num(0)},
};

INSTANTIATE_TEST_SUITE_P(Cases, Dialect, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class DialectOnServer : public ::testing::Test {
protected:
    TestServer server;
    std::unique_ptr<db::Connection> c = server.connect();
};

TEST_F(DialectOnServer, ColumnNamesAreTheServersUpperCaseNamesOrTheQuotedAliases) {
    db::Statement q(*c);
    q.setText("select dummy, dummy x, dummy \"Código\", 1 + 1, d.* from dual d");
    q.open();
    ASSERT_EQ(q.fieldCount(), 5);
    EXPECT_EQ(q.columns()[0].name, "DUMMY");
    EXPECT_EQ(q.columns()[1].name, "X");
    EXPECT_EQ(q.columns()[2].name, "Código");
    EXPECT_EQ(q.columns()[3].name, "1+1");
    EXPECT_EQ(q.columns()[4].name, "DUMMY");
    EXPECT_EQ(q.fieldByName("Código").asString(), "X");
}

TEST_F(DialectOnServer, SysdateFollowsTheServerClockSetting) {
    const double before = firstValue(*c, "SELECT SYSDATE FROM DUAL").asDateTime();
    EXPECT_NEAR(before, text::nowUtc(), 1.0 / 1440);
    hostdb::Admin(server.folder()).setClockOffsetDays(2.5);
    const double after = firstValue(*c, "SELECT SYSDATE FROM DUAL").asDateTime();
    EXPECT_NEAR(after - text::nowUtc(), 2.5, 1.0 / 1440) << "the setting must be read again by a running session";
    const double truncated = firstValue(*c, "SELECT TRUNC(SYSDATE) FROM DUAL").asDateTime();
    EXPECT_EQ(truncated, std::floor(after));
}

TEST_F(DialectOnServer, UpdateAssignsTextsWhileItsConditionComparesThem) {
    exec(*c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (1, 'L1', 'Bebidas')");
    exec(*c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA, DESCRICAO) VALUES (2, 'L2', 'Frios')");
    exec(*c, "UPDATE KALDO_VEN.LINHA SET DESCRICAO = 'Sucos', CODIGO_LINHA = 'L9' WHERE CODIGO_LINHA = 'L1' AND SEQUENCIAL_LINHA < '2'");
    EXPECT_EQ(firstValue(*c, "SELECT DESCRICAO || '/' || CODIGO_LINHA FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = 1").asText(),
              "Sucos/L9");
    EXPECT_EQ(firstValue(*c, "SELECT DESCRICAO FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = 2").asText(), "Frios");
}

TEST_F(DialectOnServer, SysdateIsOneValueWithinAStatement) {
    db::Statement q(*c);
    q.setText("SELECT COUNT(DISTINCT T) FROM (SELECT SYSDATE T FROM KALDO_VEN.LINHA UNION ALL SELECT SYSDATE FROM DUAL)");
    exec(*c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (1, 'A')");
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 1);
}

TEST_F(DialectOnServer, NextvalGivesANewValueEachTimeAndSurvivesARollback) {
    const double first = firstValue(*c, "SELECT KALDO_VEN.SQ_ITEM_PRECO.NEXTVAL FROM DUAL").asDouble();
    {
        db::Connection::Transaction t(*c);
        const double inside = firstValue(*c, "SELECT kaldo_ven.sq_item_preco.nextval FROM DUAL").asDouble();
        EXPECT_GT(inside, first);
        t.rollback();
    }
    const double after = firstValue(*c, "SELECT KALDO_VEN.SQ_ITEM_PRECO.NEXTVAL FROM DUAL").asDouble();
    EXPECT_EQ(after, first + 2) << "a rolled back transaction must not give its sequence value back";
    EXPECT_EQ(firstValue(*c, "SELECT KALDO_VEN.SQ_ITEM_PRECO.CURRVAL FROM DUAL").asDouble(), after);
}

TEST_F(DialectOnServer, SessionsNeverShareOrReuseASequenceValue) {
    // More steps than one reserved block, interleaved between two sessions,
    // then a third session after the first two have ended.
    std::set<double> seen;
    const auto take = [&](db::Connection& session) {
        const double value = firstValue(session, "SELECT KALDO_VEN.SQ_ITEM_PRECO.NEXTVAL FROM DUAL").asDouble();
        EXPECT_TRUE(seen.insert(value).second) << "value " << value << " given twice";
        return value;
    };
    double lastOfFirst = 0;
    {
        auto other = server.connect();
        double previous = take(*c);
        for (int i = 0; i < 45; ++i) {
            const double value = take(*c);
            EXPECT_GT(value, previous) << "one session's values must increase";
            previous = value;
            take(*other);
        }
        lastOfFirst = previous;
    }
    c.reset();
    auto later = server.connect();
    EXPECT_GT(take(*later), lastOfFirst) << "a later session must not get a value handed out before";
}

TEST_F(DialectOnServer, NextvalInInsertValuesNumbersEachRow) {
    for (int i = 0; i < 3; ++i)
        exec(*c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (KALDO_VEN.SQ_ITEM_PRECO.NEXTVAL, 'X')");
    EXPECT_EQ(firstValue(*c, "SELECT COUNT(DISTINCT SEQUENCIAL_LINHA) FROM KALDO_VEN.LINHA").asInteger(), 3);
}

TEST_F(DialectOnServer, ScalarSubqueryWithTwoRowsIsRefused) {
    exec(*c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (1, 'A')");
    exec(*c, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (2, 'A')");
    EXPECT_EQ(errorOf(*c, "SELECT NVL((SELECT SEQUENCIAL_LINHA FROM KALDO_VEN.LINHA WHERE CODIGO_LINHA = 'A'), 0) FROM DUAL"),
              "ORA-01427: single-row subquery returns more than one row");
    EXPECT_EQ(firstValue(*c, "SELECT (SELECT SEQUENCIAL_LINHA FROM KALDO_VEN.LINHA WHERE CODIGO_LINHA = 'A' AND ROWNUM = 1) FROM DUAL")
                  .asInteger(),
              1);
}

}  // namespace
