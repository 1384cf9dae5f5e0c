#pragma once
// The demo database on a PostgreSQL server: the stand-in's demo for the same
// scale and seed, built in a temporary folder and copied table by table, so
// both backends hold the same rows.
#include "platform/hostdb/DemoData.h"

#include <functional>
#include <optional>
#include <string>

namespace pgdb {

class PgSession;

// Copies every table of every owner of the stand-in folder into the owner's
// schema on the server (dates as timestamp(0), to the second), then starts
// each sequence after the largest key of its table, as the stand-in does.
// Runs inside a transaction the caller holds.
void copyStandInToServer(PgSession& admin, const std::string& standInFolder,
                         const std::function<void(const std::string&)>& progress);

// The stand-in demo `standIn` (its folder, user and passwords) on the server,
// inside a transaction the caller holds, on a database that has the server
// contract and no rows: its rows (copyStandInToServer), the demo's user with
// its password and the role's password.
void copyStandInDemoToServer(PgSession& admin, const hostdb::DemoSettings& standIn,
                             const std::function<void(const std::string&)>& progress);

// The server's name as the settings give it: `uri` without a user or
// password, which the settings carry apart (and the administrator's must not
// reach the analysts' files).
std::string settingsServerName(const std::string& uri);

// demo-db create FOLDER --server URI, on the administrator's session of
// `uri`'s database. In one transaction: installs the server contract when the
// database lacks it, refuses a database whose host tables hold rows, builds
// the stand-in's demo for the server's day (or `today`, days since
// 1899-12-30) in a temporary folder it removes, copies it, creates the demo's
// user with its password, the role password, and writes the settings files
// into `folder` naming the server. Nothing is left behind on failure, neither
// on the server nor in `folder`.
hostdb::DemoSettings createServerDemo(PgSession& admin, const std::string& uri, const std::string& folder,
                                      const hostdb::DemoOptions& options, std::optional<double> today = {});

}  // namespace pgdb
