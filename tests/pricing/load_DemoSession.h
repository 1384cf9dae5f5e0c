#pragma once
// A connection to a demo database opened as the module opens it (role,
// national-language parameters, company), and small query helpers for
// tests that compute expected figures on their own.
#include "calc_RowBuilder.h"
#include "data/GlobalLibrary.h"
#include "platform/db/Statement.h"
#include "platform/hostdb/DemoData.h"
#include "platform/text/Numbers.h"
#include "support/DemoConnection.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testpricing {

class DemoSession {
public:
    explicit DemoSession(const hostdb::DemoSettings& demo, double company = 1) {
        library_ = std::make_unique<data::TGlobal_Library>();
        testsupport::connectToDemo(*library_, demo, text::formatNumber(company));
    }
    db::Connection& connection() { return library_->DBXConnection; }

private:
    std::unique_ptr<data::TGlobal_Library> library_;
};

using Binds = std::initializer_list<std::pair<const char*, db::Value>>;
using Rows = std::vector<std::vector<db::Value>>;

// Every row of a query.
inline Rows query(db::Connection& c, const std::string& sql, Binds binds = {}) {
    db::Statement q(c);
    q.setText(sql);
    for (const auto& [name, value] : binds)
        q.paramByName(name).setValue(value);
    q.open();
    Rows rows;
    for (q.first(); !q.eof(); q.next()) {
        std::vector<db::Value> row;
        for (int i = 0; i < q.fieldCount(); ++i)
            row.push_back(q.field(i).value());
        rows.push_back(std::move(row));
    }
    return rows;
}

// The first column of the first row (null without rows).
inline db::Value scalar(db::Connection& c, const std::string& sql, Binds binds = {}) {
    Rows rows = query(c, sql, binds);
    return rows.empty() ? db::Value() : rows[0][0];
}

inline void execute(db::Connection& c, const std::string& sql, Binds binds = {}) {
    db::Statement q(c);
    q.setText(sql);
    for (const auto& [name, value] : binds)
        q.paramByName(name).setValue(value);
    q.execSQL();
}

}  // namespace testpricing
