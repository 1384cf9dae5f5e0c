// The server's number and date format models and the module's own number
// and date texts. Input: an operation byte, a double (8 raw bytes, so that
// infinities, NaN and the extremes come up), then text (a model, a unit or a
// text to read).
#include "FuzzTargets.h"

#include "platform/db/DbError.h"
#include "platform/dialect/DateFormat.h"
#include "platform/dialect/Decimal.h"
#include "platform/text/DateTime.h"
#include "platform/text/FormatSettings.h"
#include "platform/text/Numbers.h"
#include "platform/text/Rounding.h"

#include <cstring>
#include <stdexcept>

namespace fuzz {

namespace {

std::string number(double v) { return text::formatNumberInvariant(v); }

std::string run(unsigned op, double x, const std::string& s) {
    using namespace dialect;
    switch (op % 14) {
    case 0: return formatNumber(x, s);
    case 1: return formatDate(x, s);
    case 2: return number(parseDate(s, s.size() > 10 ? s.substr(10) : kDefaultDateFormat));
    case 3: return number(truncateDate(x, s));
    case 4: return number(addMonths(x, text::parseNumberInvariant(s).value_or(x)));
    case 5: {
        const auto n = readNumber(s);
        return n ? number(*n) : "no number";
    }
    case 6: return number(dateLiteral(s));
    case 7: return numberText(x) + " " + number(lastDay(x)) + " " + number(monthsBetween(x, x / 2));
    // The client side: the module's own texts of numbers and dates.
    case 8: return text::formatFixed(x, static_cast<unsigned char>(s.empty() ? 0 : s[0]) % 20, s.size() % 2 == 0);
    case 9: {
        const auto n = text::parseNumber(s, s.size() % 2 == 0);
        return n ? number(*n) : "no number";
    }
    case 10: {
        const auto d = text::parseDateTime(s);
        return d ? text::formatDateTime(*d) : "no date";
    }
    case 11: return text::formatDateTimeShort(x);
    case 12: {
        const int places = s.empty() ? 0 : static_cast<signed char>(s[0]);
        return number(text::roundDecimal(x, places)) + " " + number(text::truncateDecimal(x, places));
    }
    default: {
        const auto r = text::roundClearOfHalf(x, s.empty() ? 0 : s[0] % 12);
        return r ? number(*r) : "unclear";
    }
    }
}

}  // namespace

std::string formats(std::string_view input) {
    if (input.size() < 9)
        return "too short";
    // The separators come in both usual forms.
    text::setFormatSettings(input[0] & 0x80 ? text::FormatSettings::brazilian() : text::FormatSettings());
    double x;
    std::memcpy(&x, input.data() + 1, sizeof x);
    const std::string s(input.substr(9));
    try {
        return run(static_cast<unsigned char>(input[0]) & 0x7f, x, s);
    } catch (const db::DbError& e) {
        return e.what();   // the server's error
    } catch (const std::out_of_range& e) {
        return e.what();   // a day outside every calendar, on the client's side
    }
}

}  // namespace fuzz
