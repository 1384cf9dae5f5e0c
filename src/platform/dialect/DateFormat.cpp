/*
 * Formats, parses and computes with dates held as a double: whole days since 1899-12-30, with the
 * time of day as the fraction. parseModel cuts a format model into elements; formatDate walks that
 * list appending text, while parseDate walks it consuming the input from left to right. Day counts
 * passed in as arguments go through checkedDate before they are decoded, and a year, month and day
 * read from text go through checkedCivilDate. The month functions decode a day to its calendar
 * fields, work on those and encode the result again. Nothing is remembered between calls.
 */
#include "platform/dialect/DateFormat.h"

#include "platform/dialect/DialectError.h"
#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace dialect {

namespace {

// Kept in capitals, since cased starts from capitals and readName compares with upper-cased input.
// The first three letters of a name serve as its abbreviation, so they must differ within a table.
const char* const kMonths[] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                               "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Sunday comes first to agree with dayOfWeek, whose result indexes this table.
const char* const kDays[] = {"SUNDAY", "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY"};

enum class El { SYYYY, YYYY, YYY, YY, Y, RRRR, RR, MM, MONTH, MON, DDD, DD, DAY, DY, D, HH24, HH12, HH, MI, SS, AM, PM, FM, Text };

struct Element {
    El kind;
    std::string text;     // literal text, or the element as written (for its case)
};

// The order is a rule: parseModel takes the first name that fits, so a longer name must precede
// its own prefixes. With YY ahead of YYYY, "YYYY" would become two YY elements.
constexpr struct {
    const char* name;
    El kind;
} kElements[] = {
    {"SYYYY", El::SYYYY}, {"YYYY", El::YYYY}, {"YYY", El::YYY}, {"YY", El::YY},     {"Y", El::Y},       {"RRRR", El::RRRR},
    {"RR", El::RR},     {"MONTH", El::MONTH}, {"MON", El::MON}, {"MM", El::MM},   {"DDD", El::DDD},
    {"DD", El::DD},     {"DAY", El::DAY}, {"DY", El::DY},     {"D", El::D},       {"HH24", El::HH24},
    {"HH12", El::HH12}, {"HH", El::HH},   {"MI", El::MI},     {"SS", El::SS},     {"AM", El::AM},
    {"PM", El::PM},     {"FM", El::FM},
};

// Cuts the model from left to right, keeping each element as written so that cased can copy its
// case. Quoted text becomes one Text element without its quotes, any other non-letter a Text
// element of its own, and a letter that begins no known element is refused. "DD/MM" gives DD, Text
// "/" and MM; an empty model gives an empty list.
std::vector<Element> parseModel(const std::string& model) {
    std::vector<Element> out;
    size_t i = 0;
    while (i < model.size()) {
        const char c = model[i];
        if (c == '"') {
            const size_t end = model.find('"', i + 1);
            if (end == std::string::npos)
                raise("ORA-01861: literal does not match format string");
            out.push_back({El::Text, model.substr(i + 1, end - i - 1)});
            i = end + 1;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            out.push_back({El::Text, std::string(1, c)});
            ++i;
            continue;
        }
        bool found = false;
        for (const auto& e : kElements) {
            const size_t n = std::char_traits<char>::length(e.name);
            if (text::upper(model.substr(i, n)) == e.name) {
                out.push_back({e.kind, model.substr(i, n)});
                i += n;
                found = true;
                break;
            }
        }
        if (!found)
            raise("ORA-01821: date format not recognized");
    }
    return out;
}

// Name in the case of the element as written: "MON" -> "JAN", "Mon" -> "Jan".
std::string cased(const std::string& name, const std::string& as) {
    // Only the first two letters of the element count. A small second letter lowers the rest of
    // the name, and a small first letter then lowers its start too, so "mon" gives "jan"; a
    // capital second letter leaves the name in capitals.
    if (as.size() > 1 && std::islower(static_cast<unsigned char>(as[1]))) {
        std::string s = name;
        for (size_t i = 1; i < s.size(); ++i)
            s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        if (std::islower(static_cast<unsigned char>(as[0])))
            s[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
        return s;
    }
    return name;
}

// `fill` is the FM state and means no padding: 7 at width 2 gives "7" when it is set and "07" when
// it is not.
std::string number(long value, int width, bool fill) {
    char buffer[32];
    if (fill)
        std::snprintf(buffer, sizeof buffer, "%ld", value);
    else
        std::snprintf(buffer, sizeof buffer, "%0*ld", width, value);
    return buffer;
}

// The server's range: 1 January 4712 BC (astronomical -4711) to the end of
// 9999, less half a millisecond, which decoding would round into 10000.
const double kFirstDay = text::encodeDate(-4711, 1, 1);
const double kEndDay = text::encodeDate(10000, 1, 1) - 0.5 / 86400000.0;
// Months are counted as year * 12 + (month - 1), so that addMonths can hold a target against these
// two bounds with one comparison each.
constexpr long kFirstMonth = -4711L * 12;          // January 4712 BC
constexpr long kLastMonth = 9999L * 12 + 11;       // December 9999

// `days` is a date of the server's range (checkedDate).
int dayOfWeek(double days) {
    // 1899-12-30 was a Saturday.
    const long d = static_cast<long>(std::floor(days));
    // Day 0 is a Saturday, hence the 6: day 1 gives 7 % 7 = 0. The second + 7 and % 7 lift the
    // negative remainder of days before 1899-12-30: day -8 gives -2, then 5, a Friday.
    return static_cast<int>(((d + 6) % 7 + 7) % 7);   // 0 = Sunday
}

// `month` must be 1 to 12, as it indexes the table. The leap year test compares remainders with 0
// only, so it also holds for the year 0 and negative years.
int daysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return days[month - 1];
}

[[noreturn]] void mismatch() { raise("ORA-01861: literal does not match format string"); }

// The day of a year, month and day read from a statement's text, checked as
// the server checks them.
double checkedCivilDate(long year, long month, long day) {
    // The order settles which error a text with several faults gets. The month must also be known
    // to be 1 to 12 before daysInMonth indexes with it. Day 31 passes the general limit and is
    // then refused for April.
    if (year < -4711 || year > 9999)
        raise(ora::kYearOutOfRange);
    if (month < 1 || month > 12)
        raise(ora::kNotAValidMonth);
    if (day < 1 || day > 31)
        raise(ora::kDayOfMonth);
    if (day > daysInMonth(static_cast<int>(year), static_cast<int>(month)))
        raise(ora::kDateNotValidForMonth);
    return checkedDate(text::encodeDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day)));
}

// The year as a model writes it: YYYY and its shorter forms show the
// server's year without sign (4712 for 4712 BC).
long absoluteYear(int astronomicalYear) { return std::labs(serverYear(astronomicalYear)); }

}  // namespace

// The server has no year 0, so years from 0 down shift by one: 0 gives -1 and -4711 gives -4712.
int serverYear(int astronomicalYear) { return astronomicalYear <= 0 ? astronomicalYear - 1 : astronomicalYear; }

double checkedDate(double days) {
    // Written as a negated range so that a NaN, for which both comparisons are false, is refused
    // too.
    if (!(days >= kFirstDay && days < kEndDay))
        raise(ora::kYearOutOfRange);
    return days;
}

double dateLiteral(const std::string& value) {
    // [-]digits-digits-digits; the fields are read with a cap that keeps
    // any absurd year far outside the range yet clear of overflow.
    size_t i = 0;
    long fields[3] = {0, 0, 0};
    const bool beforeChrist = !value.empty() && value[0] == '-';
    if (beforeChrist)
        ++i;
    for (int f = 0; f < 3; ++f) {
        if (f > 0) {
            if (i >= value.size() || value[i] != '-')
                mismatch();
            ++i;
        }
        const size_t start = i;
        while (i < value.size() && std::isdigit(static_cast<unsigned char>(value[i]))) {
            // Capped after each digit, so the sum before the cap is at most 1000009 and fits even
            // a 32-bit long.
            fields[f] = std::min(100000L, fields[f] * 10 + (value[i] - '0'));
            ++i;
        }
        // A field needs one digit but has no fixed width: 2024-1-5 reads as 2024-01-05.
        if (i == start)
            mismatch();
    }
    if (i != value.size())
        mismatch();
    long year = fields[0];
    // Refused before the shift to astronomical years, where 0 would pass as 1 BC.
    if (year == 0)
        raise(ora::kYearOutOfRange);
    if (beforeChrist)
        year = 1 - year;   // 1 BC is the astronomical year 0
    return checkedCivilDate(year, fields[1], fields[2]);
}

// Looks for pieces that formatNumber's models do not have. A lone D is left out because it is the
// decimal point there, and FM because both kinds of model may begin with it.
bool isDateModel(const std::string& model) {
    const std::string m = text::upper(model);
    for (const char* e : {"YY", "MM", "DD", "MON", "HH", "SS", "RR", "DY", "DAY", "AM", "PM"})
        if (m.find(e) != std::string::npos)
            return true;
    return false;
}

std::string formatDate(double days, const std::string& model) {
    const text::CivilDateTime c = text::decodeDateTime(checkedDate(days));
    const long year = absoluteYear(c.year);
    // The day as decoded (rounded to the millisecond), for its place in the
    // week and the year.
    const double day = text::encodeDate(c.year, c.month, c.day);
    // Each FM flips this for the elements after it: "FMDD/FMMM" writes 5 March as "5/03".
    bool fill = false;
    std::string out;
    for (const Element& e : parseModel(model)) {
        switch (e.kind) {
        case El::Text: out += e.text; break;
        case El::FM: fill = !fill; break;
        case El::SYYYY:
            // `year` has already lost its sign, so it is restored here. A positive year gets a
            // blank in the sign's place unless FM is on: " 2024" beside "-4712".
            out += serverYear(c.year) < 0 ? "-" : (fill ? "" : " ");
            out += number(year, 4, fill);
            break;
        case El::YYYY:
        case El::RRRR: out += number(year, 4, fill); break;
        // The remainder is padded again after the cut: 2024 % 1000 is 24, written "024".
        case El::YYY: out += number(year % 1000, 3, fill); break;
        case El::YY:
        case El::RR: out += number(year % 100, 2, fill); break;
        case El::Y: out += number(year % 10, 1, fill); break;
        case El::MM: out += number(c.month, 2, fill); break;
        case El::MONTH: {
            std::string name = cased(kMonths[c.month - 1], e.text);
            // Nine is the length of the longest names, SEPTEMBER and WEDNESDAY, so resize only
            // adds blanks.
            if (!fill)
                name.resize(9, ' ');
            out += name;
            break;
        }
        case El::MON: out += cased(std::string(kMonths[c.month - 1]).substr(0, 3), e.text); break;
        case El::DD: out += number(c.day, 2, fill); break;
        // Counted from 1: 1 February lies 31 days after 1 January and gives "032".
        case El::DDD: out += number(static_cast<long>(day - text::encodeDate(c.year, 1, 1)) + 1, 3, fill); break;
        case El::D: out += number(dayOfWeek(day) + 1, 1, fill); break;
        case El::DAY: {
            std::string name = cased(kDays[dayOfWeek(day)], e.text);
            if (!fill)
                name.resize(9, ' ');
            out += name;
            break;
        }
        case El::DY: out += cased(std::string(kDays[dayOfWeek(day)]).substr(0, 3), e.text); break;
        case El::HH24: out += number(c.hour, 2, fill); break;
        case El::HH:
        // Hours 0 and 12 both show as 12, and 13 shows as "01".
        case El::HH12: out += number(c.hour % 12 == 0 ? 12 : c.hour % 12, 2, fill); break;
        case El::MI: out += number(c.minute, 2, fill); break;
        case El::SS: out += number(c.second, 2, fill); break;
        case El::AM:
        // The hour chooses the mark and the element gives only its case, so a model with AM prints
        // PM in the afternoon.
        case El::PM: out += cased(c.hour < 12 ? "AM" : "PM", e.text); break;
        }
    }
    return out;
}

// Reads through the cursor i, which the lambdas share, and leaves the range checks until the whole
// model is consumed. Month and day start at 1, so "YYYY" alone gives 1 January. Year 0 marks a
// year that was not given and is refused at the end.
double parseDate(const std::string& input, const std::string& model) {
    text::CivilDateTime c;
    c.year = 0;
    c.month = 1;
    c.day = 1;
    bool pm = false, twelveHour = false;
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < input.size() && input[i] == ' ')
            ++i;
    };
    // Takes up to maxDigits digits and stops at the first other character, so "1/2/2024" and
    // "01/02/2024" both fit DD/MM/YYYY. The small limits keep stoi within an int.
    auto readNumber = [&](size_t maxDigits) {
        skipBlanks();
        size_t start = i;
        while (i < input.size() && i - start < maxDigits && std::isdigit(static_cast<unsigned char>(input[i])))
            ++i;
        if (i == start)
            mismatch();
        return std::stoi(input.substr(start, i - start));
    };
    // Returns the index in `names`. The full name is tried before its abbreviation; otherwise
    // "JANUARY" would leave "UARY" unread. MONTH accepts both forms, while MON skips a full name
    // unless it has three letters, as MAY does.
    auto readName = [&](const char* const* names, int count, bool abbreviated) {
        skipBlanks();
        for (int k = 0; k < count; ++k) {
            const std::string full = names[k];
            for (const std::string& candidate : {full, full.substr(0, 3)}) {
                if (abbreviated && candidate.size() != 3)
                    continue;
                if (text::upper(input.substr(i, candidate.size())) == candidate) {
                    i += candidate.size();
                    return k;
                }
            }
        }
        mismatch();
    };
    for (const Element& e : parseModel(model)) {
        switch (e.kind) {
        case El::Text:
            skipBlanks();
            // One punctuation character of the input, whichever it is, answers for punctuation in
            // the model, and its absence is accepted: "01-02-2024" and "01022024" both fit
            // DD/MM/YYYY.
            if (e.text != " " && i < input.size() && !std::isalnum(static_cast<unsigned char>(input[i])))
                ++i;
            break;
        case El::FM: break;
        case El::SYYYY:
        case El::YYYY:
        case El::RRRR:
        case El::YYY:
        case El::Y: c.year = readNumber(4); break;
        case El::YY: c.year = 2000 + readNumber(2); break;
        case El::RR: {
            const int y = readNumber(2);
            // 49 gives 2049 and 50 gives 1950.
            c.year = y < 50 ? 2000 + y : 1900 + y;
            break;
        }
        case El::MM: c.month = readNumber(2); break;
        case El::MONTH: c.month = readName(kMonths, 12, false) + 1; break;
        case El::MON: c.month = readName(kMonths, 12, true) + 1; break;
        case El::DD: c.day = readNumber(2); break;
        case El::DDD: readNumber(3); break;
        case El::D: readNumber(1); break;
        case El::DAY:
        case El::DY: readName(kDays, 7, e.kind == El::DY); break;
        case El::HH24: c.hour = readNumber(2); break;
        case El::HH:
        case El::HH12: c.hour = readNumber(2); twelveHour = true; break;
        case El::MI: c.minute = readNumber(2); break;
        case El::SS: c.second = readNumber(2); break;
        case El::AM:
        case El::PM: {
            skipBlanks();
            const std::string m = text::upper(input.substr(i, 2));
            if (m != "AM" && m != "PM")
                mismatch();
            // Only noted here, because the mark may stand before the hour in the model; it is
            // applied after the loop, and only to an HH or HH12 hour.
            pm = m == "PM";
            i += 2;
            break;
        }
        }
    }
    skipBlanks();
    if (i != input.size())
        raise("ORA-01830: date format picture ends before converting entire input string");
    if (twelveHour) {
        if (c.hour < 1 || c.hour > 12)
            raise("ORA-01849: hour must be between 1 and 12");
        // 12 AM gives 0, 12 PM gives 12 and 1 PM gives 13.
        c.hour = c.hour % 12 + (pm ? 12 : 0);
    }
    // Upper bounds are enough from here on: readNumber accepts no sign, so no field is negative.
    if (c.hour > 23)
        raise("ORA-01850: hour must be between 0 and 23");
    if (c.minute > 59)
        raise("ORA-01851: minutes must be between 0 and 59");
    if (c.second > 59)
        raise("ORA-01852: seconds must be between 0 and 59");
    if (c.year == 0)
        raise(ora::kYearOutOfRange);
    const double day = checkedCivilDate(c.year, c.month, c.day);
    return day + (c.hour * 3600.0 + c.minute * 60.0 + c.second) / 86400.0;
}

double truncateDate(double days, const std::string& unit) {
    const std::string u = text::upper(unit);
    const text::CivilDateTime c = text::decodeDateTime(checkedDate(days));
    // floor rather than a cast, since days before 1899-12-30 are negative: -1.25 belongs to day
    // -2.
    if (u == "DD" || u == "DDD" || u == "J")
        return std::floor(days);
    if (u == "MM" || u == "MON" || u == "MONTH" || u == "RM")
        return text::encodeDate(c.year, c.month, 1);
    if (u == "YYYY" || u == "YYY" || u == "YY" || u == "Y" || u == "YEAR" || u == "SYYYY" || u == "RRRR" || u == "RR")
        return text::encodeDate(c.year, 1, 1);
    if (u == "HH" || u == "HH12" || u == "HH24")
        return std::floor(days) + c.hour / 24.0;
    if (u == "MI")
        return std::floor(days) + (c.hour * 60 + c.minute) / 1440.0;
    // Goes back to the Sunday that opens the week; a Wednesday, 3, loses three days. At the start
    // of the range that Sunday can lie before the first day, so the result is checked again.
    if (u == "D" || u == "DY" || u == "DAY")
        return checkedDate(std::floor(days) - dayOfWeek(days));
    raise("ORA-01898: too many precision specifiers");
}

// Works on a single count of months, with the argument cut toward zero: 1.9 moves one month on and
// -1.9 one month back. The time of day is set aside and added at the end.
double addMonths(double days, double months) {
    const text::CivilDateTime c = text::decodeDateTime(checkedDate(days));
    const double fraction = days - std::floor(days);
    // In doubles first: any count of months beyond the range is refused
    // before it becomes an integer.
    const double target = static_cast<double>(c.year) * 12 + (c.month - 1) + std::trunc(months);
    // A NaN fails this test as well, so the conversion below gets a value that fits.
    if (!(target >= kFirstMonth && target <= kLastMonth))
        raise(ora::kDateNotValidForMonth);
    const long total = static_cast<long>(target);
    // Floor division: month 0 of year 0 is January 1 BC, -1 is December 2 BC.
    const long yearOf = total >= 0 ? total / 12 : -((-total + 11) / 12);
    const int year = static_cast<int>(yearOf);
    // The difference is 0 to 11 even below year 0: total -1 gives year -1 and -1 + 12 + 1 = 12.
    const int month = static_cast<int>(total - yearOf * 12) + 1;
    // A month's last day moves to the target month's last day, even a later one: 30 April plus one
    // month is 31 May. Other days are only cut to fit, so 30 January goes to the end of February.
    const bool lastOfMonth = c.day == daysInMonth(c.year, c.month);
    const int day = lastOfMonth ? daysInMonth(year, month) : std::min(c.day, daysInMonth(year, month));
    return text::encodeDate(year, month, day) + fraction;
}

double lastDay(double days) {
    const text::CivilDateTime c = text::decodeDateTime(checkedDate(days));
    return text::encodeDate(c.year, c.month, daysInMonth(c.year, c.month)) + (days - std::floor(days));
}

double monthsBetween(double a, double b) {
    const text::CivilDateTime x = text::decodeDateTime(checkedDate(a)), y = text::decodeDateTime(checkedDate(b));
    const double whole = (x.year - y.year) * 12.0 + (x.month - y.month);
    // Two month ends count as whole months apart, and so do equal day numbers, whatever the time
    // of day: 31 March against 28 February 2023 gives 1.
    const bool bothLast = x.day == daysInMonth(x.year, x.month) && y.day == daysInMonth(y.year, y.month);
    if (x.day == y.day || bothLast)
        return whole;
    // The rest is counted in months of 31 days and may be negative: 10 March against 15 February
    // gives 1 - 5 / 31.
    const double fx = x.day + (a - std::floor(a)), fy = y.day + (b - std::floor(b));
    return whole + (fx - fy) / 31.0;
}

}  // namespace dialect
