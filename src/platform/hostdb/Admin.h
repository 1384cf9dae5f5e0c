#pragma once
// Administration of a stand-in server folder, outside any session: users and
// their password hashes, the role KALDO_USER and its password hash, role
// grants, the companies each user may see, sequences and the server clock.
// Used by the demo generator, the tests and the CLI; the module never calls it.
#include <string>

namespace hostdb {

class Admin {
public:
    explicit Admin(std::string folder);

    // Creates the folder (when missing) and an empty SYSTEM.db in it; fails
    // when the folder already holds one.
    static void createServer(const std::string& folder);

    void createUser(const std::string& user, const std::string& password);
    void setRolePassword(const std::string& role, const std::string& password);
    void grantRole(const std::string& user, const std::string& role);
    void revokeRole(const std::string& user, const std::string& role);
    void permitCompany(const std::string& user, double company);

    void createSequence(const std::string& qualifiedName, double startWith = 1);

    // The server clock: machine UTC shifted by `offsetDays` (e.g. -3.0/24 for
    // a server three hours behind UTC). Takes effect at the next statement of
    // every session.
    void setClockOffsetDays(double offsetDays);
    double clockOffsetDays() const;

private:
    std::string folder_;
};

}  // namespace hostdb
