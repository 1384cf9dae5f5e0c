#pragma once
// Date-times as the module keeps them: days since 1899-12-30 as a double, the
// time of day as the fraction. Conversions to and from calendar fields and the
// short formats "dd/mm/yyyy" and "dd/mm/yyyy hh:nn:ss" with the locale's
// separators.
#include <optional>
#include <string>
#include <string_view>

namespace text {

struct CivilDateTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

double encodeDate(int year, int month, int day);
double encodeDateTime(const CivilDateTime& c);
// Throws std::out_of_range for days that are no date of any calendar
// (infinities, NaN, magnitudes of 1e10 days and more).
CivilDateTime decodeDateTime(double days);

// Current date-time of this machine: UTC, or local time.
double nowUtc();
double nowLocal();

std::string formatDate(double days);       // dd/mm/yyyy
std::string formatDateTime(double days);   // dd/mm/yyyy hh:nn:ss
// Like the framework's DateTimeToStr: the time is left out when it is 00:00:00.
std::string formatDateTimeShort(double days);
// "dd/mm/yyyy" or "dd/mm/yyyy hh:nn[:ss]" with the locale's separators.
std::optional<double> parseDateTime(std::string_view text);

}  // namespace text
