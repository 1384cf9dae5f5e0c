#pragma once
// Values as the CLI prints them in tab-separated rows.
#include "platform/db/Value.h"

#include <string>

namespace cli {

// One cell: empty for null, numbers with '.' at full precision, dates as
// dd/mm/yyyy hh:nn:ss, texts with tabs and line breaks turned into spaces so
// that every row stays on one line.
std::string tsvCell(const db::Value& v);

}  // namespace cli
