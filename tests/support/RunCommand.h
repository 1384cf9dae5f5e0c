#pragma once
// Runs a shell command line as a user would and keeps what it printed
// (stderr folded into stdout) and its exit status.
#include <string>

namespace testsupport {

struct CommandOutcome {
    int status = -1;   // exit status; -1 when the command did not exit normally
    std::string out;
};

CommandOutcome runCommand(const std::string& commandLine);

// `path` quoted for the shell.
std::string shellQuoted(const std::string& path);

}  // namespace testsupport
