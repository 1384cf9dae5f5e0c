#pragma once
// A database connection: named parameters (names matched without regard to
// case), open with an after-connect hook, close; the session that statements
// run on; the type-mapping rules applied to every result column; an explicit
// transaction guard; the policy of commit groups. A connection and its
// statements are used by one thread at a time; a thread that works on its
// own opens its own connection.
#include "platform/db/CommitPolicy.h"
#include "platform/db/Driver.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace db {

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Parameters. "DriverID" picks the driver, "Database", "User_Name" and
    // "Password" are read by it; any other name is stored as it is.
    void setParam(const std::string& name, const std::string& value);
    void removeParam(const std::string& name);
    std::optional<std::string> param(const std::string& name) const;
    const ParamList& params() const { return params_; }

    // Runs inside open(), after the session exists. An exception from it
    // leaves the connection closed and reaches the caller of open().
    std::function<void(Connection&)> afterConnect;

    void open();
    void close();
    bool connected() const { return session_ != nullptr; }

    // The open session; throws DbError when the connection is closed.
    Session& session();

    // How the long operations that write on this connection commit
    // (CommitGroup.h); the module's settings choose it.
    CommitPolicy commitPolicy;

    // The connection's delivered type for a column the driver reports.
    static FieldType mappedType(const ColumnInfo& driverColumn);

    // Explicit transaction, rolled back on destruction unless committed.
    class Transaction {
    public:
        explicit Transaction(Connection& c);
        ~Transaction();
        void commit();
        void rollback();
    private:
        Connection& connection_;
        bool open_ = true;
    };

private:
    ParamList params_;
    std::unique_ptr<Session> session_;
};

}  // namespace db
