#include "support/RunCommand.h"

#include "support/TempDir.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <optional>
#include <sstream>

namespace testsupport {

CommandOutcome runCommand(const std::string& commandLine, bool separateErrors) {
    CommandOutcome o;
    std::optional<TempDir> dir;
    std::string errFile;
    if (separateErrors) {
        dir.emplace();
        errFile = dir->file("stderr");
    }
    FILE* pipe = popen((commandLine + (separateErrors ? " 2>" + shellQuoted(errFile) : " 2>&1")).c_str(), "r");
    if (!pipe)
        return o;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0)
        o.out.append(buf.data(), n);
    const int raw = pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (separateErrors)
        o.err = readFile(errFile);
    return o;
}

CommandOutcome runCli(const std::string& arguments, bool separateErrors) {
    return runCommand(std::string(PREC_BINARY_DIR) + "/precificacao " + arguments, separateErrors);
}

std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::vector<std::string> tabFields(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream s(line);
    for (std::string f; std::getline(s, f, '\t');)
        out.push_back(f);
    if (!line.empty() && line.back() == '\t')
        out.emplace_back();
    return out;
}

}  // namespace testsupport
