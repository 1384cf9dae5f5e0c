#pragma once
// Everything a demo copy holds, as text, to tell whether something wrote to
// it: every row of every table, and on the server every sequence's value;
// not the list of sessions, which a logon changes.
#include "support/DemoDb.h"

#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Table (file/table on the stand-in, schema.table on the server) -> its rows.
using Dump = std::map<std::string, std::vector<std::string>>;

// Read through a connection of its own: what is committed.
Dump dumpDatabase(const DemoCopy& copy);

}  // namespace testsupport
