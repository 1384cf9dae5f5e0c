#include "Command.h"

#include "platform/db/DbError.h"
#include "platform/text/Numbers.h"

#include <algorithm>
#include <iostream>

namespace cli {

bool registerCommand(Command c) {
    const_cast<std::vector<Command>&>(commands()).push_back(std::move(c));
    return true;
}

const std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}

Options::Options(const Args& args, std::vector<std::string> valued, std::vector<std::string> flags,
                 std::vector<std::string> repeatable) {
    auto contains = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // Everything after it is an argument, even when it starts with '-'.
            positional_.insert(positional_.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (a.rfind("--", 0) != 0) {
            positional_.push_back(a);
            continue;
        }
        std::string name = a.substr(2), val;
        const size_t eq = name.find('=');
        bool inlineValue = false;
        if (eq != std::string::npos) {
            val = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        if (contains(flags, name)) {
            if (inlineValue)
                throw UsageError("option --" + name + " takes no value");
            options_.emplace_back(name, "");
        } else if (contains(valued, name) || contains(repeatable, name)) {
            if (!inlineValue) {
                if (i + 1 >= args.size())
                    throw UsageError("option --" + name + " needs a value");
                val = args[++i];
            }
            if (has(name) && !contains(repeatable, name))
                throw UsageError("option --" + name + " given twice");
            options_.emplace_back(name, val);
        } else {
            throw UsageError("unknown option --" + name);
        }
    }
}

bool asksForHelp(const Args& args) {
    for (const std::string& a : args) {
        if (a == "--")
            return false;
        if (a == "--help" || a == "-h")
            return true;
    }
    return false;
}

bool Options::has(const std::string& name) const {
    return std::any_of(options_.begin(), options_.end(), [&](const auto& o) { return o.first == name; });
}

std::string Options::value(const std::string& name, const std::string& fallback) const {
    for (const auto& [n, v] : options_)
        if (n == name)
            return v;
    return fallback;
}

std::string Options::required(const std::string& name) const {
    if (!has(name))
        throw UsageError("option --" + name + " is required");
    return value(name);
}

std::vector<std::string> Options::values(const std::string& name) const {
    std::vector<std::string> r;
    for (const auto& [n, v] : options_)
        if (n == name)
            r.push_back(v);
    return r;
}

double Options::number(const std::string& name, double fallback) const {
    if (!has(name))
        return fallback;
    auto n = text::parseNumberInvariant(value(name));
    if (!n)
        throw UsageError("option --" + name + " needs a number, not '" + value(name) + "'");
    return *n;
}

}  // namespace cli

namespace {
void printUsage(std::ostream& out) {
    out << "usage: precificacao COMMAND ...\n";
    auto list = cli::commands();
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    for (const auto& c : list)
        out << "  precificacao " << c.usage << "\n";
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
        printUsage(words.empty() ? std::cerr : std::cout);
        return words.empty() ? 2 : 0;
    }
    for (const auto& c : cli::commands()) {
        if (c.name != words[0])
            continue;
        if (cli::asksForHelp(cli::Args(words.begin() + 1, words.end()))) {
            std::cout << "usage: precificacao " << c.usage << "\n";
            return 0;
        }
        try {
            return c.run(cli::Args(words.begin() + 1, words.end()));
        } catch (const cli::UsageError& e) {
            std::cerr << "precificacao " << c.name << ": " << e.what() << "\n";
            std::cerr << "usage: precificacao " << c.usage << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "precificacao " << c.name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "precificacao: unknown command '" << words[0] << "'\n";
    printUsage(std::cerr);
    return 2;
}
