#pragma once
// Runs a shell command line as a user would and keeps what it printed and its
// exit status.
#include <string>
#include <vector>

namespace testsupport {

struct CommandOutcome {
    int status = -1;   // exit status; -1 when the command did not exit normally
    std::string out;   // stdout, with stderr folded in unless kept apart
    std::string err;   // stderr when kept apart
};

// With `separateErrors`, stderr goes to `err` instead of being folded into `out`.
CommandOutcome runCommand(const std::string& commandLine, bool separateErrors = false);

// The built command-line program with `arguments` (already quoted as needed).
CommandOutcome runCli(const std::string& arguments, bool separateErrors = false);

// `path` quoted for the shell.
std::string shellQuoted(const std::string& path);

// The fields of one tab-separated line the CLI printed; a line ending in a
// tab has an empty last field.
std::vector<std::string> tabFields(const std::string& line);

}  // namespace testsupport
