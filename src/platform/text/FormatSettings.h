#pragma once
// The locale's separators for numbers and dates, as the module shows and reads
// them. One process-wide instance, taken from the host's regional settings at
// first use; tests may replace it. Whoever must follow it (the toolkit's own
// widgets) registers to hear of every change.
#include <functional>
#include <string>

namespace text {

struct FormatSettings {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
    char dateSeparator = '/';
    char timeSeparator = ':';

    // The numeric settings of the environment (LC_ALL, LC_NUMERIC, LANG).
    // Where they say nothing (no setting, the C or POSIX locale) or name a
    // locale that is not installed, Brazilian: the module's users are.
    static FormatSettings fromSystemLocale();
    static FormatSettings brazilian();   // ',' '.' '/' ':'
    static FormatSettings dotDecimal();  // '.' ',' '/' ':'
};

// The settings in force. Never null.
FormatSettings& formatSettings();
void setFormatSettings(const FormatSettings& settings);

// Called with the new settings after every setFormatSettings. One listener;
// a new one replaces the old, an empty function removes it.
void setFormatSettingsListener(std::function<void(const FormatSettings&)> listener);

}  // namespace text
