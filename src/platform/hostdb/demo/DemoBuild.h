#pragma once
// The demo database built for a given server day (days since 1899-12-30);
// createDemoDatabase passes the server's today. Tests pass a fixed day to
// compare two builds.
#include "platform/hostdb/DemoData.h"

namespace hostdb::demo {

DemoSettings buildDemoDatabase(const std::string& folder, const DemoOptions& options, double today);

// A password of `length` characters, upper-case letters and digits,
// beginning with a letter (as an unquoted Oracle password must).
std::string generatePassword(std::size_t length);

}  // namespace hostdb::demo
