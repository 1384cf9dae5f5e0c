#pragma once
// The one tokenizer of the host's SQL and PL/SQL: a character-class table,
// then one switch that returns each token's kind and length. Strings with
// doubled quotes, double-quoted names, line and block comments, :binds (the
// name "1" included), numbers and operators. Characters the host's server
// refuses raise "ORA-00911: invalid character".
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dialect {

enum class TokenKind {
    Space,       // blanks and line breaks
    Comment,     // -- ... or /* ... */
    Word,        // identifier or keyword, letters digits _ $ # and non-ASCII
    QuotedName,  // "Código"
    String,      // 'it''s'
    Number,      // 12, 1.5, .5, 1e-3
    Bind,        // :name or :1
    Operator,    // ( ) , . + - * / = < > <= >= <> != ^= ||
    Semicolon,
};

struct Token {
    TokenKind kind;
    std::string_view text;   // points into the statement text
    size_t offset;

    bool is(TokenKind k) const { return kind == k; }
    bool isOp(std::string_view op) const { return kind == TokenKind::Operator && text == op; }
    // A word equal to `keyword` (given in upper case) without regard to case.
    bool isWord(std::string_view keyword) const;
};

// Longest statement text accepted.
inline constexpr size_t kMaxStatementLength = 4 * 1024 * 1024;

// Every token of `sql`, spaces and comments included. Throws db::DbError
// with the server's message for an unterminated string, name or comment and
// for characters outside the language.
std::vector<Token> tokenize(std::string_view sql);

// The tokens that carry meaning (no spaces, no comments).
std::vector<Token> significant(std::string_view sql);

// A word or quoted name as the server names it: unquoted in upper case,
// quoted as written.
std::string identifierName(const Token& t);
// The value of a string literal, doubled quotes undone.
std::string stringValue(const Token& t);

}  // namespace dialect
