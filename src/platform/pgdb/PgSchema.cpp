#include "platform/pgdb/PgSchema.h"

#include "platform/dialect/Tokenizer.h"
#include "platform/hostdb/Schema.h"
#include "platform/hostdb/schema/OwnerSchemas.h"
#include "platform/pgdb/PgOracleFunctions.h"
#include "platform/pgdb/PgServerObjects.h"
#include "platform/pgdb/PgSession.h"
#include "platform/pgdb/PgTransaction.h"
#include "platform/text/Numbers.h"

#include <regex>
#include <stdexcept>
#include <string_view>

namespace pgdb {

namespace {

// One statement of the stand-in's description for the server, token by token
// (the dialect's tokenizer: names in string literals stay as they are).
std::string translated(std::string_view sql, const std::string& owner) {
    using dialect::TokenKind;
    const std::vector<dialect::Token> tokens = dialect::tokenize(sql);
    // The significant token before index i, and the one after.
    auto previous = [&](size_t i, size_t steps) -> const dialect::Token* {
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
        const dialect::Token* p = previous(i, 1);
        return p && p->isWord(word);
    };
    std::string out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const dialect::Token& t = tokens[i];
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

// kaldo_sys: the server's clock and the role's password (described in
// PgSchema.h). The password check runs with the administrator's rights (the
// table of hashes is the administrator's alone) but answers only for a role
// the session's user belongs to; SYSDATE runs with the caller's, who reads
// the clock through the role.
void createSystemSchema(PgSession& admin) {
    admin.run("CREATE SCHEMA kaldo_sys");
    // pgcrypto may have been there before us, in a schema of its own.
    const char* findCrypto =
        "SELECT n.nspname FROM pg_catalog.pg_extension e JOIN pg_catalog.pg_namespace n ON n.oid = e.extnamespace "
        "WHERE e.extname = 'pgcrypto'";
    PgResult where = admin.run(findCrypto);
    if (where.rows.empty()) {
        admin.run("CREATE EXTENSION pgcrypto WITH SCHEMA kaldo_sys");
        where = admin.run(findCrypto);
    }
    const std::string crypto = '"' + serverName(where.rows.at(0).at(0).asText()) + '"';

    admin.run("CREATE TABLE kaldo_sys.server_clock ("
              "only_row boolean PRIMARY KEY DEFAULT true CHECK (only_row), "
              "offset_days double precision NOT NULL DEFAULT 0)");
    admin.run("INSERT INTO kaldo_sys.server_clock DEFAULT VALUES");
    // The offset is also the body of clock_offset_days(), which
    // set_clock_offset rewrites: SYSDATE is then an expression without a
    // table, which the server folds into every statement (one value a
    // statement, nothing read per row) and whose plans it makes again when
    // the offset changes.
    admin.run("CREATE FUNCTION kaldo_sys.clock_offset_days() RETURNS double precision LANGUAGE sql STABLE AS $$ "
              "SELECT 0::double precision $$");
    admin.run("CREATE FUNCTION kaldo_sys.set_clock_offset(p_days double precision) RETURNS void LANGUAGE plpgsql "
              "VOLATILE SET search_path = pg_catalog, pg_temp AS $$ BEGIN "
              "UPDATE kaldo_sys.server_clock SET offset_days = p_days; "
              "EXECUTE format('CREATE OR REPLACE FUNCTION kaldo_sys.clock_offset_days() RETURNS double precision "
              "LANGUAGE sql STABLE AS %L', format('SELECT %L::double precision', p_days)); END $$");
    admin.run("REVOKE ALL ON FUNCTION kaldo_sys.set_clock_offset(double precision) FROM PUBLIC");
    admin.run("CREATE FUNCTION kaldo_sys.sysdate() RETURNS timestamp(0) LANGUAGE sql STABLE AS $$ "
              "SELECT date_trunc('second', (statement_timestamp() AT TIME ZONE 'UTC') "
              "+ make_interval(secs => kaldo_sys.clock_offset_days() * 86400))::timestamp(0) $$");

    // The role's password goes into SET ROLE unquoted, where the server reads
    // it in upper case: it is hashed and checked that way.
    admin.run("CREATE TABLE kaldo_sys.role_password ("
              "role_name varchar(128) PRIMARY KEY, password_hash text NOT NULL)");
    admin.run("CREATE FUNCTION kaldo_sys.hash_role_password(password text) RETURNS text LANGUAGE sql VOLATILE "
              "SET search_path = pg_catalog, pg_temp AS $$ SELECT " + crypto + ".crypt(upper($1), " + crypto +
              ".gen_salt('bf', 8)) $$");
    admin.run("REVOKE ALL ON FUNCTION kaldo_sys.hash_role_password(text) FROM PUBLIC");
    admin.run("CREATE FUNCTION kaldo_sys.check_role_password(role text, password text) RETURNS boolean "
              "LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$ "
              "SELECT COALESCE((SELECT r.password_hash = " + crypto + ".crypt(upper($2), r.password_hash) "
              "FROM kaldo_sys.role_password r WHERE r.role_name = upper($1) AND EXISTS ("
              "SELECT 1 FROM pg_catalog.pg_roles g WHERE g.rolname = lower($1) "
              "AND pg_catalog.pg_has_role(session_user, g.oid, 'MEMBER'))), false) $$");

    admin.run("GRANT USAGE ON SCHEMA kaldo_sys TO kaldo_user");
    admin.run("GRANT SELECT ON kaldo_sys.server_clock TO kaldo_user");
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

std::string serverName(const std::string& oracleName) {
    static const std::regex kIdentifier("^[A-Za-z_][A-Za-z0-9_$#]*$");
    if (!std::regex_match(oracleName, kIdentifier))
        throw std::invalid_argument("not a database name: " + oracleName);
    return text::lower(oracleName);
}

bool hasServerContract(PgSession& admin) {
    return !admin.run("SELECT 1 FROM pg_catalog.pg_namespace WHERE nspname = 'kaldo_sys'").rows.empty();
}

void createServerContract(PgSession& admin) {
    // What the server says of objects that are there already is no news to
    // the administrator.
    admin.run("SET LOCAL client_min_messages = warning");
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
    // Which companies a user may see is the administrator's to say.
    admin.run("REVOKE INSERT, UPDATE, DELETE ON KALDO.EMPRESAS_PERMITIDAS_USUARIO FROM kaldo_user");
    for (const hostdb::schema::SequenceDef& sequence : hostdb::schema::sequences()) {
        admin.run(std::string("CREATE SEQUENCE ") + sequence.name);
        admin.run(std::string("GRANT USAGE, SELECT ON SEQUENCE ") + sequence.name + " TO kaldo_user");
    }
    createSystemSchema(admin);
    installOracleFunctions(admin);
    installServerObjects(admin);
}

void installSchema(PgSession& admin) {
    PgTransaction transaction(admin);
    createServerContract(admin);
    transaction.commit();
}

}  // namespace pgdb
