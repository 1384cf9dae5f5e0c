#include "support/DatabaseDump.h"

#include "platform/pgdb/PgSession.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

namespace testsupport {

namespace {

// Every row of every table of every database file in `folder`, as text,
// read through a connection of its own (what is committed). The server's
// sequences are rows of SYSTEM.db, so a sequence value taken shows here too.
Dump dumpFolder(const std::string& folder) {
    Dump dump;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".db")
            continue;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(entry.path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::vector<std::string> tables;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const auto& table : tables) {
            // The server's list of sessions, which every logon changes (the
            // server's is no table), with its key's counter.
            if (entry.path().filename() == "SYSTEM.db" && (table == "SESSIONS" || table == "sqlite_sequence"))
                continue;
            auto& lines = dump[entry.path().filename().string() + "/" + table];
            const std::string sql = "SELECT * FROM \"" + table + "\" ORDER BY rowid";
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
                // WITHOUT ROWID tables: by every column.
                sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY 1").c_str(), -1, &st, nullptr);
            }
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string line;
                for (int c = 0; c < sqlite3_column_count(st); ++c) {
                    const auto* v = sqlite3_column_text(st, c);
                    line += (v ? reinterpret_cast<const char*>(v) : "<null>") + std::string("|");
                }
                lines.push_back(line);
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
    }
    return dump;
}

// The same on the server: every row of every table of every schema but the
// server's own, and the value of every sequence, read by the administrator.
Dump dumpServer(const DemoCopy& copy) {
    const auto admin = administratorSession(copy);
    Dump dump;
    const auto tables = admin->run(
        "SELECT table_schema || '.' || table_name, format('SELECT t::text FROM %I.%I t ORDER BY 1', table_schema, "
        "table_name) FROM information_schema.tables WHERE table_type = 'BASE TABLE' AND table_schema NOT IN "
        "('pg_catalog', 'information_schema') ORDER BY 1");
    for (const auto& table : tables.rows) {
        auto& lines = dump[table[0].asText()];
        for (const auto& row : admin->run(table[1].asText()).rows)
            lines.push_back(row[0].asText());
    }
    for (const auto& sequence : admin->run("SELECT schemaname || '.' || sequencename, last_value::text "
                                           "FROM pg_sequences").rows)
        dump["sequence " + sequence[0].asText()] = {sequence[1].isNull() ? "<null>" : sequence[1].asText()};
    return dump;
}

}  // namespace

Dump dumpDatabase(const DemoCopy& copy) {
    Dump dump = copy.backend == Backend::Postgres ? dumpServer(copy) : dumpFolder(copy.settings.folder);
    EXPECT_FALSE(dump.empty());
    return dump;
}

}  // namespace testsupport
