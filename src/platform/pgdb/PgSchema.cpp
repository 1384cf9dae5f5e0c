#include "platform/pgdb/PgSchema.h"

#include "platform/hostdb/Schema.h"
#include "platform/hostdb/dialect/Tokenizer.h"
#include "platform/hostdb/schema/OwnerSchemas.h"
#include "platform/pgdb/PgOracleFunctions.h"
#include "platform/pgdb/PgServerObjects.h"
#include "platform/pgdb/PgSession.h"

#include <string_view>

namespace pgdb {

namespace {

// One statement of the stand-in's description for the server, token by token
// (the dialect's tokenizer: names in string literals stay as they are).
std::string translated(std::string_view sql, const std::string& owner) {
    using hostdb::dialect::TokenKind;
    const std::vector<hostdb::dialect::Token> tokens = hostdb::dialect::tokenize(sql);
    // The significant token before index i, and the one after.
    auto previous = [&](size_t i, size_t steps) -> const hostdb::dialect::Token* {
        while (i-- > 0)
            if (!tokens[i].is(TokenKind::Space) && !tokens[i].is(TokenKind::Comment) && --steps == 0)
                return &tokens[i];
        return nullptr;
    };
    auto next = [&](size_t i) -> size_t {
        while (++i < tokens.size() && (tokens[i].is(TokenKind::Space) || tokens[i].is(TokenKind::Comment)))
            ;
        return i;
    };
    auto after = [&](size_t i, std::string_view word) {
        const hostdb::dialect::Token* p = previous(i, 1);
        return p && p->isWord(word);
    };
    std::string out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const hostdb::dialect::Token& t = tokens[i];
        if (!t.is(TokenKind::Word)) {
            out += t.text;
            continue;
        }
        // NUMBER(p[,s]) as numeric keeps the scale the server rounds to, so
        // the stand-in's rounding triggers have no counterpart.
        if (t.isWord("NUMBER")) {
            out += "numeric";
        } else if (t.isWord("VARCHAR2")) {
            out += "varchar";
        } else if (t.isWord("DATE")) {
            out += "timestamp(0)";
        } else if (t.isWord("WITHOUT") && next(i) < tokens.size() && tokens[next(i)].isWord("ROWID")) {
            i = next(i);
        } else if (t.isWord("HOSTDB_USER")) {
            out += "upper(session_user)";
            i = next(next(i));   // its ( )
        } else if ((after(i, "TABLE") || after(i, "VIEW")) && previous(i, 2) && previous(i, 2)->isWord("CREATE")) {
            // Tables and views are created in their owner's schema; an index
            // goes with its table.
            out += owner + "." + std::string(t.text);
        } else if (after(i, "FROM") || after(i, "JOIN") ||
                   (after(i, "ON") && next(i) < tokens.size() && tokens[next(i)].isOp("("))) {
            out += owner + "." + std::string(t.text);
        } else {
            out += t.text;
        }
    }
    return out;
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
        installOracleFunctions(admin);
        installServerObjects(admin);
        admin.run("COMMIT");
    } catch (...) {
        admin.run("ROLLBACK");
        throw;
    }
}

}  // namespace pgdb
