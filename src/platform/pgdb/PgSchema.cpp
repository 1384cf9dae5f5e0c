#include "platform/pgdb/PgSchema.h"

#include "platform/hostdb/Schema.h"
#include "platform/hostdb/schema/OwnerSchemas.h"
#include "platform/pgdb/PgSession.h"

#include <regex>

namespace pgdb {

namespace {

std::string translated(std::string sql, const std::string& owner) {
    // NUMBER(p[,s]) and NUMBER: numeric keeps the scale the server rounds to,
    // so the stand-in's rounding triggers have no counterpart.
    sql = std::regex_replace(sql, std::regex(R"(\bNUMBER\s*\()"), "numeric(");
    sql = std::regex_replace(sql, std::regex(R"(\bNUMBER\b)"), "numeric");
    sql = std::regex_replace(sql, std::regex(R"(\bVARCHAR2\s*\()"), "varchar(");
    sql = std::regex_replace(sql, std::regex(R"(\bDATE\b)"), "timestamp(0)");
    sql = std::regex_replace(sql, std::regex(R"(\)\s*WITHOUT ROWID)"), ")");
    sql = std::regex_replace(sql, std::regex(R"(HOSTDB_USER\(\))"), "upper(session_user)");
    // Tables and views are created in their owner's schema; an index goes
    // with its table.
    sql = std::regex_replace(sql, std::regex(R"(^(\s*CREATE (TABLE|VIEW) )(\w+))"),
                             "$1" + owner + ".$3");
    sql = std::regex_replace(sql, std::regex(R"(\bON (\w+) \()"), "ON " + owner + ".$1 (");
    sql = std::regex_replace(sql, std::regex(R"(\b(FROM|JOIN) (\w+)\b)"), "$1 " + owner + ".$2");
    return sql;
}

}  // namespace

std::vector<std::string> ownerStatementsForServer(const std::string& owner) {
    std::vector<std::string> out;
    for (const char* statement : hostdb::schema::ownerStatements(owner)) {
        const std::string text = statement;
        if (text.find("CREATE TRIGGER") != std::string::npos)
            continue;
        out.push_back(translated(text, owner));
    }
    return out;
}

void installSchema(PgSession& admin) {
    admin.run("BEGIN");
    try {
        admin.run("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'kaldo_user') THEN "
                  "CREATE ROLE kaldo_user NOLOGIN; END IF; END $$");
        for (const char* owner : hostdb::ownerNames()) {
            admin.run(std::string("CREATE SCHEMA ") + owner);
            for (const std::string& statement : ownerStatementsForServer(owner))
                admin.run(statement);
            admin.run(std::string("GRANT USAGE ON SCHEMA ") + owner + " TO kaldo_user");
            admin.run(std::string("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA ") + owner +
                      " TO kaldo_user");
        }
        admin.run("COMMIT");
    } catch (...) {
        admin.run("ROLLBACK");
        throw;
    }
}

}  // namespace pgdb
