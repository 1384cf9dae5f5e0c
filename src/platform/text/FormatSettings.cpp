#include "platform/text/FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace text {

namespace {

// The locale name the environment gives numbers, as setlocale(LC_NUMERIC, "") reads it.
std::string_view numericLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* v = std::getenv(variable);
        if (v && *v)
            return v;
    }
    return {};
}

bool saysNothing(std::string_view name) {
    if (name.empty() || name == "C" || name == "POSIX")
        return true;
    // C.UTF-8 and its spellings are the C locale with another character set.
    return name.size() > 2 && name.substr(0, 2) == "C.";
}

}  // namespace

FormatSettings FormatSettings::fromSystemLocale() {
    if (saysNothing(numericLocaleName()))
        return brazilian();
    // newlocale reads the environment without changing the process locale,
    // which would change how strtod and printf treat the decimal point. It
    // fails for a locale that is not installed.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return brazilian();
    FormatSettings s = brazilian();
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    const char* thousands = nl_langinfo_l(THOUSEP, loc);
    if (radix && std::strlen(radix) == 1)
        s.decimalSeparator = radix[0];
    // A locale without a one-character grouping mark (none, or a multi-byte
    // blank) groups with whichever of '.' and ',' is not its decimal point.
    if (thousands && std::strlen(thousands) == 1 && thousands[0] != s.decimalSeparator)
        s.thousandSeparator = thousands[0];
    else
        s.thousandSeparator = s.decimalSeparator == ',' ? '.' : ',';
    freelocale(loc);
    return s;
}

FormatSettings FormatSettings::brazilian() {
    FormatSettings s;
    s.decimalSeparator = ',';
    s.thousandSeparator = '.';
    return s;
}

FormatSettings FormatSettings::dotDecimal() { return FormatSettings{}; }

namespace {
FormatSettings& instance() {
    static FormatSettings settings = FormatSettings::fromSystemLocale();
    return settings;
}

std::function<void(const FormatSettings&)>& listener() {
    static std::function<void(const FormatSettings&)> l;
    return l;
}
}  // namespace

FormatSettings& formatSettings() { return instance(); }

void setFormatSettings(const FormatSettings& settings) {
    instance() = settings;
    if (listener())
        listener()(settings);
}

void setFormatSettingsListener(std::function<void(const FormatSettings&)> l) { listener() = std::move(l); }

}  // namespace text
