#pragma once
// The connection settings text that the host hands over: lines "name=value"
// in the ANSI code page, CR, LF or CR LF line ends. Four names are read,
// without regard to case; the first line with a name wins; an absent name is
// empty.
#include <string>
#include <string_view>

namespace data {

struct HostSettings {
    std::string serverName;      // "SERVER NAME"
    std::string userName;        // "USER NAME"
    std::string password;        // "PASSWORD"
    std::string defaultCompany;  // "DEFAULT COMPANY"
};

HostSettings parseHostSettings(std::string_view ansiText);

// "DEFAULT COMPANY" as a number with the locale's decimal separator; 0 when
// it is empty or not a number.
double companyFromSetting(const std::string& value);

}  // namespace data
