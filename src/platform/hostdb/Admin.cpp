#include "platform/hostdb/Admin.h"

#include "platform/hostdb/engine/OraError.h"
#include "platform/hostdb/engine/Passwords.h"
#include "platform/hostdb/engine/Sqlite.h"
#include "platform/hostdb/engine/SystemDb.h"
#include "platform/hostdb/schema/OwnerSchemas.h"
#include "platform/text/Numbers.h"

#include <filesystem>

namespace hostdb {

namespace {

std::string upperName(const std::string& name) { return text::upper(text::trim(name)); }

void requireName(const std::string& name, const char* what) {
    if (name.empty())
        throw std::invalid_argument(std::string("empty ") + what + " name");
}

}  // namespace

Admin::Admin(std::string folder) : folder_(std::move(folder)) {}

void Admin::createServer(const std::string& folder) { SystemDb::create(folder); }

void Admin::createUser(const std::string& user, const std::string& password) {
    const std::string name = upperName(user);
    requireName(name, "user");
    SystemDb(folder_).putUser(name, hashPassword(password));
}

// The role's password travels unquoted in SET ROLE, where the server reads it
// as an identifier, in upper case: it is kept that way.
void Admin::setRolePassword(const std::string& role, const std::string& password) {
    const std::string name = upperName(role);
    requireName(name, "role");
    SystemDb(folder_).putRole(name, hashPassword(text::upper(password)));
}

void Admin::grantRole(const std::string& user, const std::string& role) {
    SystemDb(folder_).grant(upperName(user), upperName(role));
}

void Admin::revokeRole(const std::string& user, const std::string& role) {
    SystemDb(folder_).revoke(upperName(user), upperName(role));
}

void Admin::permitCompany(const std::string& user, double company) {
    SystemDb system(folder_);   // the folder must hold a server
    const std::string name = upperName(user);
    if (!system.userHash(name))
        raise("ORA-01918: user '" + name + "' does not exist");
    const std::string file = schema::ownerFile(folder_, "KALDO");
    if (!std::filesystem::is_regular_file(file))
        raise(ora::kTableNotFound);
    auto db = sql::open(file, SQLITE_OPEN_READWRITE, "Cannot open " + file);
    sqlite3_busy_timeout(db.get(), 10000);
    auto stmt = sql::prepare(db.get(),
                             "INSERT INTO EMPRESAS_PERMITIDAS_USUARIO(USUARIO, CODIGO_EMPRESA) "
                             "SELECT ?1, ?2 WHERE NOT EXISTS (SELECT 1 FROM EMPRESAS_PERMITIDAS_USUARIO "
                             "WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2)");
    sqlite3_bind_text(stmt.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt.get(), 2, company);
    sql::runToEnd(stmt.get());
}

void Admin::createSequence(const std::string& qualifiedName, double startWith) {
    const std::string name = upperName(qualifiedName);
    if (name.find('.') == std::string::npos)
        throw std::invalid_argument("a sequence name needs its owner: " + qualifiedName);
    SystemDb(folder_).createSequence(name, startWith);
}

void Admin::setClockOffsetDays(double offsetDays) { SystemDb(folder_).setClockOffsetDays(offsetDays); }

double Admin::clockOffsetDays() const { return SystemDb(folder_).clockOffsetDays(); }

}  // namespace hostdb
