/*
 * Manages login roles, role grants, permitted companies and the clock offset by sending SQL
 * through the administrator's session. Names pass through hostName and then serverName before they
 * reach a role statement, while the tables written here keep the host's form. Ordinary statements
 * bind their values; role statements go through runFormatted, which lets the server quote them.
 */
#include "platform/pgdb/PgAdmin.h"

#include "platform/db/DbError.h"
#include "platform/pgdb/PgSchema.h"
#include "platform/pgdb/PgSession.h"
#include "platform/text/Numbers.h"

namespace pgdb {

namespace {

// The host's name of a user or role: trimmed, upper case, a valid name.
std::string hostName(const std::string& name) {
    const std::string host = text::upper(text::trim(name));
    serverName(host);
    return host;
}

}  // namespace

// Takes two trips, since statements such as CREATE ROLE accept no bound parameters: the first has
// the server build the text, the second runs it. Two values give "SELECT format($1, $2::text,
// $3::text)", with the pattern as $1. The casts are needed because format takes arguments of any
// type and could not infer one.
void PgAdmin::runFormatted(const std::string& pattern, const std::vector<std::string>& values) {
    std::string call = "SELECT format($1";
    std::vector<db::Value> parameters{db::Value::text(pattern)};
    for (const std::string& value : values) {
        parameters.push_back(db::Value::text(value));
        call += ", $" + std::to_string(parameters.size()) + "::text";
    }
    admin_.run(admin_.run(call + ")", parameters).rows.at(0).at(0).asText());
}

void PgAdmin::createUser(const std::string& user, const std::string& password) {
    const std::string host = hostName(user);
    const std::string name = serverName(host);
    const PgResult existing = admin_.run(
        "SELECT rolsuper OR rolcreaterole OR rolbypassrls OR NOT rolcanlogin OR rolname = 'kaldo_user' "
        "FROM pg_catalog.pg_roles WHERE rolname = $1",
        {db::Value::text(name)});
    // No row means a new role, "f" a plain user to alter, and "t" a role that must not be taken
    // over.
    if (!existing.rows.empty() && existing.rows[0][0].asText() == "t")
        throw db::DbError("ORA-01920: user name '" + host + "' conflicts with another user or role name");
    // PostgreSQL stores a ready verifier as it is, so the password itself never appears in the
    // statement text.
    const std::string verifier = admin_.passwordVerifier(name, password);
    runFormatted(existing.rows.empty() ? "CREATE ROLE %I LOGIN NOINHERIT PASSWORD %L"
                                       : "ALTER ROLE %I LOGIN NOINHERIT PASSWORD %L",
                 {name, verifier});
    grantRole(host, "KALDO_USER");
    // The role's password is checked before the role is enabled.
    runFormatted("GRANT USAGE ON SCHEMA kaldo_sys TO %I", {name});
}

void PgAdmin::setRolePassword(const std::string& role, const std::string& password) {
    // A second call for the same role replaces its hash instead of failing on the duplicate name.
    admin_.run("INSERT INTO kaldo_sys.role_password (role_name, password_hash) "
               "VALUES ($1, kaldo_sys.hash_role_password($2)) "
               "ON CONFLICT (role_name) DO UPDATE SET password_hash = EXCLUDED.password_hash",
               {db::Value::text(hostName(role)), db::Value::text(password)});
}

// MEMBER counts membership even when the user does not inherit the role's rights; USAGE would miss
// the NOINHERIT users made by createUser.
void PgAdmin::grantRole(const std::string& user, const std::string& role) {
    const std::string roleName = serverName(hostName(role)), userName = serverName(hostName(user));
    // Granted once: the server would only say again that it is.
    if (admin_.run("SELECT pg_catalog.pg_has_role($1::name, $2::name, 'MEMBER')",
                   {db::Value::text(userName), db::Value::text(roleName)})
            .rows.at(0)
            .at(0)
            .asText() != "t")
        runFormatted("GRANT %I TO %I", {roleName, userName});
}

void PgAdmin::revokeRole(const std::string& user, const std::string& role) {
    runFormatted("REVOKE %I FROM %I", {serverName(hostName(role)), serverName(hostName(user))});
}

void PgAdmin::permitCompany(const std::string& user, double company) {
    const std::string host = hostName(user);
    // The role is looked up by its server name, but the row below stores the host name.
    if (admin_.run("SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = $1", {db::Value::text(serverName(host))})
            .rows.empty())
        throw db::DbError("ORA-01918: user '" + host + "' does not exist");
    admin_.run("INSERT INTO kaldo.empresas_permitidas_usuario (usuario, codigo_empresa) VALUES ($1, $2) "
               "ON CONFLICT DO NOTHING",
               {db::Value::text(host), db::Value::number(company)});
}

// Fractions of a day count: 0.5 shifts the clock by twelve hours.
void PgAdmin::setClockOffsetDays(double offsetDays) {
    admin_.run("SELECT kaldo_sys.set_clock_offset($1::double precision)", {db::Value::number(offsetDays)});
}

double PgAdmin::clockOffsetDays() const {
    return admin_.run("SELECT offset_days FROM kaldo_sys.server_clock").rows.at(0).at(0).asDouble();
}

}  // namespace pgdb
