#pragma once
// Sub-commands of the `precificacao` CLI. Each lives in its own cmd_*.cpp and
// registers itself with PREC_COMMAND; main() dispatches on the first word.
// A command returns the process exit status; an exception escaping it prints
// its message on stderr as one line and exits 2 (bad input) .
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

using Args = std::vector<std::string>;   // the words after the command's name

struct Command {
    std::string name;
    std::string usage;   // one line: "demo-db create FOLDER [--scale small|medium|large] [--seed N]"
    std::function<int(const Args&)> run;
};

// Bad command-line input: printed as one line, exit status 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

bool registerCommand(Command c);
const std::vector<Command>& commands();

// True when the words before a "--" hold "--help" or "-h": the command then
// prints its usage on standard output and exits 0 without running.
bool asksForHelp(const Args& args);

// Small parser for "--name value" and "--flag" options; everything else is
// positional, and so is every word after "--" (a formula may start with '-').
// Unknown options are refused with a UsageError.
class Options {
public:
    // `valued` names take a value ("--scale"), `flags` take none ("--yes");
    // `repeatable` valued names may occur several times.
    Options(const Args& args, std::vector<std::string> valued, std::vector<std::string> flags,
            std::vector<std::string> repeatable = {});
    bool has(const std::string& name) const;
    std::string value(const std::string& name, const std::string& fallback = "") const;
    std::string required(const std::string& name) const;
    std::vector<std::string> values(const std::string& name) const;
    const std::vector<std::string>& positional() const { return positional_; }
    double number(const std::string& name, double fallback) const;

private:
    std::vector<std::pair<std::string, std::string>> options_;
    std::vector<std::string> positional_;
};

}  // namespace cli

#define PREC_CLI_CONCAT2(a, b) a##b
#define PREC_CLI_CONCAT(a, b) PREC_CLI_CONCAT2(a, b)
#define PREC_COMMAND(...) \
    static const bool PREC_CLI_CONCAT(registered_, __LINE__) = ::cli::registerCommand(::cli::Command{__VA_ARGS__})
