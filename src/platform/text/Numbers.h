#pragma once
// Numbers as text in the locale: the shortest text that reads back to the
// same double, and reading a number typed with the locale's separators.
#include <optional>
#include <string>
#include <string_view>

namespace text {

// Shortest round-trip text, locale decimal separator, no grouping ("1", "12,5").
std::string formatNumber(double value);
// The same with '.' whatever the locale (for machine-readable output).
std::string formatNumberInvariant(double value);
// Fixed decimals with thousands grouping, like the display format ",0.000".
std::string formatFixed(double value, int decimals, bool grouping);
// Fixed decimals with '.' and no grouping whatever the locale (machine-readable output).
std::string formatFixedInvariant(double value, int decimals);
// Reads a number written with the locale's decimal separator, optional sign
// and exponent, surrounding blanks allowed; thousands separators are accepted
// only when `allowGrouping`. Empty or malformed text gives nullopt.
std::optional<double> parseNumber(std::string_view text, bool allowGrouping = false);
// Reads a number written with '.' whatever the locale.
std::optional<double> parseNumberInvariant(std::string_view text);

// Reads a number a person typed, so that it is never misread: an optional
// sign, digits, at most one decimal separator of the locale, and thousands
// separators only where they group three digits before it ("1.234,5" is
// 1234.5 in Brazil). A lone thousands separator that cannot be grouping is
// the decimal point the user meant ("15.99" and "12.5" in Brazil, "15,99"
// with '.' decimals). Anything else (letters, "1.2.3", "1,2,3", grouping
// after the decimal separator, an exponent) gives nullopt; the caller
// refuses it visibly. Blanks around the number are allowed.
std::optional<double> parseTypedNumber(std::string_view text);

// The value of a numeric edit's text: parseTypedNumber where the text reads
// as a number; otherwise what the edit has always kept of it, the digits
// and the first decimal separator, negated when the text starts with '-'.
// No text is an error: an empty text or one without digits is 0.
double numberFromEditText(std::string_view text);

// ANSI code page (Windows-1252) to UTF-8 and back; characters the code page
// lacks become '?'.
std::string ansiToUtf8(std::string_view ansi);
std::string utf8ToAnsi(std::string_view utf8);

// Blanks and control characters (<= ' ') removed at both ends, as the
// framework's Trim does.
std::string trim(std::string_view s);
std::string upper(std::string_view s);   // ASCII letters only
std::string lower(std::string_view s);   // ASCII letters only

}  // namespace text
