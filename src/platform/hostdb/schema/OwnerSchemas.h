#pragma once
// The tables, views, indexes and triggers of each owner's file, and the
// sequences of the server. Used by createSchema and by the demo generator,
// which fills the tables before it starts the sequences after its own keys.
#include <span>
#include <string>
#include <string_view>

namespace hostdb::schema {

struct SequenceDef {
    const char* name;    // "KALDO_VEN.SQ_ITEM_PRECO"
    const char* table;   // the table whose key it feeds, owner-qualified
    const char* column;  // that key column
};

// Every sequence of the server.
std::span<const SequenceDef> sequences();

// "<folder>/<OWNER>.db"
std::string ownerFile(const std::string& folder, std::string_view owner);

// The statements that create one owner's objects, to run on a connection
// whose main database is that owner's file. Views name only tables of their
// own owner (SQLite resolves a view's names in its own file).
std::span<const char* const> ownerStatements(std::string_view owner);

// Creates every owner file with its objects, each in one transaction. The
// files must not exist yet.
void createOwnerFiles(const std::string& folder);

// Puts every owner file in WAL mode (kept in the file).
void useWriteAheadLog(const std::string& folder);

// Creates every sequence starting after the largest key of its table.
void createSequences(const std::string& folder);

}  // namespace hostdb::schema
