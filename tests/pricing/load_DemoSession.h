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
#include "support/Sql.h"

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

using Rows = testsupport::SqlRows;

inline Rows query(db::Connection& c, const std::string& sql, const db::BindList& binds = {}) {
    return testsupport::queryRows(c, sql, binds);
}
using testsupport::scalar;
inline void execute(db::Connection& c, const std::string& sql, const db::BindList& binds = {}) {
    testsupport::exec(c, sql, binds);
}

}  // namespace testpricing
