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

std::string formatFixed(double value, int decimals, bool grouping) {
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
    const FormatSettings& fs = formatSettings();
    std::string out;
    if (grouping) {
        const int n = static_cast<int>(intPart.size());
        for (int i = 0; i < n; ++i) {
            out += intPart[i];
            const int left = n - 1 - i;
            if (left > 0 && left % 3 == 0)
                out += fs.thousandSeparator;
        }
    } else {
        out = intPart;
    }
    if (!fracPart.empty()) {
        out += fs.decimalSeparator;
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

}  // namespace text
