#include "support/Sql.h"

#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

namespace testsupport {

namespace {

void prepare(db::Statement& q, const std::string& sql, const db::BindList& binds) {
    q.setText(sql);
    for (const auto& [name, value] : binds)
        q.paramByName(name).setValue(value);
}

}  // namespace

SqlRows queryRows(db::Connection& c, const std::string& sql, const db::BindList& binds) {
    db::Statement q(c);
    prepare(q, sql, binds);
    q.open();
    SqlRows rows;
    rows.reserve(static_cast<size_t>(q.recordCount()));
    for (long r = 0; r < q.recordCount(); ++r)
        rows.push_back(q.row(r));
    return rows;
}

db::Value scalar(db::Connection& c, const std::string& sql, const db::BindList& binds) {
    const SqlRows rows = queryRows(c, sql, binds);
    return rows.empty() || rows[0].empty() ? db::Value() : rows[0][0];
}

std::int64_t exec(db::Connection& c, const std::string& sql, const db::BindList& binds) {
    db::Statement q(c);
    prepare(q, sql, binds);
    q.execSQL();
    return q.rowsAffected();
}

std::string errorOf(db::Connection& c, const std::string& sql, const db::BindList& binds) {
    try {
        db::Statement q(c);
        prepare(q, sql, binds);
        q.open();
    } catch (const db::DbError& e) {
        return e.what();
    }
    return "";
}

}  // namespace testsupport
