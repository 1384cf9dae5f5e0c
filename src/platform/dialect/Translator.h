#pragma once
// Rewrites one statement of the host's SQL for its target (the stand-in's
// SQLite or a PostgreSQL server): DUAL, SYSDATE, USER,
// ROWNUM limits, sequences, named binds, server functions and table functions,
// DECODE, NVL, the outer-join mark, Oracle's NULL-as-empty concatenation,
// decimal division, NULLS LAST ordering and the server's column names.
#include "platform/dialect/ServerObjects.h"
#include "platform/dialect/Tokenizer.h"
#include "platform/dialect/Translation.h"

#include <span>
#include <string>
#include <vector>

namespace dialect {

// Records of the cursor FOR loops around a statement, upper case; `r.col`
// of one of them becomes a parameter filled from the loop's current row.
using RecordScope = std::vector<std::string>;

// Deepest nesting of parentheses and PL/SQL constructs accepted.
inline constexpr int kMaxNesting = 200;

// `tokens`: the significant tokens of one SELECT, WITH, INSERT, UPDATE or
// DELETE, without a trailing ';'. Throws db::DbError with the server's
// message for anything outside the dialect.
Translation translateSql(std::span<const Token> tokens, const RecordScope& records = {},
                         SqlTarget target = SqlTarget::Sqlite);

// A call of a server procedure with the argument tokens between its
// parentheses (empty without them): "SELECT <sqliteName>(args)".
Translation translateCall(const ServerObject& procedure, std::span<const Token> arguments,
                          const RecordScope& records = {}, SqlTarget target = SqlTarget::Sqlite);

}  // namespace dialect
