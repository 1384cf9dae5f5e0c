#include "platform/text/DateTime.h"

#include "platform/text/FormatSettings.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>

namespace text {

namespace {
// 1899-12-30 is day -25569 of the Unix epoch.
constexpr int kEpochOffset = 25569;
constexpr double kDecodableDays = 1e10;

long daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long yy = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}
}  // namespace

double encodeDate(int year, int month, int day) {
    return static_cast<double>(daysFromCivil(year, month, day) + kEpochOffset);
}

double encodeDateTime(const CivilDateTime& c) {
    const double time = (c.hour * 3600000.0 + c.minute * 60000.0 + c.second * 1000.0 + c.millisecond) / 86400000.0;
    return encodeDate(c.year, c.month, c.day) + time;
}

CivilDateTime decodeDateTime(double days) {
    // Beyond some twenty million years the milliseconds below would leave
    // the 64-bit integer: no calendar answer, an error.
    if (!(std::fabs(days) < kDecodableDays))
        throw std::out_of_range("Data fora do intervalo do calendário: " + std::to_string(days) + " dias");
    CivilDateTime c;
    // Round to the millisecond first so 23:59:59.9996 does not show as 24:00.
    const long long ms = std::llround(days * 86400000.0);
    long long dayNumber = ms / 86400000;
    long long msOfDay = ms % 86400000;
    if (msOfDay < 0) {  // dates before 1899-12-30
        msOfDay += 86400000;
        dayNumber -= 1;
    }
    civilFromDays(static_cast<long>(dayNumber) - kEpochOffset, c.year, c.month, c.day);
    c.hour = static_cast<int>(msOfDay / 3600000);
    c.minute = static_cast<int>(msOfDay / 60000 % 60);
    c.second = static_cast<int>(msOfDay / 1000 % 60);
    c.millisecond = static_cast<int>(msOfDay % 1000);
    return c;
}

double nowUtc() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<double>(ms) / 86400000.0 + kEpochOffset;
}

double nowLocal() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    const double utc = nowUtc();
    return utc + static_cast<double>(local.tm_gmtoff) / 86400.0;
}

std::string formatDate(double days) {
    const CivilDateTime c = decodeDateTime(days);
    const char s = formatSettings().dateSeparator;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d", c.day, s, c.month, s, c.year);
    return buf;
}

std::string formatDateTime(double days) {
    const CivilDateTime c = decodeDateTime(days);
    const char t = formatSettings().timeSeparator;
    char buf[32];
    std::snprintf(buf, sizeof buf, " %02d%c%02d%c%02d", c.hour, t, c.minute, t, c.second);
    return formatDate(days) + buf;
}

std::string formatDateTimeShort(double days) {
    const CivilDateTime c = decodeDateTime(days);
    if (c.hour == 0 && c.minute == 0 && c.second == 0)
        return formatDate(days);
    return formatDateTime(days);
}

std::optional<double> parseDateTime(std::string_view text) {
    const FormatSettings& fs = formatSettings();
    int fields[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    size_t i = 0;
    auto skipSpaces = [&] { while (i < text.size() && text[i] == ' ') ++i; };
    skipSpaces();
    while (count < 6 && i < text.size()) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        int v = 0, digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 5) {
            v = v * 10 + (text[i] - '0');
            ++i;
            ++digits;
        }
        fields[count++] = v;
        if (i >= text.size())
            break;
        const char sep = text[i];
        const bool expectDate = count < 3;
        if (expectDate && sep == fs.dateSeparator) { ++i; continue; }
        if (count == 3 && sep == ' ') { skipSpaces(); continue; }
        if (count > 3 && sep == fs.timeSeparator) { ++i; continue; }
        skipSpaces();
        if (i < text.size())
            return std::nullopt;
    }
    if (count != 3 && count != 5 && count != 6)
        return std::nullopt;
    CivilDateTime c;
    c.day = fields[0];
    c.month = fields[1];
    c.year = fields[2];
    if (c.year < 100)
        c.year += 2000;
    c.hour = fields[3];
    c.minute = fields[4];
    c.second = fields[5];
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.hour > 23 || c.minute > 59 || c.second > 59)
        return std::nullopt;
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (c.year % 4 == 0 && c.year % 100 != 0) || c.year % 400 == 0;
    if (c.day > monthDays[c.month - 1] || (c.month == 2 && c.day == 29 && !leap))
        return std::nullopt;
    return encodeDateTime(c);
}

}  // namespace text
