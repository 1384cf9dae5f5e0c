#include "data/HostSettings.h"

#include "platform/text/Numbers.h"

#include <strings.h>

#include <vector>

namespace data {

namespace {
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

std::string valueOf(const std::vector<std::string>& lines, const char* name) {
    for (const auto& line : lines) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        if (strcasecmp(line.substr(0, eq).c_str(), name) == 0)
            return line.substr(eq + 1);
    }
    return {};
}
}  // namespace

HostSettings parseHostSettings(std::string_view ansiText) {
    const auto lines = splitLines(text::ansiToUtf8(ansiText));
    HostSettings s;
    s.serverName = valueOf(lines, "SERVER NAME");
    s.userName = valueOf(lines, "USER NAME");
    s.password = valueOf(lines, "PASSWORD");
    s.defaultCompany = valueOf(lines, "DEFAULT COMPANY");
    return s;
}

double companyFromSetting(const std::string& value) {
    return text::parseNumber(value).value_or(0.0);
}

}  // namespace data
