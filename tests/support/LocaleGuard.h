#pragma once
// Puts the process-wide number format in a known state for one test and
// restores it afterwards.
#include "platform/text/FormatSettings.h"

namespace testsupport {

class LocaleGuard {
public:
    explicit LocaleGuard(const text::FormatSettings& settings) : saved_(text::formatSettings()) {
        text::setFormatSettings(settings);
    }
    ~LocaleGuard() { text::setFormatSettings(saved_); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;

    static text::FormatSettings dotDecimal() { return text::FormatSettings{}; }   // '.' and ','

private:
    text::FormatSettings saved_;
};

}  // namespace testsupport
