#pragma once
// The backend interface under the data-access layer. A driver opens sessions
// from connection parameters; a session runs one statement at a time with
// named binds and answers with columns and rows. The stand-in of the host
// database is one driver; a real Oracle client could be another.
#include "platform/db/Value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace db {

// Column type classes as the driver reports them (the type-mapping table of
// the connection maps some of them to the delivered type).
enum class FieldType {
    Unknown,
    SByte, Int16, Int32, Int64,
    Double,
    Bcd,        // decimal with precision and scale
    FmtBcd,     // formatted decimal with precision and scale
    Text,
    Date, DateTime, DateTimeStamp,
};

struct ColumnInfo {
    std::string name;
    FieldType type = FieldType::Unknown;
    int precision = 0;
    int scale = 0;
};

// Named bind values, names without the leading ':' (compared without regard
// to case by the driver).
using BindList = std::vector<std::pair<std::string, Value>>;

// Rows of one statement, read forward.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const std::vector<ColumnInfo>& columns() const = 0;
    // Fills `row` with the next row; false at the end.
    virtual bool fetch(std::vector<Value>& row) = 0;
};

class Session {
public:
    virtual ~Session() = default;
    // Runs one statement or PL/SQL block. A query answers with a cursor; any
    // other statement answers with an empty cursor (no columns) and sets
    // `rowsAffected` when given.
    virtual std::unique_ptr<Cursor> run(const std::string& sql, const BindList& binds,
                                        std::int64_t* rowsAffected = nullptr) = 0;
    // Explicit transaction, used by features that must be able to write
    // nothing and by commit groups (CommitGroup.h). Until commit() or
    // rollback(), nothing is committed on its own: the COMMIT that ends a
    // PL/SQL block, and COMMIT or ROLLBACK sent as statements, do not end it
    // (a driver for a server that would commit them keeps them from doing
    // so); a failing statement or block undoes only its own work.
    virtual void beginTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Savepoints inside the explicit transaction; `name` is an identifier
    // (letters, digits and '_'). rollbackToSavepoint undoes what was done
    // since the savepoint and keeps it set; releaseSavepoint forgets it,
    // keeping the work. When the transaction was lost (the server ended it
    // on an error) rollbackToSavepoint ends it and raises an error. After a
    // failure inside a savepoint, the client rolls back to the savepoint
    // before anything else: a server may leave the failed block's earlier
    // work in place and refuse every other statement until then. Inside a
    // savepoint, a server's driver may send a block that only writes with
    // the next call, at the latest releaseSavepoint, which then raises the
    // block's failure; such a block's rows affected read 0.
    virtual void savepoint(const std::string& name) = 0;
    virtual void rollbackToSavepoint(const std::string& name) = 0;
    virtual void releaseSavepoint(const std::string& name) = 0;

    // Whether every call that waits for an answer costs a round trip to a
    // server: callers then send small units of work together.
    virtual bool answersByRoundTrip() const { return false; }
};

// Connection parameters, names kept as given (lookups ignore case).
using ParamList = std::vector<std::pair<std::string, std::string>>;

class Driver {
public:
    virtual ~Driver() = default;
    virtual std::unique_ptr<Session> connect(const ParamList& params) = 0;
};

// The driver for a DriverID ("Ora": the host database). Throws DbError for an
// unknown id.
std::shared_ptr<Driver> driverFor(const std::string& driverId);
// Replaces the driver of an id (tests install a recording driver this way);
// nullptr restores the built-in one.
void overrideDriver(const std::string& driverId, std::shared_ptr<Driver> driver);

}  // namespace db
