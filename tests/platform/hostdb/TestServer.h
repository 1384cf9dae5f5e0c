#pragma once
// A stand-in server in a temporary folder for the engine's tests: the owners'
// schema, a user "ana" granted the role, and connections through the
// data-access layer exactly as the module opens them.
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "support/Sql.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace hosttest {

inline constexpr const char* kUser = "ana";
inline constexpr const char* kPassword = "Segredo-1";
inline constexpr const char* kRolePassword = "ROLEPW2024";

class TestServer {
public:
    // `withSchema`: the owners' tables (createSchema); otherwise only the
    // server's own file.
    explicit TestServer(bool withSchema = true);
    const std::string& folder() const { return folder_; }

    // Logged on as `user`; with `enableRole` the role is set as the module does.
    std::unique_ptr<db::Connection> connect(bool enableRole = true, const std::string& user = kUser,
                                            const std::string& password = kPassword) const;

private:
    testsupport::TempDir dir_;
    std::string folder_;
};

// One server and one connection that the cases of a parameterised suite
// share: created in SetUpTestSuite, destroyed in TearDownTestSuite.
struct SharedServer {
    TestServer server;
    std::unique_ptr<db::Connection> connection = server.connect();
};

// Runs `sql` and returns the value of the first column of its first row
// ("<no rows>" as text without one, which reads well in a failed assertion).
db::Value firstValue(db::Connection& c, const std::string& sql, const db::BindList& binds = {});
using testsupport::errorOf;
using testsupport::exec;

}  // namespace hosttest
