#include "TestServer.h"

#include "platform/db/DbError.h"
#include "platform/hostdb/Admin.h"
#include "platform/hostdb/Schema.h"

namespace hosttest {

TestServer::TestServer(bool withSchema) : folder_(dir_.file("server")) {
    if (withSchema)
        hostdb::createSchema(folder_);
    else
        hostdb::Admin::createServer(folder_);
    hostdb::Admin admin(folder_);
    admin.createUser(kUser, kPassword);
    admin.setRolePassword("KALDO_USER", kRolePassword);
    admin.grantRole(kUser, "KALDO_USER");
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
    db::Statement q(c);
    q.setText(sql);
    for (const auto& [name, value] : binds)
        q.paramByName(name).setValue(value);
    q.open();
    if (q.isEmpty())
        return db::Value::text("<no rows>");
    return q.field(0).value();
}

std::int64_t exec(db::Connection& c, const std::string& sql, const db::BindList& binds) {
    db::Statement q(c);
    q.setText(sql);
    for (const auto& [name, value] : binds)
        q.paramByName(name).setValue(value);
    q.execSQL();
    return q.rowsAffected();
}

std::string errorOf(db::Connection& c, const std::string& sql, const db::BindList& binds) {
    try {
        db::Statement q(c);
        q.setText(sql);
        for (const auto& [name, value] : binds)
            q.paramByName(name).setValue(value);
        q.open();
    } catch (const db::DbError& e) {
        return e.what();
    }
    return "";
}

}  // namespace hosttest
