// The server's procedures, functions and table functions on PostgreSQL give
// what the stand-in gives: the same backing rows written to both, the same
// calls made on both (the stand-in in the host's dialect, PostgreSQL through
// the kaldo_sys functions), the same rows, NULLs and errors back.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/hostdb/Admin.h"
#include "platform/hostdb/Schema.h"
#include "platform/hostdb/ServerObjects.h"
#include "platform/pgdb/PgSchema.h"
#include "platform/pgdb/PgServerObjects.h"
#include "platform/pgdb/PgSession.h"
#include "support/PgCluster.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using db::Value;
using Values = std::vector<Value>;

constexpr const char* kUser = "vendas";
constexpr const char* kPassword = "Segredo-1";
constexpr const char* kRolePassword = "PAPEL2025";

// A whole number is the start of the day, so D + 0.75 is still the asked day and D + 1 is the
// first moment outside it.
constexpr double D = 45900;   // the day the calls ask about

Value N(double v) { return Value::number(v); }
Value T(const char* v) { return Value::text(v); }
Value Dt(double days) { return Value::dateTime(days); }
// Bound as a SQL NULL, both in the fixture's rows and as a call argument.
const Value Null;

// Backing rows, the same on both servers. Times of day are whole quarters,
// which both keep exactly. Rows on the asked day itself, late in it, and on
// the next day test the "up to that day" rule.
struct FixtureTable {
    // Written in the host's capitals; the PostgreSQL insert lowers the table and column names.
    const char* table;
    const char* columns;
    // There must be at least one row, and each row needs one value per column in the same order,
    // because the insert's binds are counted on the first row alone.
    std::vector<Values> rows;
};

// The rows are chosen so that a wrong rule changes a result. For material 100 in company 1 the
// cost rows are 10 at D - 30, 12.5 at D + 0.5 and 99 at D + 1: asking for D must give 12.5, where
// a plain "not after D" would give 10 and a limit one moment too wide would give 99. A changed or
// added row can therefore move several expected texts in the tests below.
const std::vector<FixtureTable>& fixture() {
    // Built on the first call, which comes from the suite's set-up, so the namespace-level Null
    // used in the rows has already been constructed.
    static const std::vector<FixtureTable> tables = {
        {"KALDO_MAT.MATERIAL", "CODIGO_MATERIAL, DESCRICAO",
         {{N(100), T("Picanha Bovina")}, {N(200), T("Queijo Mussarela")}, {N(300), T("Óleo de Soja")}}},
        {"KALDO_MAT.SALDO_ESTOQUE",
         "CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, DATA_SALDO, PESO, QUANTIDADE",
         {{N(1), N(1), N(100), Dt(D - 10), N(50), N(5)},
          {N(1), N(1), N(100), Dt(D + 0.75), N(80), N(8)},
          {N(1), N(1), N(100), Dt(D + 1), N(999), N(99)},
          {N(2), N(1), N(100), Dt(D - 1), N(7), N(7)},
          {N(1), N(1), N(200), Dt(D - 1), N(3), N(1.5)}}},
        {"KALDO_MAT.SALDO_COMERCIAL",
         "CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PESO_DISPONIVEL,"
         " QUANTIDADE_DISPONIVEL, PESO_TRANSITO, QUANTIDADE_TRANSITO",
         {{N(1), N(100), N(1002), N(1), N(0), N(0), N(0), N(0)},
          {N(1), N(100), N(1001), N(2), N(0), N(0), N(5), N(1)},
          {N(1), N(100), N(1001), N(1), N(80), N(8), N(10), N(2)},
          {N(2), N(100), N(1001), N(1), N(1), N(1), N(1), N(1)},
          {N(1), N(200), N(2001), N(1), N(3), N(1), N(4.5), Null}}},
        {"KALDO_MAT.CUSTO_MATERIAL", "CODIGO_MATERIAL, CODIGO_EMPRESA, DATA_CUSTO, CUSTO_MEDIO",
         {{N(100), N(1), Dt(D - 30), N(10)},
          {N(100), N(1), Dt(D + 0.5), N(12.5)},
          {N(100), N(1), Dt(D + 1), N(99)},
          {N(100), N(2), Dt(D - 1), N(20)},
          {N(200), N(1), Dt(D - 5), N(4)},
          {N(200), N(1), Dt(D - 1), Null}}},
        {"KALDO_MAT.ENTRADA_MATERIAL",
         "SEQUENCIAL_ENTRADA, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, DATA_ENTRADA, VALOR_UNITARIO",
         {{N(1), N(1), N(1), N(100), Dt(D - 20 + 0.5), N(9.5)},
          {N(2), N(2), N(10), N(100), Dt(D + 0.5), N(11.25)},
          {N(3), N(1), N(1), N(100), Dt(D + 0.5), N(11.5)},
          {N(4), N(1), N(1), N(100), Dt(D + 2), N(50)},
          {N(5), N(1), N(1), N(200), Dt(D - 10), Null}}},
        {"KALDO_MAT.ORDEM_COMPRA", "ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, CODIGO_EMPRESA, SITUACAO",
         {{N(2025), N(1), N(1), T("A")},
          {N(2025), N(2), N(1), T("F")},
          {N(2025), N(3), N(1), T("C")},
          {N(2025), N(4), N(2), T("A")}}},
        {"KALDO_MAT.ITEM_COMPRA",
         "ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_RECEBIDA,"
         " VALOR_UNITARIO, CANCELADO",
         {{N(2025), N(1), N(1), N(100), N(100), N(30), N(9), N(0)},
          {N(2025), N(1), N(2), N(100), N(50), N(0), N(9.1), N(1)},
          {N(2025), N(2), N(1), N(100), N(40), N(0), N(9.2), N(0)},
          {N(2025), N(3), N(1), N(100), N(10), N(0), N(9.3), N(0)},
          {N(2025), N(4), N(1), N(100), N(25), N(5), N(9.4), Null},
          {N(2025), N(1), N(3), N(200), N(12), N(20), N(5), N(0)},
          {N(2025), N(1), N(4), N(100), N(3.5), Null, N(5), N(0)}}},
        {"KALDO_MAT.SOLICITACAO_COMPRA",
         "ANO_SOLICITACAO, NUMERO_SOLICITACAO, SEQUENCIAL_ITEM, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL,"
         " DATA_SOLICITACAO, QUANTIDADE, QUANTIDADE_ATENDIDA, APROVADA, SITUACAO",
         {{N(2025), N(1), N(1), N(1), N(1), N(100), Dt(D - 2), N(40), N(10), N(1), T("A")},
          {N(2025), N(2), N(1), N(1), N(1), N(100), Dt(D + 0.75), N(15), N(0), N(0), T("A")},
          {N(2025), N(3), N(1), N(1), N(1), N(100), Dt(D - 1), N(99), N(0), N(1), T("C")},
          {N(2025), N(4), N(1), N(1), N(2), N(100), Dt(D - 1), N(33), N(0), N(1), T("A")},
          {N(2025), N(5), N(1), N(1), N(1), N(100), Dt(D + 1), N(7), N(0), N(1), T("A")},
          {N(2025), N(6), N(1), N(1), N(1), N(100), Null, N(8), N(0), N(1), T("A")},
          {N(2025), N(7), N(1), N(1), N(1), N(100), Dt(D - 3), N(5), N(9), N(1), T("A")}}},
        {"KALDO_MAT.MOVIMENTO_ESTOQUE",
         "SEQUENCIAL_MOVIMENTO, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, DATA_MOVIMENTO,"
         " TIPO_MOVIMENTO, QUANTIDADE, PESO, VALOR, HISTORICO",
         {{N(1), N(1), N(1), N(100), Dt(D + 0.25), T("E"), N(5), N(10), N(100), T("compra")},
          {N(2), N(1), N(1), N(100), Dt(D + 0.75), T("S"), N(2), N(4), N(40), T("venda")},
          {N(3), N(1), N(1), N(200), Dt(D - 1), T("E"), N(1), N(1), N(1), T("ontem")},
          {N(4), N(2), N(1), N(300), Dt(D + 0.5), T("E"), N(1), N(1), N(1), T("outra empresa")},
          {N(5), N(3), N(1), N(100), Dt(D + 0.5), T("E"), N(9), N(9), N(9), T("empresa não permitida")},
          {N(6), N(1), N(1), N(100), Dt(D + 1), T("E"), N(1), N(1), N(1), T("amanhã")},
          {N(7), N(1), N(2), N(100), Dt(D + 0.5), T("E"), N(3), N(3), N(3), T("outro almoxarifado")}}},
        {"KALDO.EMPRESAS_PERMITIDAS_USUARIO", "USUARIO, CODIGO_EMPRESA",
         {{T("VENDAS"), N(1)}, {T("VENDAS"), N(2)}, {T("OUTRO"), N(2)}}},
    };
    return tables;
}

std::string lower(std::string s) {
    // The unsigned char parameter matters: tolower is undefined for a negative char, which a byte
    // outside ASCII can be.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// A result as text: columns, then rows; numbers and dates (as days) alike,
// since one server may give a whole number where the other gives a decimal.
struct Result {
    // Names as the server gave them, in select order. render leaves them out, so a test that cares
    // about names compares this field separately.
    std::vector<std::string> columns;
    std::vector<Values> rows;
};

// Joins values with a space and rows with "; ", so two rows of two values read "100 3; 200 NULL",
// and a result without rows is an empty string. Row order is part of the text, so a statement must
// return its rows in a fixed order to be comparable.
std::string render(const Result& r) {
    std::string out;
    for (const Values& row : r.rows) {
        if (!out.empty())
            out += "; ";
        for (size_t i = 0; i < row.size(); ++i) {
            if (i)
                out += ' ';
            const Value& v = row[i];
            // Large enough for the %.10g form, which is at most ten digits with a sign, a point
            // and an exponent.
            char buffer[64];
            switch (v.kind()) {
            case db::ValueKind::Null: out += "NULL"; break;
            case db::ValueKind::Text: out += v.asText(); break;
            case db::ValueKind::DateTime:
                // Ten significant digits keep the fixture's quarter days whole: D + 0.75 prints as
                // 45900.75.
                std::snprintf(buffer, sizeof buffer, "%.10g", v.asDateTime());
                out += buffer;
                break;
            // Whatever is not null, text or a date is read as a double, so a whole 8 and a decimal
            // 8.0 both print as "8".
            default:
                std::snprintf(buffer, sizeof buffer, "%.10g", v.asDouble());
                out += buffer;
                break;
            }
        }
    }
    return out;
}

// Gives the PostgreSQL function that stands for a host object. A misspelt name throws here,
// instead of reaching the dereference below or failing later as a server error.
std::string pgName(const char* oracleName) {
    const hostdb::ServerObject* object = hostdb::findServerObject(oracleName);
    if (!object)
        throw std::logic_error(std::string("unknown object ") + oracleName);
    return pgdb::serverObjectFunction(*object);
}

// One call written for both servers.
struct Call {
    std::string oracle;   // binds :1, :2, ...
    std::string pg;       // binds $1, $2, ...
};

// ":1, :2, ..." and "$1, $2, ...": `count` binds in each server's form.
Call bindLists(size_t count) {
    Call binds;
    for (size_t i = 1; i <= count; ++i) {
        // Numbering starts at 1 to match the names runModule sets and PostgreSQL's own $1. A count
        // of zero leaves both lists empty.
        binds.oracle += (i > 1 ? ", :" : ":") + std::to_string(i);
        binds.pg += (i > 1 ? ", $" : "$") + std::to_string(i);
    }
    return binds;
}

// The plain call of one object with `arguments` bound, as the module's
// statements make it: a scalar in a query on DUAL, a table function in TABLE(),
// a procedure in a block.
Call plainCall(const char* oracleName, size_t arguments) {
    const Call binds = bindLists(arguments);
    const std::string& oracleBinds = binds.oracle;
    const std::string& pgBinds = binds.pg;
    // Must come before the switch: pgName throws for an unknown object, which is what makes the
    // unchecked pointer there valid.
    const std::string name = pgName(oracleName);
    switch (hostdb::findServerObject(oracleName)->kind) {
    case hostdb::ServerObjectKind::TableFunction:
        // Expanding the star lets the caller compare the columns the function itself declares, in
        // their order.
        return {std::string("SELECT * FROM TABLE(") + oracleName + "(" + oracleBinds + "))",
                "SELECT * FROM " + name + "(" + pgBinds + ")"};
    case hostdb::ServerObjectKind::Procedure:
        // With no arguments the host's form drops the parentheses, while a PostgreSQL call needs
        // them even when empty. The procedure becomes a SELECT there because its counterpart is a
        // function.
        return {std::string("BEGIN ") + oracleName + (arguments ? "(" + oracleBinds + ")" : "") + "; END;",
                "SELECT " + name + "(" + pgBinds + ")"};
    default:
        // The scalar counterparts are read as a row source with a column named valor; the alias
        // gives both servers' results the same column name apart from case.
        return {std::string("SELECT ") + oracleName + (arguments ? "(" + oracleBinds + ")" : "") + " V FROM DUAL",
                "SELECT valor AS v FROM " + name + "(" + pgBinds + ")"};
    }
}

// Owns both backends and the sessions on them. Members are destroyed in reverse order of
// declaration, so the public sessions at the end close first, then the temporary folder and the
// administrator's session go, and the cluster goes last. Keep new sessions below the server or
// folder they use.
class Servers {
    // First: the cluster stops after every session on it has closed.
    testsupport::PgCluster cluster_;
    std::unique_ptr<pgdb::PgSession> admin_;
    testsupport::TempDir dir_;
    std::string folder_;

public:
    Servers() {
        // PostgreSQL: the owners and the objects, a login role that may set
        // the role kaldo_user.
        admin_ = std::make_unique<pgdb::PgSession>(cluster_.uri(), testsupport::PgCluster::kAdmin,
                                                   cluster_.adminPassword());
        pgdb::installSchema(*admin_);
        // NOINHERIT makes membership give nothing until SET ROLE is run. Without it a session
        // opened with withRole false would already hold the role's rights, and the refusal test
        // would have nothing to refuse.
        admin_->run(std::string("CREATE ROLE ") + kUser + " LOGIN NOINHERIT PASSWORD '" + kPassword +
                    "' IN ROLE kaldo_user");
        // The stand-in: the same owners, the same user and role.
        folder_ = dir_.file("server");
        hostdb::createSchema(folder_);
        // The user must exist before the role is granted to it, and the role's password must be
        // set before standInSession(true) below presents it.
        hostdb::Admin standInAdmin(folder_);
        standInAdmin.createUser(kUser, kPassword);
        standInAdmin.setRolePassword("KALDO_USER", kRolePassword);
        standInAdmin.grantRole(kUser, "KALDO_USER");

        pg = pgSession(true);
        standIn = standInSession(true);
        viaDialect = dialectSession();
        for (const FixtureTable& t : fixture()) {
            // One bind list serves the whole table, since the rows of a table all have the same
            // width.
            const Call binds = bindLists(t.rows.front().size());
            for (const Values& row : t.rows) {
                runModule(*standIn,
                           std::string("INSERT INTO ") + t.table + " (" + t.columns + ") VALUES (" + binds.oracle + ")",
                           row);
                // PostgreSQL is filled by the administrator, with the same values bound in the
                // same positions.
                admin_->run(std::string("INSERT INTO ") + lower(t.table) + " (" + lower(t.columns) + ") VALUES (" +
                                binds.pg + ")",
                            row);
            }
        }
    }

    // Runs as the administrator on the shared cluster, so what it changes stays in force for the
    // tests that run afterwards.
    void administer(const std::string& sql) { admin_->run(sql); }

    // A new session on each call, owned by the caller. With withRole false the login is a member
    // of kaldo_user but has not taken the role on.
    std::unique_ptr<pgdb::PgSession> pgSession(bool withRole) const {
        auto s = std::make_unique<pgdb::PgSession>(cluster_.uri(), kUser, kPassword);
        if (withRole)
            s->run("SET ROLE kaldo_user");
        return s;
    }

    std::unique_ptr<db::Connection> standInSession(bool withRole) const {
        auto c = std::make_unique<db::Connection>();
        c->setParam("DriverID", "Ora");
        c->setParam("Database", folder_);
        c->setParam("User_Name", kUser);
        c->setParam("Password", kPassword);
        c->open();
        if (withRole)
            runModule(*c, std::string("SET ROLE KALDO_USER IDENTIFIED BY ") + kRolePassword, {});
        return c;
    }

    // The module's own way to PostgreSQL: the host's dialect translated by
    // the server's driver. As the administrator: the role's password check
    // is not this suite's concern.
    std::unique_ptr<db::Connection> dialectSession() const {
        auto c = std::make_unique<db::Connection>();
        c->setParam("Database", cluster_.uri());
        c->setParam("User_Name", testsupport::PgCluster::kAdmin);
        c->setParam("Password", cluster_.adminPassword());
        c->open();
        return c;
    }

    // A statement in the host's dialect through the data-access layer, on
    // either backend.
    static Result runModule(db::Connection& c, const std::string& sql, const Values& binds) {
        db::Statement q(c);
        q.setText(sql);
        // Parameters are named by position, so values {a, b} go to :1 and :2. A bind that occurs
        // twice in the text, as :1 does in some correlated statements, is set once.
        for (size_t i = 0; i < binds.size(); ++i)
            q.paramByName(std::to_string(i + 1)).setValue(binds[i]);
        Result r;
        // Only a text that begins with capital SELECT returns rows; anything else, a block or an
        // INSERT for instance, is executed and gives an empty Result. A query with leading space
        // or in lower case would thus lose its rows without an error.
        if (sql.rfind("SELECT", 0) != 0) {
            q.execSQL();
            return r;
        }
        q.open();
        for (const db::ColumnInfo& column : q.columns())
            r.columns.push_back(column.name);
        for (long row = 0; row < q.recordCount(); ++row)
            r.rows.push_back(q.row(row));
        return r;
    }

    // Shared by the tests of the suite. A test that changes the role or the current company should
    // open a session of its own, or later tests would depend on the order in which they run.
    std::unique_ptr<pgdb::PgSession> pg;
    std::unique_ptr<db::Connection> standIn;
    std::unique_ptr<db::Connection> viaDialect;
};

// Goes straight to the PostgreSQL session with no translation, so the SQL must be in PostgreSQL's
// form with $ binds.
Result runPg(pgdb::PgSession& s, const std::string& sql, const Values& binds) {
    const pgdb::PgResult r = s.run(sql, binds);
    return {r.columns, r.rows};
}

// The message of the failure of a call in the host's dialect, or "" when it
// succeeds.
std::string moduleError(db::Connection& c, const std::string& sql, const Values& binds) {
    // Catches std::exception and not just DbError, so an unexpected kind of failure shows up as a
    // differing text in the comparison instead of ending the test.
    try {
        Servers::runModule(c, sql, binds);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// The counterpart of moduleError for a direct PostgreSQL session, so that the two messages can be
// compared word for word.
std::string pgError(pgdb::PgSession& s, const std::string& sql, const Values& binds) {
    try {
        s.run(sql, binds);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Starts the servers and loads the rows once for the suite instead of once per test; each test
// sees the same rows through servers_.
class PgServerObjects : public ::testing::Test {
protected:
    // If building the servers throws, the assignment never happens and servers_ stays null.
    static void SetUpTestSuite() { servers_ = new Servers; }
    static void TearDownTestSuite() {
        delete servers_;
        servers_ = nullptr;
    }
    static Servers* servers_;
};

Servers* PgServerObjects::servers_ = nullptr;

// One object called with fixed arguments. plainCall derives both SQL texts from the object's name,
// so a case holds no SQL.
struct CallCase {
    const char* name;
    const char* object;
    Values arguments;
    const char* expected;   // the rows both servers give (render())
};

TEST_F(PgServerObjects, EveryCallGivesWhatTheStandInGives) {
    const char* const custo = "KALDO_MAT.CUSTO_MEDIO";
    const char* const compra = "KALDO_MAT.VALOR_ULTIMA_COMPRA";
    const char* const solicitado = "KALDO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO";
    const char* const pendente = "KALDO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE";
    const char* const saldo = "KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL";
    const char* const comercial = "KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL";
    const char* const razao = "KALDO_MAT.PPL_CONTA_CORRENTE_ESTOQUE.FNC_CONTA_CORRENTE_ESTOQUE";
    // The expected figures follow from the fixture. Requested up to D is 45: 40 - 10 = 30 from
    // requisition 1, 15 from requisition 2, and 0 from requisition 7, where 5 - 9 would be
    // negative. Pending for company 1 is 73.5: 100 - 30 = 70, plus 3.5 whose received quantity is
    // NULL and counts as zero. The last purchase goes by the moment, not the day: at D + 0.25 it
    // is still 9.5, and at D + 0.5 two entries tie and the higher key gives 11.5.
    const CallCase cases[] = {
        {"cost of a row on the day itself, late in it", custo, {N(100), Dt(D), N(1)}, "12.5"},
        {"cost asked late in the day", custo, {N(100), Dt(D + 0.75), N(1)}, "12.5"},
        {"cost the day before", custo, {N(100), Dt(D - 1), N(1)}, "10"},
        {"cost of another company", custo, {N(100), Dt(D), N(2)}, "20"},
        {"cost whose latest row has none", custo, {N(200), Dt(D), N(1)}, "NULL"},
        {"cost of a material never costed", custo, {N(300), Dt(D), N(1)}, "NULL"},
        {"cost of a NULL material", custo, {Null, Dt(D), N(1)}, "NULL"},
        {"cost on a NULL day", custo, {N(100), Null, N(1)}, "NULL"},
        {"last entry at that moment: the later key of the same moment", compra, {N(100), Dt(D + 0.5)}, "11.5"},
        {"last entry a moment before", compra, {N(100), Dt(D + 0.25)}, "9.5"},
        {"last entry without a value", compra, {N(200), Dt(D)}, "0"},
        {"last entry of a material never entered", compra, {N(300), Dt(D)}, "0"},
        {"last entry of a NULL material", compra, {Null, Dt(D)}, "NULL"},
        {"last entry at a NULL moment", compra, {N(100), Null}, "NULL"},
        {"requested up to the day", solicitado, {N(100), N(1), N(1), Dt(D), N(0), N(0)}, "45"},
        {"requested, approved only", solicitado, {N(100), N(1), N(1), Dt(D), N(1), N(0)}, "30"},
        {"requested, one requisition left out", solicitado, {N(100), N(1), N(1), Dt(D), N(0), N(2)}, "30"},
        {"requested, NULL flags", solicitado, {N(100), N(1), N(1), Dt(D), Null, Null}, "45"},
        {"requested the day before", solicitado, {N(100), N(1), N(1), Dt(D - 1), N(0), N(0)}, "30"},
        {"requested in another warehouse", solicitado, {N(100), N(2), N(1), Dt(D), N(0), N(0)}, "33"},
        {"nothing requested", solicitado, {N(300), N(1), N(1), Dt(D), N(0), N(0)}, "0"},
        {"requested for a NULL company", solicitado, {N(100), N(1), Null, Dt(D), N(0), N(0)}, "NULL"},
        {"pending on open orders", pendente, {N(100), N(1)}, "73.5"},
        {"pending of another company", pendente, {N(100), N(2)}, "20"},
        {"over-received counts as nothing", pendente, {N(200), N(1)}, "0"},
        {"pending of a NULL company", pendente, {N(100), Null}, "NULL"},
        {"stock with a row late on the day", saldo, {N(1), N(1), N(100), Dt(D)}, "1 1 100 45900.75 80 8"},
        {"stock the day before", saldo, {N(1), N(1), N(100), Dt(D - 1)}, "1 1 100 45890 50 5"},
        {"stock of another company", saldo, {N(2), N(1), N(100), Dt(D)}, "2 1 100 45899 7 7"},
        {"stock before any row", saldo, {N(1), N(1), N(100), Dt(D - 11)}, ""},
        {"stock of a NULL material", saldo, {N(1), N(1), Null, Dt(D)}, ""},
        {"commercial stock, every product and company", comercial, {N(1), N(100), Dt(D - 30), Dt(D)},
         "1 100 1001 1 80 8 10 2; 1 100 1001 2 0 0 5 1; 1 100 1002 1 0 0 0 0"},
        {"commercial stock with NULL dates", comercial, {N(1), N(200), Null, Null}, "1 200 2001 1 3 1 4.5 NULL"},
        {"commercial stock of a NULL warehouse", comercial, {Null, N(100), Dt(D), Dt(D)}, ""},
        {"ledger movements of the day", razao, {Dt(D + 0.5), Dt(D), N(0), T("vendas"), N(0), N(1)},
         "1 100 1 45900.25 E 5 10 100 0 0 0; 1 100 2 45900.75 S 0 0 0 2 4 40; 1 300 4 45900.5 E 1 1 1 0 0 0"},
        {"ledger totals per material", razao, {Dt(D - 1), Dt(D), N(1), T("vendas"), N(0), N(1)},
         "1 100 NULL NULL NULL 5 10 100 2 4 40; 1 200 NULL NULL NULL 1 1 1 0 0 0; "
         "1 300 NULL NULL NULL 1 1 1 0 0 0"},
        {"ledger of one company", razao, {Dt(D), Dt(D), N(1), T("vendas"), N(2), N(1)},
         "1 300 NULL NULL NULL 1 1 1 0 0 0"},
        {"ledger of a user who may see one company", razao, {Dt(D), Dt(D), Null, T("outro"), Null, N(1)},
         "1 300 4 45900.5 E 1 1 1 0 0 0"},
        {"ledger of a NULL user", razao, {Dt(D), Dt(D), N(0), Null, N(0), N(1)}, ""},
        {"ledger without a start", razao, {Null, Dt(D), N(0), T("vendas"), N(0), N(1)}, ""},
    };
    for (const CallCase& c : cases) {
        // Names the case in any failure reported inside the loop.
        SCOPED_TRACE(c.name);
        const Call call = plainCall(c.object, c.arguments.size());
        const Result standIn = Servers::runModule(*servers_->standIn, call.oracle, c.arguments);
        const Result pg = runPg(*servers_->pg, call.pg, c.arguments);
        // Without this fixed text, two servers that were wrong in the same way would still agree.
        EXPECT_EQ(render(standIn), c.expected);
        EXPECT_EQ(render(pg), render(standIn));
        // Sends the host's SQL unchanged to PostgreSQL, so this also tests the translation of the
        // call and not only the function behind it.
        const Result viaDialect = Servers::runModule(*servers_->viaDialect, call.oracle, c.arguments);
        EXPECT_EQ(render(viaDialect), render(standIn)) << "through the dialect";
        EXPECT_EQ(viaDialect.columns, standIn.columns) << "through the dialect";
        // A table function's columns: the stand-in's names in its order.
        std::vector<std::string> pgColumns;
        // PostgreSQL folds unquoted names to lower case, so they are raised before the comparison.
        for (const std::string& column : pg.columns)
            pgColumns.push_back(upper(column));
        // A scalar call's column is named by plainCall's own alias; only a table function brings
        // names of its own to check.
        if (hostdb::findServerObject(c.object)->kind == hostdb::ServerObjectKind::TableFunction) {
            EXPECT_EQ(pgColumns, standIn.columns);
        }
    }
}

// Both SQL texts are written out here, because the arguments come from other tables' rows and
// plainCall can only bind fixed values. The two must be kept equal in meaning by hand.
struct StatementCase {
    const char* name;
    const char* oracle;
    const char* pg;
    Values binds;
    const char* expected;
};

// Calls whose arguments come from the rows of a table on their left (lateral
// calls on PostgreSQL), and a table function in a scalar subquery.
TEST_F(PgServerObjects, CorrelatedCallsGiveWhatTheStandInGives) {
    // The cases differ in what happens to a material with nothing to show. Joined to a table
    // function, it disappears: material 300 has no stock row, so only 100 and 200 are listed. In a
    // scalar subquery it stays, with a NULL sum. For material 100 that sum is 2 + 1 + 0 = 3, over
    // the three rows of warehouse 1. The ledger function's name ends in "estoq" because PostgreSQL
    // keeps at most 63 bytes of an identifier.
    const StatementCase cases[] = {
        {"scalar functions per material",
         "SELECT m.CODIGO_MATERIAL, KALDO_MAT.CUSTO_MEDIO(m.CODIGO_MATERIAL, :1, 1) C,"
         " KALDO_MAT.VALOR_ULTIMA_COMPRA(m.CODIGO_MATERIAL, :1) V,"
         " KALDO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(m.CODIGO_MATERIAL, 1) P"
         " FROM KALDO_MAT.MATERIAL m ORDER BY m.CODIGO_MATERIAL",
         "SELECT m.codigo_material, (SELECT * FROM kaldo_sys.kaldo_mat__custo_medio(m.codigo_material, $1, 1)) c,"
         " (SELECT * FROM kaldo_sys.kaldo_mat__valor_ultima_compra(m.codigo_material, $1)) v,"
         " (SELECT * FROM kaldo_sys.kaldo_mat__pkg_ordem_compra__quantidade_pendente(m.codigo_material, 1)) p"
         " FROM kaldo_mat.material m ORDER BY m.codigo_material",
         {Dt(D + 0.5)}, "100 12.5 11.5 73.5; 200 NULL 0 0; 300 NULL 0 0"},
        {"current stock per material",
         "SELECT m.CODIGO_MATERIAL, s.QUANTIDADE, s.DATA_SALDO FROM KALDO_MAT.MATERIAL m,"
         " TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL(1, 1, m.CODIGO_MATERIAL, :1)) s"
         " ORDER BY m.CODIGO_MATERIAL",
         "SELECT m.codigo_material, s.quantidade, s.data_saldo FROM kaldo_mat.material m,"
         " kaldo_sys.kaldo_mat__pkg_saldo_estoque__ppl_saldo_estoque_atual(1, 1, m.codigo_material, $1) s"
         " ORDER BY m.codigo_material",
         {Dt(D)}, "100 8 45900.75; 200 1.5 45899"},
        {"ledger totals joined on the material",
         "SELECT m.CODIGO_MATERIAL, l.QUANTIDADE_ENTRADA, l.VALOR_SAIDA FROM KALDO_MAT.MATERIAL m,"
         " TABLE(KALDO_MAT.PPL_CONTA_CORRENTE_ESTOQUE.FNC_CONTA_CORRENTE_ESTOQUE(:1, :1, 1, 'vendas', 0, 1)) l"
         " WHERE l.CODIGO_MATERIAL = m.CODIGO_MATERIAL ORDER BY m.CODIGO_MATERIAL",
         "SELECT m.codigo_material, l.quantidade_entrada, l.valor_saida FROM kaldo_mat.material m,"
         " kaldo_sys.kaldo_mat__ppl_conta_corrente_estoque__fnc_conta_corrente_estoq($1, $1, 1, 'vendas', 0, 1) l"
         " WHERE l.codigo_material = m.codigo_material ORDER BY m.codigo_material",
         {Dt(D)}, "100 5 40; 300 1 0"},
        {"commercial stock in a scalar subquery",
         "SELECT m.CODIGO_MATERIAL, (SELECT SUM(c.QUANTIDADE_TRANSITO) FROM"
         " TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL(1, m.CODIGO_MATERIAL, :1, :1)) c) T"
         " FROM KALDO_MAT.MATERIAL m ORDER BY m.CODIGO_MATERIAL",
         "SELECT m.codigo_material, (SELECT sum(c.quantidade_transito) FROM"
         " kaldo_sys.kaldo_mat__pkg_saldo_estoque__ppl_saldo_comercial_disponivel(1, m.codigo_material, $1, $1) c) t"
         " FROM kaldo_mat.material m ORDER BY m.codigo_material",
         {Dt(D)}, "100 3; 200 NULL; 300 NULL"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result standIn = Servers::runModule(*servers_->standIn, c.oracle, c.binds);
        EXPECT_EQ(render(standIn), c.expected);
        EXPECT_EQ(render(runPg(*servers_->pg, c.pg, c.binds)), render(standIn));
        EXPECT_EQ(render(Servers::runModule(*servers_->viaDialect, c.oracle, c.binds)), render(standIn))
            << "through the dialect";
    }
}

// The planner takes the table functions into the calling statement, so that a
// call per row of a large table costs an index lookup, not a function call.
TEST_F(PgServerObjects, TableFunctionsAreInlinedIntoTheCallingStatement) {
    // EXPLAIN plans the statement without running it and returns the plan one line per row; the
    // lines are joined so that one search covers the whole plan. VERBOSE adds detail for the
    // failure message, and COSTS OFF leaves out the estimates.
    const auto plan = [](const std::string& sql) {
        std::string text;
        for (const Values& row : servers_->pg->run("EXPLAIN (VERBOSE, COSTS OFF) " + sql, {Dt(D)}).rows)
            text += row.at(0).asText() + "\n";
        return text;
    };
    // Uses one function whose argument comes from each material and one with fixed arguments, so
    // both ways of calling are covered by the same plan.
    const std::string table = plan(
        "SELECT s.quantidade FROM kaldo_mat.material m,"
        " kaldo_sys.kaldo_mat__pkg_saldo_estoque__ppl_saldo_estoque_atual(1, 1, m.codigo_material, $1) s,"
        " kaldo_sys.kaldo_mat__ppl_conta_corrente_estoque__fnc_conta_corrente_estoq($1, $1, 1, 'vendas', 0, 1) l"
        " WHERE l.codigo_material = m.codigo_material");
    // A set-returning function that was not inlined appears in the plan as a "Function Scan" node.
    // The plan is printed on failure to show which function stayed a call.
    EXPECT_EQ(table.find("Function Scan"), std::string::npos) << table;
}

// The current company of the session: set by the procedure, read by the
// function, kept for the rest of the session and by that session only.
TEST_F(PgServerObjects, TheSessionsCompanyIsTheStandInsCompany) {
    // Sessions of the test's own, because the company set here would otherwise remain on the
    // shared ones.
    auto standIn = servers_->standInSession(true);
    auto pg = servers_->pgSession(true);
    const char* const set = "KALDO.PKG_KALDO.SET_EMPRESA";
    // The module's own statements for the company of the connection.
    const auto setCompany = [](db::Connection& c, const Value& company) {
        db::Statement q(c);
        q.setText("BEGIN KALDO.PKG_KALDO.SET_EMPRESA(:empresa); END;");
        q.paramByName("empresa").setValue(company);
        q.execSQL();
    };
    // The host's form calls the function without parentheses and in mixed case, and must still
    // find it.
    const Call get{"SELECT KALDO.PKG_KALDO.Get_Empresa EMPRESA FROM DUAL",
                   "SELECT valor AS empresa FROM kaldo_sys.kaldo__pkg_kaldo__get_empresa()"};
    auto viaDialect = servers_->dialectSession();
    const auto company = [&](db::Connection& s) { return render(Servers::runModule(s, get.oracle, {})); };
    const auto pgCompany = [&](pgdb::PgSession& s) { return render(runPg(s, get.pg, {})); };
    // Before anything is set, the company reads as 0, not NULL.
    EXPECT_EQ(company(*standIn), "0");
    EXPECT_EQ(pgCompany(*pg), "0");
    // The company is rounded to a whole number with halves going away from zero: -2.5 reads -3,
    // where rounding to even would give -2. NULL follows -3 to show that it resets the company to
    // 0 instead of leaving the old value. 7 comes last because the checks after the loop rely on
    // it.
    const struct {
        Value set;
        const char* reads;
    } steps[] = {{N(3), "3"}, {N(3.6), "4"}, {N(-2.5), "-3"}, {Null, "0"}, {N(7), "7"}};
    for (const auto& step : steps) {
        // Wraps the single value in a one-row Result so that render can print it for the trace.
        SCOPED_TRACE(render({{}, {{step.set}}}));
        setCompany(*standIn, step.set);
        runPg(*pg, plainCall(set, 1).pg, {step.set});
        setCompany(*viaDialect, step.set);
        EXPECT_EQ(company(*standIn), step.reads);
        EXPECT_EQ(pgCompany(*pg), company(*standIn));
        EXPECT_EQ(company(*viaDialect), company(*standIn)) << "through the dialect";
    }
    // Opened while pg still holds 7, so reading 0 proves that the value is not shared between
    // sessions.
    auto other = servers_->pgSession(true);
    EXPECT_EQ(pgCompany(*other), "0") << "another session keeps its own company";

    // The second argument makes current_setting return NULL for a setting that does not exist,
    // instead of raising an error. It is read before the call so that the "on" afterwards can be
    // put down to the procedure.
    EXPECT_EQ(render(runPg(*pg, "SELECT current_setting('kaldo.nls_set', true)", {})), "NULL");
    Servers::runModule(*standIn, "BEGIN KALDO.SET_NLS_PARAMETERS; END;", {});
    runPg(*pg, plainCall("KALDO.SET_NLS_PARAMETERS", 0).pg, {});
    EXPECT_EQ(render(runPg(*pg, "SELECT current_setting('kaldo.nls_set', true)", {})), "on");
    // Only success is checked here; the setting itself was read on the direct session.
    EXPECT_NO_THROW(Servers::runModule(*viaDialect, "BEGIN KALDO.SET_NLS_PARAMETERS; END;", {}));
    EXPECT_EQ(company(*viaDialect), "7") << "the company outlives the block";
}

// Typical arguments of each object, for the calls that must fail.
Values argumentsOf(const hostdb::ServerObject& object) {
    const std::string name = object.oracleName;
    if (name == "KALDO.PKG_KALDO.SET_EMPRESA")
        return {N(1)};
    if (name == "KALDO_MAT.CUSTO_MEDIO")
        return {N(100), Dt(D), N(1)};
    if (name == "KALDO_MAT.VALOR_ULTIMA_COMPRA")
        return {N(100), Dt(D)};
    if (name == "KALDO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO")
        return {N(100), N(1), N(1), Dt(D), N(0), N(0)};
    if (name == "KALDO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE")
        return {N(100), N(1)};
    if (name == "KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL")
        return {N(1), N(1), N(100), Dt(D)};
    if (name == "KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL")
        return {N(1), N(100), Dt(D), Dt(D)};
    if (name == "KALDO_MAT.PPL_CONTA_CORRENTE_ESTOQUE.FNC_CONTA_CORRENTE_ESTOQUE")
        return {Dt(D), Dt(D), N(1), T("vendas"), N(0), N(1)};
    // Objects without a branch above are called with no arguments, as Get_Empresa and
    // SET_NLS_PARAMETERS are.
    return {};
}

TEST_F(PgServerObjects, WithoutTheRoleEveryObjectIsRefusedAsOnTheStandIn) {
    // Even where every role may look into kaldo_sys (the role password check
    // is called before the role is set), the objects stay the role's own.
    servers_->administer("GRANT USAGE ON SCHEMA kaldo_sys TO PUBLIC");
    // Both sessions log on as the same user as elsewhere, but never set the role.
    auto standIn = servers_->standInSession(false);
    auto pg = servers_->pgSession(false);
    for (const hostdb::ServerObject& object : hostdb::serverObjects()) {
        SCOPED_TRACE(object.oracleName);
        // The arguments must fit in number and type, or PostgreSQL would report an unknown
        // function before it came to check the rights.
        const Values arguments = argumentsOf(object);
        const Call call = plainCall(object.oracleName, arguments.size());
        EXPECT_EQ(moduleError(*standIn, call.oracle, arguments), "ORA-01031: insufficient privileges");
        EXPECT_EQ(pgError(*pg, call.pg, arguments), "ORA-01031: insufficient privileges");
    }
}

// A number beyond the host's NUMBER is its overflow error, raised by the
// function in the host's words, whichever argument carries it.
TEST_F(PgServerObjects, ANumberBeyondTheHostsRangeIsItsOverflowError) {
    for (const hostdb::ServerObject& object : hostdb::serverObjects()) {
        Values arguments = argumentsOf(object);
        // One argument is made too large at a time while the others stay ordinary, so the error
        // can only come from that one. An object without arguments is passed over.
        for (size_t i = 0; i < arguments.size(); ++i) {
            // Dates and texts are skipped; only numeric arguments can carry the oversized value.
            if (arguments[i].kind() != db::ValueKind::Double)
                continue;
            SCOPED_TRACE(std::string(object.oracleName) + " argument " + std::to_string(i + 1));
            // A fresh copy for each position, so the value from the previous round does not carry
            // over.
            Values huge = arguments;
            // The host's NUMBER stays below 1e126, but a double holds 1e130 easily, so the value
            // can be bound and must be refused on the server's side.
            huge[i] = N(1e130);
            const Call call = plainCall(object.oracleName, huge.size());
            // These calls use the shared sessions, so each session must remain usable after a
            // failed statement: the next argument runs on the same one.
            const std::string standIn = moduleError(*servers_->standIn, call.oracle, huge);
            EXPECT_EQ(standIn, "ORA-01426: numeric overflow");
            EXPECT_EQ(pgError(*servers_->pg, call.pg, huge), standIn);
            EXPECT_EQ(moduleError(*servers_->viaDialect, call.oracle, huge), standIn) << "through the dialect";
        }
    }
}

}  // namespace
