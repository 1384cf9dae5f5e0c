// What the host's server refuses, the stand-in refuses with the same message;
// nothing of SQLite's own reaches SQLite, and no text crashes it.
#include "TestServer.h"

#include <gtest/gtest.h>

using namespace hosttest;

namespace {

struct Refusal {
    const char* name;
    std::string sql;
    const char* message;   // the whole message, or its beginning when it ends in '*'
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Refusals : public ::testing::TestWithParam<Refusal> {
protected:
    static void SetUpTestSuite() {
        shared = std::make_unique<SharedServer>();
        exec(*shared->connection, "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (1, 'L1')");
    }
    static void TearDownTestSuite() { shared.reset(); }
    static std::unique_ptr<SharedServer> shared;
};

std::unique_ptr<SharedServer> Refusals::shared;

TEST_P(Refusals, GiveTheServersMessage) {
    const Refusal& r = GetParam();
    const std::string error = errorOf(*shared->connection, r.sql);
    const std::string expected = r.message;
    if (!expected.empty() && expected.back() == '*')
        EXPECT_EQ(error.substr(0, expected.size() - 1), expected.substr(0, expected.size() - 1)) << error;
    else
        EXPECT_EQ(error, expected);
    // The session goes on working after any refusal.
    EXPECT_EQ(firstValue(*shared->connection, "SELECT COUNT(*) FROM KALDO_VEN.LINHA").asInteger(), 1);
}

std::string nested(int depth) { return "SELECT " + std::string(depth, '(') + "1" + std::string(depth, ')') + " FROM DUAL"; }

const Refusal kRefusals[] = {
    {"SemicolonAfterAStatement", "SELECT 1 FROM DUAL;", "ORA-00911: invalid character"},
    {"TwoStatements", "SELECT 1 FROM DUAL; SELECT 2 FROM DUAL", "ORA-00911: invalid character"},
    {"SemicolonAfterAnInsert", "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (2, 'x');", "ORA-00911: invalid character"},
    {"QuestionMarkParameter", "SELECT ? FROM DUAL", "ORA-00911: invalid character"},
    {"Pragma", "PRAGMA table_info('LINHA')", "ORA-00900: invalid SQL statement"},
    {"Attach", "ATTACH DATABASE '/tmp/x.db' AS X", "ORA-00900: invalid SQL statement"},
    {"Detach", "DETACH DATABASE KALDO", "ORA-00900: invalid SQL statement"},
    {"Vacuum", "VACUUM", "ORA-00900: invalid SQL statement"},
    {"Reindex", "REINDEX", "ORA-00900: invalid SQL statement"},
    {"Savepoint", "SAVEPOINT A", "ORA-00900: invalid SQL statement"},
    {"LoadExtension", "SELECT load_extension('/tmp/x.so') FROM DUAL", "ORA-00904: \"LOAD_EXTENSION\": invalid identifier"},
    {"UnknownTable", "SELECT * FROM KALDO_VEN.NAO_EXISTE", "ORA-00942: table or view does not exist"},
    {"UnknownOwner", "SELECT * FROM NINGUEM.LINHA", "ORA-00942: table or view does not exist"},
    {"SqliteCatalogue", "SELECT * FROM sqlite_master", "ORA-00942: table or view does not exist"},
    {"SqliteCatalogueOfAnOwner", "SELECT name FROM KALDO_VEN.sqlite_schema", "ORA-00942: table or view does not exist"},
    {"UnknownColumn", "SELECT NAO_EXISTE FROM DUAL", "ORA-00904: \"NAO_EXISTE\": invalid identifier"},
    {"UnknownQualifiedColumn", "SELECT l.nada FROM KALDO_VEN.LINHA l", "ORA-00904: \"L\".\"NADA\": invalid identifier"},
    {"UnknownFunction", "SELECT FUNCAO_X(1) FROM DUAL", "ORA-00904: \"FUNCAO_X\": invalid identifier"},
    {"UnknownServerFunction", "SELECT KALDO_MAT.NADA(1) FROM DUAL", "ORA-00904: \"KALDO_MAT\".\"NADA\": invalid identifier"},
    {"UniqueKey", "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA, CODIGO_LINHA) VALUES (1, 'L1')", "ORA-00001: unique constraint violated"},
    {"NotNull", "INSERT INTO KALDO_VEN.LINHA (SEQUENCIAL_LINHA) VALUES (5)", "ORA-01400: cannot insert NULL into*"},
    {"DivisionByZero", "SELECT 1 / (SEQUENCIAL_LINHA - 1) FROM KALDO_VEN.LINHA", "ORA-01476: divisor is equal to zero"},
    {"UnboundVariable", "SELECT :nada FROM DUAL", "ORA-01008: not all variables bound"},
    {"UnknownSequence", "SELECT KALDO_VEN.SQ_NAO_EXISTE.NEXTVAL FROM DUAL", "ORA-02289: sequence does not exist"},
    {"DdlNeedsPrivileges", "DROP TABLE KALDO_VEN.LINHA", "ORA-01031: insufficient privileges"},
    {"WritingDual", "DELETE FROM DUAL", "ORA-01031: insufficient privileges"},
    {"UnterminatedString", "SELECT 'abc FROM DUAL", "ORA-01756: quoted string not properly terminated"},
    {"UnterminatedComment", "SELECT 1 FROM DUAL /* no end", "ORA-01742: comment not terminated properly"},
    {"MissingParenthesis", "SELECT (1 FROM DUAL", "ORA-00907: missing right parenthesis"},
    {"WrongArgumentCount", "SELECT NVL(1, 2, 3) FROM DUAL", "ORA-00909: invalid number of arguments"},
    {"RownumWithOrderByInOneBlock", "SELECT 1 FROM KALDO_VEN.LINHA WHERE ROWNUM = 1 ORDER BY 1", "ORA-03001: unimplemented feature*"},
    {"SelectInsideABlockNeedsInto", "BEGIN SELECT 1 FROM DUAL; END;", "ORA-06550: PLS-00428*"},
    {"BlockWithoutItsSemicolon", "BEGIN NULL; END", "ORA-06550: PLS-00103*"},
    {"EmptyBlock", "BEGIN END;", "ORA-06550: PLS-00103: Encountered the symbol \"END\""},
    {"UnknownProcedure", "BEGIN KALDO.NAO_EXISTE; END;", "ORA-06550: PLS-00201: identifier 'KALDO.NAO_EXISTE' must be declared"},
    {"FunctionCalledAsProcedure", "BEGIN KALDO_MAT.CUSTO_MEDIO(1, 2, 3); END;", "ORA-06550: PLS-00221*"},
    {"DeepNesting", nested(5000), "ORA-00600: internal error code, arguments: [statement nested too deeply]"},
    {"NestingSQLiteRefuses", nested(190), "ORA-*"},
    {"HugeText", "SELECT '" + std::string(5 * 1024 * 1024, 'x') + "' FROM DUAL", "ORA-01704: string literal too long"},
    {"DayBeyondItsMonth", "SELECT TO_DATE('31/02/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01839: date not valid for month specified"},
    {"DayBeyondAnyMonth", "SELECT TO_DATE('32/01/2026', 'DD/MM/YYYY') FROM DUAL", "ORA-01847: day of month must be between 1 and last day of month"},
    {"TextThatIsNoNumber", "SELECT TO_NUMBER('12a') FROM DUAL", "ORA-01722: invalid number"},
    {"BlankTextIsNoNumber", "SELECT TO_NUMBER(' ') FROM DUAL", "ORA-01722: invalid number"},
    {"TextBeyondNumberRange", "SELECT TO_NUMBER('1e300') FROM DUAL", "ORA-01426: numeric overflow"},
    {"LiteralBeyondNumberRange", "SELECT 1e126 FROM DUAL", "ORA-01426: numeric overflow"},
    {"ProductBeyondNumberRange", "SELECT 1e100 * 1e100 FROM DUAL", "ORA-01426: numeric overflow"},
    {"PowerBeyondNumberRange", "SELECT POWER(10, 200) FROM DUAL", "ORA-01426: numeric overflow"},
    {"ExpBeyondNumberRange", "SELECT EXP(1000) FROM DUAL", "ORA-01426: numeric overflow"},
    {"ModelStartingWithAComma", "SELECT TO_CHAR(5, ',9') FROM DUAL", "ORA-01481: invalid number format model"},
    {"InstrOccurrenceZero", "SELECT INSTR('abc', 'b', 1, 0) FROM DUAL", "ORA-01428: argument '0' is out of range"},
    {"NumberFarOutsideTheCalendarAsADate", "SELECT TO_CHAR(1e100, 'DY') FROM DUAL", "ORA-01841: *"},
    {"DateArithmeticBeyondTheCalendar", "SELECT SYSDATE + 1e7 FROM DUAL", "ORA-01841: *"},
    {"DayAfterTheLastDate", "SELECT DATE '9999-12-31' + 1 FROM DUAL", "ORA-01841: *"},
    {"AddMonthsAfterTheLastDate", "SELECT ADD_MONTHS(DATE '9999-12-31', 1) FROM DUAL", "ORA-01839: date not valid for month specified"},
    {"DateLiteralOfYearZero", "SELECT DATE '0000-01-01' FROM DUAL", "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
    {"DateLiteralAfterTheLastYear", "SELECT DATE '10000-01-01' FROM DUAL", "ORA-01841: *"},
    {"DateLiteralBeforeTheFirstYear", "SELECT DATE '-4713-01-01' FROM DUAL", "ORA-01841: *"},
    {"DateLiteralOfMonth13", "SELECT DATE '2026-13-01' FROM DUAL", "ORA-01843: not a valid month"},
    {"DateLiteralOfFebruary30", "SELECT DATE '2026-02-30' FROM DUAL", "ORA-01839: date not valid for month specified"},
    {"DateLiteralNotInTheAnsiForm", "SELECT DATE '01/02/2026' FROM DUAL", "ORA-01861: literal does not match format string"},
    {"NumberComparedWithTextThatIsNoNumber", "SELECT 1 FROM DUAL WHERE 1 = 'x'", "ORA-01722: invalid number"},
    {"TextAndNumberUnderOneColumnOfAUnion", "SELECT 'a' FROM DUAL UNION SELECT 1 FROM DUAL", "ORA-01790: expression must have same datatype as corresponding expression"},
    {"UnknownDateFormat", "SELECT TO_CHAR(SYSDATE, 'QQ') FROM DUAL", "ORA-01821: date format not recognized"},
    {"SelectWithoutFrom", "SELECT 1", "ORA-00923: FROM keyword not found where expected"},
    {"LimitOfSQLite", "SELECT * FROM KALDO_VEN.LINHA LIMIT 1", "ORA-00933: SQL command not properly ended"},
    {"DoubleQuotesNameAColumnNotAText", "SELECT \"texto\" FROM DUAL", "ORA-00904: *"},
    {"Empty", "   -- nothing\n", "ORA-00900: invalid SQL statement"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RefusedBlocks, DeeplyNestedBlocksAreAnErrorNotACrash) {
    TestServer server(false);
    auto c = server.connect(false);
    std::string block;
    for (int i = 0; i < 3000; ++i)
        block += "BEGIN ";
    block += "NULL; ";
    for (int i = 0; i < 3000; ++i)
        block += "END; ";
    EXPECT_EQ(errorOf(*c, block), "ORA-00600: internal error code, arguments: [block nested too deeply]");
}

}  // namespace
