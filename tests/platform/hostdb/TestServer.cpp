#include "TestServer.h"

#include "platform/db/DbError.h"
#include "platform/hostdb/Admin.h"
#include "platform/hostdb/Schema.h"

#include <filesystem>

namespace hosttest {

namespace {

// Built once per test process and copied for each test: the password hashes
// are then the same, and the session verifies them once per process.
struct Template {
    testsupport::TempDir dir;
    std::string folder;
    explicit Template(bool withSchema) : folder(dir.file("template")) {
        if (withSchema)
            hostdb::createSchema(folder);
        else
            hostdb::Admin::createServer(folder);
        hostdb::Admin admin(folder);
        admin.createUser(kUser, kPassword);
        admin.setRolePassword("KALDO_USER", kRolePassword);
        admin.grantRole(kUser, "KALDO_USER");
    }
};

const std::string& templateFolder(bool withSchema) {
    static Template withTables(true), serverOnly(false);
    return withSchema ? withTables.folder : serverOnly.folder;
}

}  // namespace

TestServer::TestServer(bool withSchema) : folder_(dir_.file("server")) {
    std::filesystem::create_directories(folder_);
    for (const auto& entry : std::filesystem::directory_iterator(templateFolder(withSchema)))
        std::filesystem::copy_file(entry.path(), std::filesystem::path(folder_) / entry.path().filename());
}

std::unique_ptr<db::Connection> TestServer::connect(bool enableRole, const std::string& user,
                                                    const std::string& password) const {
    auto c = std::make_unique<db::Connection>();
    c->setParam("DriverID", "Ora");
    c->setParam("Database", folder_);
    c->setParam("User_Name", user);
    c->setParam("Password", password);
    c->open();
    if (enableRole)
        exec(*c, std::string("SET ROLE KALDO_USER IDENTIFIED BY ") + kRolePassword);
    return c;
}

db::Value firstValue(db::Connection& c, const std::string& sql, const db::BindList& binds) {
    const testsupport::SqlRows rows = testsupport::queryRows(c, sql, binds);
    return rows.empty() ? db::Value::text("<no rows>") : rows[0][0];
}

}  // namespace hosttest
