#pragma once
// Administration of the host database on a PostgreSQL server, over a session
// of the administrator who installed it: users as login roles, the role
// KALDO_USER and its password, role grants, the companies each user may see
// and the server clock. Used by the demo generator, the tests and the CLI; the
// module never calls it. Names are host names ("ANALISTA", "KALDO_USER"); on
// the server they are lower case.
#include <string>
#include <vector>

namespace pgdb {

class PgSession;

class PgAdmin {
public:
    explicit PgAdmin(PgSession& admin) : admin_(admin) {}

    // A login role that inherits nothing (it reads nothing until it enables
    // KALDO_USER with the role's password), member of KALDO_USER, its
    // password kept as the server's SCRAM verifier computed here. A user that
    // exists gets the new password; a role that is not a plain user (a
    // superuser, a role administrator, KALDO_USER itself) is refused.
    void createUser(const std::string& user, const std::string& password);
    void setRolePassword(const std::string& role, const std::string& password);
    void grantRole(const std::string& user, const std::string& role);
    void revokeRole(const std::string& user, const std::string& role);
    void permitCompany(const std::string& user, double company);

    // The server clock: the server's UTC time shifted by `offsetDays`.
    // Takes effect at the next statement of every session.
    void setClockOffsetDays(double offsetDays);
    double clockOffsetDays() const;

private:
    // Runs a statement whose names are put in by the server's own quoting
    // (format with %I and %L), from `values` bound as parameters.
    void runFormatted(const std::string& pattern, const std::vector<std::string>& values);

    PgSession& admin_;
};

}  // namespace pgdb
