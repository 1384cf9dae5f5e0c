#pragma once
// Oracle date format models over the stand-in's dates (days since
// 1899-12-30): TO_CHAR(date, fmt), TO_DATE(text, fmt) and TRUNC(date, fmt).
// Elements: SYYYY YYYY YYY YY Y RRRR RR MM MON MONTH DD DY DAY D DDD HH HH12
// HH24 MI SS AM PM FM, "quoted text" and punctuation.
//
// The server's dates run from 1 January 4712 BC to 31 December 9999. The
// calendar here is the proleptic Gregorian one of the module's date-times,
// with the astronomical year 0 standing for 1 BC (the server's year -1).
// A day outside that range, as an argument or a result, is
// "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
// ADD_MONTHS beyond it is "ORA-01839: date not valid for month specified".
#include <string>

namespace dialect {

inline constexpr const char* kDefaultDateFormat = "DD/MM/YYYY";

std::string formatDate(double days, const std::string& model);
// Throws "ORA-01861: literal does not match format string" and the like.
double parseDate(const std::string& text, const std::string& model);
double truncateDate(double days, const std::string& unit);

// Whether a format model of TO_CHAR is one of dates rather than numbers.
bool isDateModel(const std::string& model);

// `days` when it is a date of the server's range; throws ORA-01841 otherwise.
double checkedDate(double days);

// DATE 'YYYY-MM-DD' (the year may be negative, before Christ): its day.
// Throws ORA-01841, ORA-01843 or ORA-01847/ORA-01839 as the server does.
double dateLiteral(const std::string& text);

// The server's year of a calendar year: 1 BC is -1, not 0.
int serverYear(int astronomicalYear);

double addMonths(double days, double months);
double lastDay(double days);
double monthsBetween(double a, double b);

}  // namespace dialect
