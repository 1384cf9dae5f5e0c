#include "platform/text/FormatSettings.h"

#include <langinfo.h>
#include <locale.h>

#include <cstring>

namespace text {

FormatSettings FormatSettings::fromSystemLocale() {
    FormatSettings s;
    // newlocale reads LANG/LC_* without changing the process locale, which
    // would change how strtod and printf treat the decimal point.
    locale_t loc = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return s;
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    const char* thousands = nl_langinfo_l(THOUSEP, loc);
    if (radix && std::strlen(radix) == 1)
        s.decimalSeparator = radix[0];
    if (thousands && std::strlen(thousands) == 1)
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

namespace {
FormatSettings& instance() {
    static FormatSettings settings = FormatSettings::fromSystemLocale();
    return settings;
}
}  // namespace

FormatSettings& formatSettings() { return instance(); }

void setFormatSettings(const FormatSettings& settings) { instance() = settings; }

}  // namespace text
