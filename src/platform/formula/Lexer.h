#pragma once
// Splits a formula text into tokens, one at a time. Offsets are byte offsets
// into the text; errors throw SyntaxError with the character position.
#include "platform/formula/Formula.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace formula {

enum class TokenKind {
    End,
    Number, Text, Boolean, Error,
    Name,       // a defined name
    Function,   // a name directly followed by '(' (the '(' is not consumed)
    Cell,       // A1, $B$8, Sheet1!B8, 'My sheet'!B8
    Plus, Minus, Star, Slash, Caret, Ampersand, Percent,
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    LeftParen, RightParen, Comma,
};

struct Token {
    TokenKind kind = TokenKind::End;
    size_t offset = 0;
    size_t length = 0;
    double number = 0;       // Number; Boolean as 1/0
    ErrorCode error = ErrorCode::Value;
    std::string text;        // Text contents, Name/Function as written, Cell's sheet
    int column = -1, row = 0;
};

class Lexer {
public:
    explicit Lexer(std::string_view source) : source_(source) {}
    Token next();
    // Throws SyntaxError for `what` at byte `offset` of the source.
    [[noreturn]] void fail(const std::string& what, size_t offset) const;

private:
    Token scan();
    bool cellAt(size_t pos, size_t& end, int& column, int& row) const;
    Token cellAfterSheet(std::string sheet, size_t start, size_t bang);

    std::string_view source_;
    size_t pos_ = 0;
};

// The token as written, quoted, for error messages.
std::string describeToken(const Token& t, std::string_view source);

}  // namespace formula
