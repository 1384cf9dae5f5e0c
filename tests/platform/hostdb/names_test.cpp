// Oracle allows # and $ inside unquoted names; SQLite reads them only
// between quotes, so every kind of statement must quote such names.
#include "platform/dialect/Tokenizer.h"
#include "platform/dialect/Translator.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    const char* sql;
};

TEST(DialectNames, HashAndDollarNamesAreQuotedInEveryStatement) {
    const NameCase cases[] = {
        {"Select", "SELECT A$ FROM KALDO_VEN.T# WHERE A$ = 1"},
        {"Update", "UPDATE KALDO_VEN.T# SET A$ = 1"},
        {"Delete", "DELETE FROM KALDO_VEN.T# WHERE A$ = 1"},
        {"Insert", "INSERT INTO KALDO_VEN.T# (A$, B) VALUES (1, 2)"},
    };
    for (const auto& c : cases) {
        const auto tokens = dialect::significant(c.sql);
        const std::string sql = dialect::translateSql(tokens).sql;
        EXPECT_NE(sql.find("\"T#\""), std::string::npos) << c.name << ": " << sql;
        EXPECT_NE(sql.find("\"A$\""), std::string::npos) << c.name << ": " << sql;
    }
}

}  // namespace
