#pragma once
// The fuzzed entry points. Each takes one input of bytes, drives one part of
// the system with it and returns a short account of what came out (a value,
// or the error that refused the input), so that a kept input can be replayed
// by an ordinary test that checks the answer. Only what the part is meant to
// refuse is caught; anything else (a crash, an unexpected exception, a
// memory error) escapes to the fuzzer.
//
// Input formats (see fuzz/README.md):
//   formula     the formula text, then one line per variable value
//   translator  one statement or PL/SQL block of the host's dialect
//   statement   one statement or block, run on a small demo copy and rolled back
//   formats     an operation byte, a double (8 bytes), then text
//   numedit     decimals, separators, then typed characters and caret moves
//   settings    the host's connection settings text
//   xls         a program of cell, style, sheet, width, outline and merge operations
#include <memory>
#include <string>
#include <string_view>

namespace db {
class Connection;
}

namespace fuzz {

std::string formula(std::string_view input);
std::string translator(std::string_view input);
std::string formats(std::string_view input);
std::string numedit(std::string_view input);
std::string settings(std::string_view input);
std::string xls(std::string_view input);

// Statements need a database: a session on a demo copy, opened once.
class StatementRunner {
public:
    // A session on the server in `folder` as `user`, with the role enabled.
    StatementRunner(const std::string& folder, const std::string& user, const std::string& password,
                    const std::string& rolePassword);
    ~StatementRunner();
    std::string run(std::string_view input);

private:
    std::unique_ptr<db::Connection> connection_;
};

// The runner of the fuzzer: a small demo database built once per process in
// a temporary folder, its biggest tables cut down so that no statement runs
// for minutes.
StatementRunner& demoStatementRunner();
std::string statement(std::string_view input);

}  // namespace fuzz
