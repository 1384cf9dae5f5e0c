#include "platform/formula/Lexer.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <strings.h>

namespace formula {

namespace {

bool isLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
// Names may use any letter of UTF-8 text, '_' and '\', and continue with
// digits, '.' and '?'.
bool startsName(unsigned char c) { return isLetter(c) || c == '_' || c == '\\' || c >= 0x80; }
bool continuesName(unsigned char c) { return startsName(c) || isDigit(c) || c == '.' || c == '?'; }

int characterPosition(std::string_view source, size_t offset) {
    int chars = 0;
    for (size_t i = 0; i < offset && i < source.size(); ++i)
        if ((static_cast<unsigned char>(source[i]) & 0xC0) != 0x80)
            ++chars;
    return chars + 1;
}

constexpr int maxColumn = 16384;    // XFD
constexpr int maxRow = 1048576;

}  // namespace

void Lexer::fail(const std::string& what, size_t offset) const {
    throw SyntaxError(what, characterPosition(source_, offset));
}

// [$]letters[$]digits, not followed by anything that would make it a name
// or a function.
bool Lexer::cellAt(size_t pos, size_t& end, int& column, int& row) const {
    size_t i = pos;
    const size_t n = source_.size();
    if (i < n && source_[i] == '$')
        ++i;
    int col = 0, letters = 0;
    while (i < n && isLetter(source_[i]) && letters < 4) {
        col = col * 26 + (std::toupper(static_cast<unsigned char>(source_[i])) - 'A' + 1);
        ++i;
        ++letters;
    }
    if (letters == 0 || letters > 3)
        return false;
    if (i < n && source_[i] == '$')
        ++i;
    long r = 0;
    int digits = 0;
    while (i < n && isDigit(source_[i]) && digits < 8) {
        r = r * 10 + (source_[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0 || digits > 7)
        return false;
    if (i < n && (continuesName(source_[i]) || source_[i] == '(' || source_[i] == '!' || source_[i] == '$'))
        return false;
    if (col > maxColumn || r < 1 || r > maxRow)
        return false;
    end = i;
    column = col - 1;
    row = static_cast<int>(r);
    return true;
}

Token Lexer::cellAfterSheet(std::string sheet, size_t start, size_t bang) {
    Token t;
    t.offset = start;
    size_t end = 0;
    if (!cellAt(bang + 1, end, t.column, t.row))
        fail("falta uma referência de célula depois de '" + std::string(source_.substr(start, bang + 1 - start)) + "'",
             bang + 1);
    t.kind = TokenKind::Cell;
    t.text = std::move(sheet);
    pos_ = end;
    return t;
}

Token Lexer::next() {
    Token t = scan();
    t.length = pos_ - t.offset;
    return t;
}

Token Lexer::scan() {
    const size_t n = source_.size();
    while (pos_ < n && static_cast<unsigned char>(source_[pos_]) <= ' ')
        ++pos_;
    Token t;
    t.offset = pos_;
    if (pos_ >= n)
        return t;
    const unsigned char c = source_[pos_];
    const size_t start = pos_;

    if (c == '$' || isLetter(c)) {
        size_t end = 0;
        if (cellAt(pos_, end, t.column, t.row)) {
            t.kind = TokenKind::Cell;
            pos_ = end;
            return t;
        }
        if (c == '$')
            fail("referência de célula inválida", start);
    }
    if (startsName(c)) {
        size_t i = pos_ + 1;
        while (i < n && continuesName(source_[i]))
            ++i;
        std::string word(source_.substr(pos_, i - pos_));
        if (i < n && source_[i] == '!')
            return cellAfterSheet(std::move(word), start, i);
        pos_ = i;
        if (i < n && source_[i] == '(') {
            t.kind = TokenKind::Function;
        } else if (word.size() <= 5 && (strcasecmp(word.c_str(), "TRUE") == 0 || strcasecmp(word.c_str(), "FALSE") == 0)) {
            t.kind = TokenKind::Boolean;
            t.number = (word[0] == 'T' || word[0] == 't') ? 1 : 0;
        } else {
            t.kind = TokenKind::Name;
        }
        t.text = std::move(word);
        return t;
    }
    if (c == '\'') {
        std::string sheet;
        size_t i = pos_ + 1;
        while (true) {
            if (i >= n)
                fail("nome de planilha sem o apóstrofo de fechamento", start);
            if (source_[i] == '\'') {
                if (i + 1 < n && source_[i + 1] == '\'') {
                    sheet += '\'';
                    i += 2;
                    continue;
                }
                break;
            }
            sheet += source_[i++];
        }
        if (i + 1 >= n || source_[i + 1] != '!')
            fail("falta '!' depois do nome da planilha", i + 1);
        return cellAfterSheet(std::move(sheet), start, i + 1);
    }
    if (isDigit(c) || (c == '.' && pos_ + 1 < n && isDigit(source_[pos_ + 1]))) {
        size_t i = pos_;
        while (i < n && isDigit(source_[i]))
            ++i;
        if (i < n && source_[i] == '.') {
            ++i;
            while (i < n && isDigit(source_[i]))
                ++i;
        }
        if (i < n && (source_[i] == 'e' || source_[i] == 'E')) {
            size_t j = i + 1;
            if (j < n && (source_[j] == '+' || source_[j] == '-'))
                ++j;
            if (j >= n || !isDigit(source_[j]))
                fail("número inválido", start);
            while (j < n && isDigit(source_[j]))
                ++j;
            i = j;
        }
        const auto res = std::from_chars(source_.data() + pos_, source_.data() + i, t.number);
        if (res.ec != std::errc() || !std::isfinite(t.number))
            fail("número fora dos limites", start);
        t.kind = TokenKind::Number;
        pos_ = i;
        return t;
    }
    if (c == '"') {
        size_t i = pos_ + 1;
        while (true) {
            if (i >= n)
                fail("texto sem as aspas de fechamento", start);
            if (source_[i] == '"') {
                if (i + 1 < n && source_[i + 1] == '"') {
                    t.text += '"';
                    i += 2;
                    continue;
                }
                break;
            }
            t.text += source_[i++];
        }
        t.kind = TokenKind::Text;
        pos_ = i + 1;
        return t;
    }
    if (c == '#') {
        for (ErrorCode code : {ErrorCode::Div0, ErrorCode::Value, ErrorCode::Name, ErrorCode::Num, ErrorCode::NA}) {
            const std::string_view name = errorText(code);
            if (source_.size() - pos_ >= name.size() && errorFromText(source_.substr(pos_, name.size())) == code) {
                t.kind = TokenKind::Error;
                t.error = code;
                pos_ += name.size();
                return t;
            }
        }
        fail("valor de erro desconhecido", start);
    }
    auto op = [&](TokenKind k, size_t len) {
        t.kind = k;
        pos_ += len;
        return t;
    };
    const char d = pos_ + 1 < n ? source_[pos_ + 1] : '\0';
    switch (c) {
    case '+': return op(TokenKind::Plus, 1);
    case '-': return op(TokenKind::Minus, 1);
    case '*': return op(TokenKind::Star, 1);
    case '/': return op(TokenKind::Slash, 1);
    case '^': return op(TokenKind::Caret, 1);
    case '&': return op(TokenKind::Ampersand, 1);
    case '%': return op(TokenKind::Percent, 1);
    case '=': return op(TokenKind::Equal, 1);
    case '(': return op(TokenKind::LeftParen, 1);
    case ')': return op(TokenKind::RightParen, 1);
    case ',': return op(TokenKind::Comma, 1);
    case '<':
        if (d == '>') return op(TokenKind::NotEqual, 2);
        if (d == '=') return op(TokenKind::LessEqual, 2);
        return op(TokenKind::Less, 1);
    case '>':
        if (d == '=') return op(TokenKind::GreaterEqual, 2);
        return op(TokenKind::Greater, 1);
    default: break;
    }
    // One whole UTF-8 character in the message.
    size_t len = 1;
    while (pos_ + len < n && (static_cast<unsigned char>(source_[pos_ + len]) & 0xC0) == 0x80)
        ++len;
    fail("caractere inesperado '" + std::string(source_.substr(pos_, len)) + "'", start);
}

std::string describeToken(const Token& t, std::string_view source) {
    if (t.kind == TokenKind::End)
        return "fim da fórmula";
    constexpr size_t longest = 40;
    std::string shown(source.substr(t.offset, std::min(t.length, longest)));
    if (t.length > longest)
        shown += "...";
    return "'" + shown + "'";
}

}  // namespace formula
