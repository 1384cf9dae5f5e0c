#include "platform/db/Connection.h"

#include "platform/db/DbError.h"

#include <strings.h>

namespace db {

namespace {
bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }
}  // namespace

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::setParam(const std::string& name, const std::string& value) {
    for (auto& [n, v] : params_)
        if (sameName(n, name)) {
            v = value;
            return;
        }
    params_.emplace_back(name, value);
}

void Connection::removeParam(const std::string& name) {
    std::erase_if(params_, [&](const auto& p) { return sameName(p.first, name); });
}

std::optional<std::string> Connection::param(const std::string& name) const {
    for (const auto& [n, v] : params_)
        if (sameName(n, name))
            return v;
    return std::nullopt;
}

void Connection::open() {
    if (session_)
        return;
    auto driver = driverFor(param("DriverID").value_or("Ora"));
    session_ = driver->connect(params_);
    if (afterConnect) {
        try {
            afterConnect(*this);
        } catch (...) {
            session_.reset();
            throw;
        }
    }
}

void Connection::close() { session_.reset(); }

Session& Connection::session() {
    if (!session_)
        throw DbError("A conexão com o banco de dados está fechada");
    return *session_;
}

FieldType Connection::mappedType(const ColumnInfo& c) {
    switch (c.type) {
    case FieldType::FmtBcd:
        if (c.precision >= 0 && c.precision <= 38 && c.scale >= 1 && c.scale <= 38)
            return FieldType::Double;
        break;
    case FieldType::Bcd:
        if (c.scale == 0) {
            if (c.precision >= 0 && c.precision <= 2) return FieldType::SByte;
            if (c.precision >= 3 && c.precision <= 4) return FieldType::Int16;
            if (c.precision >= 5 && c.precision <= 8) return FieldType::Int32;
        }
        break;
    case FieldType::DateTime:
        return FieldType::DateTimeStamp;
    default:
        break;
    }
    return c.type;
}

Connection::Transaction::Transaction(Connection& c) : connection_(c) { connection_.session().beginTransaction(); }

Connection::Transaction::~Transaction() {
    if (open_) {
        try {
            connection_.session().rollback();
        } catch (const std::exception&) {
            // A destructor cannot report; the session discards the work when
            // it closes in any case.
        }
    }
}

void Connection::Transaction::commit() {
    connection_.session().commit();
    open_ = false;
}

void Connection::Transaction::rollback() {
    connection_.session().rollback();
    open_ = false;
}

}  // namespace db
