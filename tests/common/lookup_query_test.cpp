// The lookup statement's lines, markers, search conditions and orderings, and
// what reaches the server: the texts recorded by a recording driver.
#include "common/LookupQuery.h"
#include "platform/db/RecordingDriver.h"

#include <gtest/gtest.h>

#include <stdexcept>

using common::CaseOption;
using common::LookupQuery;
using common::Predicado;

namespace {

using Lines = std::vector<std::string>;

const char* const kSql = "select codigo \"Código\", nome \"Descrição\" from t";

TEST(LookupQueryTest, BuildWrapsTheStatementBetweenMarkers) {
    LookupQuery q;
    q.build(kSql, "");
    EXPECT_EQ(q.lines(), (Lines{"SELECT * FROM (", kSql, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
    EXPECT_FALSE(q.hasSearch());
}

TEST(LookupQueryTest, OrderFieldIsTrimmedAndQuoted) {
    LookupQuery q;
    q.build(kSql, "  Descrição ");
    EXPECT_EQ(q.lines().size(), 6u);
    EXPECT_EQ(q.lines()[5], "ORDER BY \"Descrição\"");
}

TEST(LookupQueryTest, MultiLineCallerStatementStaysOneLine) {
    LookupQuery q;
    q.build("select a\nfrom t", "");
    EXPECT_EQ(q.lines()[1], "select a\nfrom t");
    EXPECT_EQ(q.text(), "SELECT * FROM (\nselect a\nfrom t\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */");
}

TEST(LookupQueryTest, UpperContendoOnAccentedColumn) {
    LookupQuery q;
    q.build(kSql, "");
    q.setSearch("Descrição", CaseOption::Maiusculas, "Contendo", "abc");
    EXPECT_EQ(q.lines(), (Lines{"SELECT * FROM (", kSql, ")", "/* Clausula WHERE */",
                                "WHERE Upper(\"Descrição\") LIKE :valor", "/* Clausula ORDER BY */"}));
    EXPECT_EQ(q.boundValue(), "%ABC%");
}

TEST(LookupQueryTest, LowerAndIdenticalCaseOptions) {
    LookupQuery q;
    q.build(kSql, "");
    q.setSearch("Descrição", CaseOption::Minusculas, "Iniciado", "AÇÚCAR");
    EXPECT_EQ(q.lines()[4], "WHERE Lower(\"Descrição\") LIKE :valor");
    EXPECT_EQ(q.boundValue(), "açúcar%");
    q.setSearch("Código", CaseOption::Identico, ">=", "  Xy  ");
    EXPECT_EQ(q.lines()[4], "WHERE \"Código\" >= :valor");
    EXPECT_EQ(q.boundValue(), "Xy");
}

TEST(LookupQueryTest, EachSearchReplacesTheConditionAndKeepsTheOrdering) {
    LookupQuery q;
    q.build(kSql, "Código");
    q.setSearch("Descrição", CaseOption::Maiusculas, "Contendo", "a");
    q.setOrder("Descrição");
    q.setSearch("Código", CaseOption::Identico, "=", "7");
    EXPECT_EQ(q.lines(), (Lines{"SELECT * FROM (", kSql, ")", "/* Clausula WHERE */", "WHERE \"Código\" = :valor",
                                "/* Clausula ORDER BY */", "ORDER BY \"Descrição\""}));
    EXPECT_EQ(q.boundValue(), "7");
}

TEST(LookupQueryTest, EachSortReplacesTheOrderingAndKeepsTheSearch) {
    LookupQuery q;
    q.build(kSql, "");
    q.setOrder("Código");
    q.setSearch("Descrição", CaseOption::Maiusculas, "Finalizado", "sp");
    q.setOrder("Descrição");
    q.setOrder("Descrição");
    EXPECT_EQ(q.lines(), (Lines{"SELECT * FROM (", kSql, ")", "/* Clausula WHERE */",
                                "WHERE Upper(\"Descrição\") LIKE :valor", "/* Clausula ORDER BY */",
                                "ORDER BY \"Descrição\""}));
    EXPECT_EQ(q.boundValue(), "%SP");
}

TEST(LookupQueryTest, ColumnNamesWithDoubleQuotesAreDoubled) {
    LookupQuery q;
    q.build(kSql, "a\"b");
    EXPECT_EQ(q.lines()[5], "ORDER BY \"a\"\"b\"");
    q.setSearch("x\" OR 1=1 --", CaseOption::Identico, "=", "1");
    EXPECT_EQ(q.lines()[4], "WHERE \"x\"\" OR 1=1 --\" = :valor");
    q.setOrder("\"");
    EXPECT_EQ(q.lines().back(), "ORDER BY \"\"\"\"");
}

TEST(LookupQueryTest, ANewBuildDropsTheSearch) {
    LookupQuery q;
    q.build(kSql, "");
    q.setSearch("Código", CaseOption::Identico, "=", "1");
    q.build(kSql, "");
    EXPECT_FALSE(q.hasSearch());
    EXPECT_EQ(q.lines().size(), 5u);
}

// ---------------------------------------------------------------- Predicado

struct PredicadoCase {
    const char* name;
    const char* operador;
    const char* valor;
    const char* sql;
    const char* bound;
};

const PredicadoCase kPredicado[] = {
    {"Contendo", "Contendo", "abc", "LIKE :valor", "%abc%"},
    {"Iniciado", "Iniciado", "abc", "LIKE :valor", "abc%"},
    {"Finalizado", "Finalizado", "abc", "LIKE :valor", "%abc"},
    {"Equal", "=", "abc", "= :valor", "abc"},
    {"Less", "<", "5", "< :valor", "5"},
    {"LessOrEqual", "<=", "5", "<= :valor", "5"},
    {"Greater", ">", "5", "> :valor", "5"},
    {"GreaterOrEqual", ">=", "5", ">= :valor", "5"},
    {"Different", "<>", "5", "<> :valor", "5"},
    {"ValueTrimmed", "Contendo", " \tabc  ", "LIKE :valor", "%abc%"},
    {"WildcardsKept", "Iniciado", "5_%", "LIKE :valor", "5_%%"},
    {"QuoteKeptAsText", "=", "d'água", "= :valor", "d'água"},
};

class PredicadoTest : public ::testing::TestWithParam<PredicadoCase> {};

TEST_P(PredicadoTest, ComparisonAndBoundValue) {
    const PredicadoCase& c = GetParam();
    const common::Comparison r = Predicado(c.operador, c.valor);
    EXPECT_EQ(r.sql, c.sql);
    EXPECT_EQ(r.value, c.bound);
}

INSTANTIATE_TEST_SUITE_P(Rows, PredicadoTest, ::testing::ValuesIn(kPredicado),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PredicadoTest, UnknownOperatorIsRefused) {
    EXPECT_THROW(Predicado("; DROP TABLE t", "x"), std::invalid_argument);
    EXPECT_THROW(Predicado("LIKE", "x"), std::invalid_argument);
}

// ---------------------------------------------------------------- what is sent

class LookupQuerySendTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder_ = std::make_shared<db::RecordingDriver>();
        db::overrideDriver("LookupRecording", recorder_);
        connection_.setParam("DriverID", "LookupRecording");
        connection_.open();
    }
    void TearDown() override { db::overrideDriver("LookupRecording", nullptr); }

    std::shared_ptr<db::RecordingDriver> recorder_;
    db::Connection connection_;
};

TEST_F(LookupQuerySendTest, ReadSendsTheJoinedLinesAndBindsOnlyWithASearch) {
    LookupQuery q;
    q.build(kSql, "");
    q.read(connection_);
    q.setSearch("Descrição", CaseOption::Identico, "Contendo", "x' OR '1'='1");
    q.read(connection_);
    const auto sent = recorder_->statements();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].sql, "SELECT * FROM (\n" + std::string(kSql) + "\n)\n/* Clausula WHERE */\n/* Clausula ORDER BY */");
    EXPECT_TRUE(sent[0].binds.empty());
    EXPECT_EQ(sent[1].sql, "SELECT * FROM (\n" + std::string(kSql) +
                               "\n)\n/* Clausula WHERE */\nWHERE \"Descrição\" LIKE :valor\n/* Clausula ORDER BY */");
    EXPECT_EQ(sent[1].sql.find("OR '1'"), std::string::npos);
    EXPECT_EQ(sent[1].bind("valor"), db::Value::text("%x' OR '1'='1%"));
}

}  // namespace
