#include "platform/text/Numbers.h"

#include "platform/text/FormatSettings.h"

#include <iconv.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace text {

std::string formatNumberInvariant(double value) {
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0)
        return "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, res.ptr);
    // to_chars may choose exponent form for large or tiny values; keep plain
    // digits where that stays short, as users expect "100000000000000000000".
    if (s.find('e') != std::string::npos && std::fabs(value) >= 1e-6 && std::fabs(value) < 1e21) {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        s.assign(buf, res.ptr);
    }
    return s;
}

std::string formatNumber(double value) {
    std::string s = formatNumberInvariant(value);
    const char dec = formatSettings().decimalSeparator;
    if (dec != '.')
        for (char& c : s)
            if (c == '.')
                c = dec;
    return s;
}

namespace {
std::string fixedWith(double value, int decimals, bool grouping, char dec, char group) {
    // to_chars ignores the process locale (snprintf would follow a locale
    // that uses ',' for the decimal point).
    char buf[512];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string raw(buf, res.ec == std::errc() ? res.ptr : buf);
    bool negative = !raw.empty() && raw[0] == '-';
    if (negative)
        raw.erase(0, 1);
    const size_t dot = raw.find('.');
    std::string intPart = raw.substr(0, dot);
    std::string fracPart = dot == std::string::npos ? "" : raw.substr(dot + 1);
    std::string out;
    if (grouping) {
        const int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            out += intPart[i];
            const int left = n - 1 - i;
            if (left > 0 && left % 3 == 0)
                out += group;
        }
    } else {
        out = intPart;
    }
    if (!fracPart.empty()) {
        out += dec;
        out += fracPart;
    }
    // "-0,000" reads oddly: a value that rounds to zero shows without sign.
    bool allZero = true;
    for (char c : intPart + fracPart)
        if (c != '0')
            allZero = false;
    if (negative && !allZero)
        out.insert(0, 1, '-');
    return out;
}
}  // namespace

std::string formatFixed(double value, int decimals, bool grouping) {
    const FormatSettings& fs = formatSettings();
    return fixedWith(value, decimals, grouping, fs.decimalSeparator, fs.thousandSeparator);
}

std::string formatFixedInvariant(double value, int decimals) { return fixedWith(value, decimals, false, '.', ','); }

namespace {
std::optional<double> parseWith(std::string_view t, char dec, char group, bool allowGrouping) {
    std::string s;
    size_t b = 0, e = t.size();
    while (b < e && static_cast<unsigned char>(t[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(t[e - 1]) <= ' ') --e;
    if (b == e)
        return std::nullopt;
    for (size_t i = b; i < e; ++i) {
        const char c = t[i];
        if (c == dec)
            s += '.';
        else if (allowGrouping && c == group && group != dec)
            continue;
        else if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E')
            s += c;
        else
            return std::nullopt;
    }
    if (!s.empty() && s[0] == '+')
        s.erase(0, 1);
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || res.ptr != s.data() + s.size())
        return std::nullopt;
    return v;
}
}  // namespace

std::optional<double> parseNumber(std::string_view t, bool allowGrouping) {
    const FormatSettings& fs = formatSettings();
    return parseWith(t, fs.decimalSeparator, fs.thousandSeparator, allowGrouping);
}

std::optional<double> parseNumberInvariant(std::string_view t) { return parseWith(t, '.', ',', false); }

namespace {

bool allDigits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// "1", "12", "123", "1.234", "12.345.678": a first group of one to three
// digits, then groups of exactly three, each after one separator.
bool wellGrouped(std::string_view s, char group) {
    size_t first = s.find(group);
    if (first == std::string_view::npos)
        return !s.empty() && allDigits(s);
    if (first == 0 || first > 3 || !allDigits(s.substr(0, first)))
        return false;
    for (size_t at = first; at != std::string_view::npos;) {
        const size_t next = s.find(group, at + 1);
        const std::string_view digits =
            s.substr(at + 1, (next == std::string_view::npos ? s.size() : next) - at - 1);
        if (digits.size() != 3 || !allDigits(digits))
            return false;
        at = next;
    }
    return true;
}

std::string withoutGroups(std::string_view s, char group) {
    std::string r;
    for (char c : s)
        if (c != group)
            r += c;
    return r;
}

}  // namespace

std::optional<double> parseTypedNumber(std::string_view typed) {
    const FormatSettings& fs = formatSettings();
    const char dec = fs.decimalSeparator;
    const char group = fs.thousandSeparator;
    std::string_view t = typed;
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ') t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.remove_suffix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty())
        return std::nullopt;
    for (char c : t)
        if (!(c >= '0' && c <= '9') && c != dec && c != group)
            return std::nullopt;

    std::string intPart, fracPart;
    const size_t decAt = t.find(dec);
    if (decAt != std::string_view::npos) {
        if (t.find(dec, decAt + 1) != std::string_view::npos)
            return std::nullopt;
        const std::string_view before = t.substr(0, decAt), after = t.substr(decAt + 1);
        if (!allDigits(after) || (!before.empty() && !wellGrouped(before, group)))
            return std::nullopt;
        intPart = withoutGroups(before, group);
        fracPart = std::string(after);
    } else if (wellGrouped(t, group)) {
        intPart = withoutGroups(t, group);
    } else {
        // One separator that cannot be grouping: the decimal point meant.
        const size_t at = t.find(group);
        if (at == std::string_view::npos || t.find(group, at + 1) != std::string_view::npos)
            return std::nullopt;
        intPart = std::string(t.substr(0, at));
        fracPart = std::string(t.substr(at + 1));
    }
    if (intPart.empty() && fracPart.empty())
        return std::nullopt;
    const std::string plain = (intPart.empty() ? "0" : intPart) + (fracPart.empty() ? "" : "." + fracPart);
    double v = 0;
    const auto res = std::from_chars(plain.data(), plain.data() + plain.size(), v);
    if (res.ec == std::errc::result_out_of_range)
        v = HUGE_VAL;
    else if (res.ec != std::errc() || res.ptr != plain.data() + plain.size())
        return std::nullopt;
    return negative ? -v : v;
}

double numberFromEditText(std::string_view t) {
    if (auto v = parseTypedNumber(t))
        return *v;
    const char separator = formatSettings().decimalSeparator;
    std::string collected = "0";
    bool separatorSeen = false;
    for (char c : t) {
        if (c >= '0' && c <= '9') {
            collected += c;
        } else if (c == separator && !separatorSeen) {
            collected += '.';
            separatorSeen = true;
        }
    }
    double value = 0;
    if (std::from_chars(collected.data(), collected.data() + collected.size(), value).ec ==
        std::errc::result_out_of_range)
        value = HUGE_VAL;
    if (collected != "0" && !t.empty() && t.front() == '-')
        value = -value;
    return value;
}

namespace {
std::string convert(std::string_view in, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    std::string out;
    out.resize(in.size() * 4 + 16);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == EILSEQ || errno == EINVAL) {
                // Unrepresentable or broken input: one '?' per bad byte.
                ++inPtr;
                --inLeft;
                if (outLeft > 0) {
                    *outPtr++ = '?';
                    --outLeft;
                }
                if (errno == EINVAL)
                    break;
                continue;
            }
            iconv_close(cd);
            throw std::runtime_error("character conversion failed");
        }
    }
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}
}  // namespace

std::string ansiToUtf8(std::string_view ansi) { return convert(ansi, "UTF-8", "WINDOWS-1252"); }

std::string utf8ToAnsi(std::string_view utf8) { return convert(utf8, "WINDOWS-1252//TRANSLIT", "UTF-8"); }

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

}  // namespace text
