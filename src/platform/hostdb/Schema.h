#pragma once
// The host database's owners, tables and views, created in the stand-in's
// folder: one SQLite file per owner (KALDO.db, KALDO_VEN.db, KALDO_MAT.db,
// KALDO_PCP.db), plus the server's own files (security, sequences, settings).
#include <span>
#include <string>

namespace hostdb {

// Owners, attached under these names on every session.
std::span<const char* const> ownerNames();

// Creates the folder and every owner file with all tables, views and indexes,
// and the sequences. Fails (std::runtime_error) when the folder already holds
// a database.
void createSchema(const std::string& folder);

}  // namespace hostdb
