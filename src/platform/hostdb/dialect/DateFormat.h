#pragma once
// Oracle date format models over the stand-in's dates (days since
// 1899-12-30): TO_CHAR(date, fmt), TO_DATE(text, fmt) and TRUNC(date, fmt).
// Elements: YYYY YYY YY Y RRRR RR MM MON MONTH DD DY DAY D DDD HH HH12 HH24
// MI SS AM PM FM, "quoted text" and punctuation.
#include <string>

namespace hostdb::dialect {

inline constexpr const char* kDefaultDateFormat = "DD/MM/YYYY";

std::string formatDate(double days, const std::string& model);
// Throws "ORA-01861: literal does not match format string" and the like.
double parseDate(const std::string& text, const std::string& model);
double truncateDate(double days, const std::string& unit);

// Whether a format model of TO_CHAR is one of dates rather than numbers.
bool isDateModel(const std::string& model);

double addMonths(double days, double months);
double lastDay(double days);
double monthsBetween(double a, double b);

}  // namespace hostdb::dialect
