#include "platform/dialect/Tokenizer.h"

#include "platform/dialect/DialectError.h"
#include "platform/text/Numbers.h"

#include <array>
#include <strings.h>

namespace dialect {

namespace {

enum CharClass : unsigned char {
    CC_ILLEGAL,
    CC_SPACE,
    CC_LETTER,    // also _ $ # and bytes of non-ASCII characters
    CC_DIGIT,
    CC_QUOTE,     // '
    CC_DQUOTE,    // "
    CC_COLON,
    CC_MINUS,
    CC_SLASH,
    CC_DOT,
    CC_LT,
    CC_GT,
    CC_BANG,
    CC_CARET,
    CC_PIPE,
    CC_SINGLE,    // ( ) , + * =
    CC_SEMI,
};

constexpr std::array<CharClass, 256> makeClasses() {
    std::array<CharClass, 256> c{};
    for (auto& x : c)
        x = CC_ILLEGAL;
    for (int i = 0x80; i < 256; ++i)
        c[i] = CC_LETTER;
    for (char ch : {' ', '\t', '\n', '\r', '\f', '\v'})
        c[static_cast<unsigned char>(ch)] = CC_SPACE;
    for (int ch = 'a'; ch <= 'z'; ++ch)
        c[ch] = CC_LETTER;
    for (int ch = 'A'; ch <= 'Z'; ++ch)
        c[ch] = CC_LETTER;
    c['_'] = c['$'] = c['#'] = CC_LETTER;
    for (int ch = '0'; ch <= '9'; ++ch)
        c[ch] = CC_DIGIT;
    c['\''] = CC_QUOTE;
    c['"'] = CC_DQUOTE;
    c[':'] = CC_COLON;
    c['-'] = CC_MINUS;
    c['/'] = CC_SLASH;
    c['.'] = CC_DOT;
    c['<'] = CC_LT;
    c['>'] = CC_GT;
    c['!'] = CC_BANG;
    c['^'] = CC_CARET;
    c['|'] = CC_PIPE;
    for (char ch : {'(', ')', ',', '+', '*', '='})
        c[static_cast<unsigned char>(ch)] = CC_SINGLE;
    c[';'] = CC_SEMI;
    return c;
}

constexpr std::array<CharClass, 256> kClasses = makeClasses();

CharClass classOf(char ch) { return kClasses[static_cast<unsigned char>(ch)]; }
bool isIdChar(char ch) { return classOf(ch) == CC_LETTER || classOf(ch) == CC_DIGIT; }
bool isDigit(char ch) { return classOf(ch) == CC_DIGIT; }

// Length of the number starting at s[0] (a digit, or '.' before a digit).
size_t numberLength(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isDigit(s[i]))
        ++i;
    // "1..2" is not a number followed by ".2": a dot followed by a dot stays an operator.
    if (i < s.size() && s[i] == '.' && !(i + 1 < s.size() && s[i + 1] == '.')) {
        ++i;
        while (i < s.size() && isDigit(s[i]))
            ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// Kind and length of the token at the start of `s` (not empty).
std::pair<TokenKind, size_t> nextToken(std::string_view s) {
    switch (classOf(s[0])) {
    case CC_SPACE: {
        size_t i = 1;
        while (i < s.size() && classOf(s[i]) == CC_SPACE)
            ++i;
        return {TokenKind::Space, i};
    }
    case CC_LETTER: {
        size_t i = 1;
        while (i < s.size() && isIdChar(s[i]))
            ++i;
        return {TokenKind::Word, i};
    }
    case CC_DIGIT:
        return {TokenKind::Number, numberLength(s)};
    case CC_DOT:
        if (s.size() > 1 && isDigit(s[1]))
            return {TokenKind::Number, numberLength(s)};
        return {TokenKind::Operator, 1};
    case CC_QUOTE: {
        for (size_t i = 1; i < s.size(); ++i)
            if (s[i] == '\'') {
                if (i + 1 < s.size() && s[i + 1] == '\'')
                    ++i;
                else
                    return {TokenKind::String, i + 1};
            }
        raise("ORA-01756: quoted string not properly terminated");
    }
    case CC_DQUOTE: {
        const size_t end = s.find('"', 1);
        if (end == std::string_view::npos)
            raise("ORA-01740: missing double quote in identifier");
        if (end == 1)
            raise("ORA-01741: illegal zero-length identifier");
        return {TokenKind::QuotedName, end + 1};
    }
    case CC_COLON: {
        size_t i = 1;
        while (i < s.size() && isIdChar(s[i]))
            ++i;
        if (i == 1)
            raise(ora::kInvalidCharacter);
        return {TokenKind::Bind, i};
    }
    case CC_MINUS:
        if (s.size() > 1 && s[1] == '-') {
            const size_t end = s.find('\n');
            return {TokenKind::Comment, end == std::string_view::npos ? s.size() : end};
        }
        return {TokenKind::Operator, 1};
    case CC_SLASH:
        if (s.size() > 1 && s[1] == '*') {
            const size_t end = s.find("*/", 2);
            if (end == std::string_view::npos)
                raise("ORA-01742: comment not terminated properly");
            return {TokenKind::Comment, end + 2};
        }
        return {TokenKind::Operator, 1};
    case CC_LT:
        return {TokenKind::Operator, s.size() > 1 && (s[1] == '=' || s[1] == '>') ? 2u : 1u};
    case CC_GT:
        return {TokenKind::Operator, s.size() > 1 && s[1] == '=' ? 2u : 1u};
    case CC_BANG:
    case CC_CARET:
        if (s.size() > 1 && s[1] == '=')
            return {TokenKind::Operator, 2};
        raise(ora::kInvalidCharacter);
    case CC_PIPE:
        if (s.size() > 1 && s[1] == '|')
            return {TokenKind::Operator, 2};
        raise(ora::kInvalidCharacter);
    case CC_SINGLE:
        return {TokenKind::Operator, 1};
    case CC_SEMI:
        return {TokenKind::Semicolon, 1};
    case CC_ILLEGAL:
        break;
    }
    raise(ora::kInvalidCharacter);
}

}  // namespace

bool Token::isWord(std::string_view keyword) const {
    return kind == TokenKind::Word && text.size() == keyword.size() &&
           strncasecmp(text.data(), keyword.data(), keyword.size()) == 0;
}

std::vector<Token> tokenize(std::string_view sql) {
    if (sql.size() > kMaxStatementLength)
        raise("ORA-01704: string literal too long");
    std::vector<Token> tokens;
    size_t pos = 0;
    while (pos < sql.size()) {
        const auto [kind, length] = nextToken(sql.substr(pos));
        tokens.push_back(Token{kind, sql.substr(pos, length), pos});
        pos += length;
    }
    return tokens;
}

std::vector<Token> significant(std::string_view sql) {
    std::vector<Token> all = tokenize(sql);
    std::erase_if(all, [](const Token& t) { return t.kind == TokenKind::Space || t.kind == TokenKind::Comment; });
    return all;
}

std::string identifierName(const Token& t) {
    if (t.kind == TokenKind::QuotedName)
        return std::string(t.text.substr(1, t.text.size() - 2));
    return text::upper(t.text);
}

std::string stringValue(const Token& t) {
    std::string out;
    out.reserve(t.text.size());
    for (size_t i = 1; i + 1 < t.text.size(); ++i) {
        out += t.text[i];
        if (t.text[i] == '\'')
            ++i;
    }
    return out;
}

}  // namespace dialect
