#pragma once
// The dialect's failures in the host's own words ("ORA-nnnnn: text"), as a
// db::DbError the client reads whichever database answers.
#include "platform/db/DbError.h"
#include "platform/db/ServerErrors.h"

#include <string>

namespace dialect {

namespace ora = ::db::ora;

[[noreturn]] inline void raise(const std::string& message) { throw db::DbError(message); }

// "ORA-03001" for what the dialect leaves out.
[[noreturn]] inline void unsupported(const std::string& what) { raise("ORA-03001: unimplemented feature: " + what); }

// "ORA-00904: "X": invalid identifier", with each dotted part quoted and in
// upper case as the server shows it.
std::string invalidIdentifier(const std::string& name);

// "item_preco.preco" -> "ITEM_PRECO"."PRECO", as the server names columns.
std::string quotedParts(const std::string& dotted);

}  // namespace dialect
