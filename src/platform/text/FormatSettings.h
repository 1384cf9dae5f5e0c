#pragma once
// The locale's separators for numbers and dates, as the module shows and reads
// them. One process-wide instance, taken from the system locale at first use;
// tests and the CLI may replace it.
#include <string>

namespace text {

struct FormatSettings {
    char decimalSeparator = '.';
    char thousandSeparator = ',';
    char dateSeparator = '/';
    char timeSeparator = ':';

    static FormatSettings fromSystemLocale();
    static FormatSettings brazilian();   // ',' '.' '/' ':'
};

// The settings in force. Never null.
FormatSettings& formatSettings();
void setFormatSettings(const FormatSettings& settings);

}  // namespace text
