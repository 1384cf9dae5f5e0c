#include "data/export/DisplayFormat.h"

#include <vector>

namespace data {

namespace {

// A section split into literal texts (quoted in the format) and the rest.
struct Piece {
    std::string text;
    bool literal;
};

std::vector<Piece> splitLiterals(std::string_view section) {
    std::vector<Piece> pieces;
    std::string current;
    for (std::size_t i = 0; i < section.size(); ++i) {
        const char c = section[i];
        if (c == '"' || c == '\'') {
            const std::size_t close = section.find(c, i + 1);
            const std::size_t end = close == std::string_view::npos ? section.size() : close;
            if (!current.empty())
                pieces.push_back({std::move(current), false});
            current.clear();
            pieces.push_back({std::string(section.substr(i + 1, end - i - 1)), true});
            i = end;
        } else {
            current += c;
        }
    }
    if (!current.empty())
        pieces.push_back({std::move(current), false});
    return pieces;
}

// "0" -> "#,##0", "00" -> "#,#00", "#0" -> "#,##0": at least four digit
// places with the separator before the last three.
std::string grouped(const std::string& integerDigits) {
    std::string digits = integerDigits;
    if (digits.size() < 4)
        digits.insert(0, 4 - digits.size(), '#');
    digits.insert(digits.size() - 3, 1, ',');
    return digits;
}

std::string numberSection(std::string_view section) {
    std::vector<Piece> pieces = splitLiterals(section);
    bool grouping = false;
    for (Piece& p : pieces) {
        if (p.literal)
            continue;
        std::string kept;
        for (char c : p.text) {
            if (c == ',')
                grouping = true;
            else
                kept += c;
        }
        p.text = std::move(kept);
    }
    if (grouping) {
        for (Piece& p : pieces) {
            if (p.literal)
                continue;
            const std::size_t first = p.text.find_first_of("0#");
            if (first == std::string::npos)
                continue;
            std::size_t end = p.text.find_first_not_of("0#", first);
            if (end == std::string::npos)
                end = p.text.size();
            p.text.replace(first, end - first, grouped(p.text.substr(first, end - first)));
            break;
        }
    }
    std::string out;
    for (const Piece& p : pieces)
        out += p.literal ? "\"" + p.text + "\"" : p.text;
    return out;
}

}  // namespace

std::string excelNumberFormat(std::string_view displayFormat) {
    if (displayFormat.empty())
        return "General";
    // Sections end at ";" outside quoted literals.
    std::string out;
    char quote = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < displayFormat.size(); ++i) {
        const char c = displayFormat[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == ';') {
            out += numberSection(displayFormat.substr(start, i - start)) + ';';
            start = i + 1;
        }
    }
    return out + numberSection(displayFormat.substr(start));
}

std::string excelDateFormat(std::string_view displayFormat) {
    if (displayFormat.empty())
        return "dd/mm/yyyy";
    std::string out;
    for (const Piece& p : splitLiterals(displayFormat)) {
        if (p.literal) {
            out += "\"" + p.text + "\"";
            continue;
        }
        for (char c : p.text)
            out += (c == 'n' || c == 'N') ? 'm' : c;
    }
    return out;
}

std::string fixedDisplayFormat(int decimals) {
    if (decimals <= 0)
        return {};
    const std::string zeros(static_cast<size_t>(decimals), '0');
    return ",0." + zeros + ";-,0." + zeros;
}

}  // namespace data
