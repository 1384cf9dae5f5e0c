#pragma once
// The translator's working parts, shared by its two files: expressions
// (EmitExpressions.cpp) and queries and statements (EmitQueries.cpp). One
// Emitter walks the significant tokens of one statement and writes its
// target's text into the Translation, registering each parameter it needs.
#include "platform/dialect/ServerObjects.h"
#include "platform/dialect/Tokenizer.h"
#include "platform/dialect/Translation.h"
#include "platform/dialect/Translator.h"
#include "platform/dialect/DialectError.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace dialect::detail {


inline constexpr size_t kMaxOutput = 16 * 1024 * 1024;
inline constexpr size_t npos = static_cast<size_t>(-1);

inline std::string quoteName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

// Words that may stand before '(' without being a function call, and that
// never name a column.
inline constexpr const char* kKeywords[] = {
    "ALL",       "AND",    "ANY",    "AS",        "ASC",    "BETWEEN", "BY",        "CASE",    "CONNECT",
    "DESC",      "DISTINCT", "ELSE", "END",       "ESCAPE", "EXCEPT",  "EXISTS",    "FOR",     "FROM",
    "FULL",      "GROUP",  "HAVING", "IN",        "INNER",  "INTERSECT", "INTO",    "IS",      "JOIN",
    "LEFT",      "LIKE",   "MINUS",  "NOT",       "NULL",   "NULLS",   "ON",        "OR",      "ORDER",
    "OUTER",     "OVER",   "PARTITION", "PRIOR",  "RIGHT",  "SELECT",  "SET",       "SOME",    "START",
    "THEN",      "UNION",  "UNIQUE", "UPDATE",    "USING",  "VALUES",  "WHEN",      "WHERE",   "WITH",
};

// The words of the statement's date and time: one value per statement.
inline bool isSysdateWord(const Token& t) {
    return t.isWord("SYSDATE") || t.isWord("CURRENT_DATE") || t.isWord("SYSTIMESTAMP") || t.isWord("CURRENT_TIMESTAMP");
}

inline bool isKeyword(const Token& t) {
    if (t.kind != TokenKind::Word)
        return false;
    return std::any_of(std::begin(kKeywords), std::end(kKeywords), [&](const char* k) { return t.isWord(k); });
}

class Emitter {
public:
    Emitter(std::span<const Token> tokens, const RecordScope& records, Translation& tr, SqlTarget target)
        : t_(tokens), records_(records), tr_(tr), out_(tr.sql), target_(target) {
        // One statement per call: a ';' outside a block is refused.
        for (const Token& t : t_)
            if (t.kind == TokenKind::Semicolon)
                raise(ora::kInvalidCharacter);
        matchParentheses();
    }

    void statement();

    void call(const ServerObject& procedure);

private:
    // ---- tokens -------------------------------------------------------------

    size_t size() const { return t_.size(); }
    bool op(size_t i, std::string_view o) const { return i < size() && t_[i].isOp(o); }
    bool word(size_t i, std::string_view w) const { return i < size() && t_[i].isWord(w); }
    bool kind(size_t i, TokenKind k) const { return i < size() && t_[i].kind == k; }
    bool isName(size_t i) const { return kind(i, TokenKind::Word) || kind(i, TokenKind::QuotedName); }

    void matchParentheses();

    // Index after the construct starting at i when it is a group; i + 1 otherwise.
    size_t skip(size_t i) const { return op(i, "(") ? match_[i] + 1 : i + 1; }

    bool isOuterMark(size_t i) const { return op(i, "(") && op(i + 1, "+") && op(i + 2, ")"); }

    // The END of the CASE at i.
    size_t caseEnd(size_t i) const;

    // A dotted name starting at i: its parts' indexes.
    std::vector<size_t> chain(size_t i) const;

    // A name as the target reads it: Oracle's # and $ inside unquoted names
    // need quotes in SQLite; PostgreSQL folds unquoted names to lower case,
    // so a quoted name in upper case is the same name in lower case there.
    std::string targetName(const Token& t) const;

    // A result column's name: on PostgreSQL a name without lower-case
    // letters is written in lower case (the session reads it back in upper
    // case), so that an outer query's unquoted reference finds it.
    std::string columnAlias(const std::string& name) const;

    // A server object as the target calls it.
    std::string objectName(const ServerObject& object) const;

    // Whether an alias follows at i (a name that is no keyword).
    bool hasAlias(size_t i) const { return word(i, "AS") || kind(i, TokenKind::QuotedName) || (kind(i, TokenKind::Word) && !isKeyword(t_[i])); }

    // A type of CAST(x AS type) as PostgreSQL names it.
    static std::string postgresType(const Token& t);

    bool isCall(size_t afterName) const { return op(afterName, "(") && !isOuterMark(afterName); }

    // The end of the operand starting at i (an operand of || or the divisor
    // of /), or i when no operand starts there.
    size_t primaryEnd(size_t i) const;

    // Top-level positions in [b, e) where `pred` holds.
    template <class Pred>
    size_t findTop(size_t b, size_t e, Pred pred) const {
        for (size_t i = b; i < e; i = skip(i))
            if (pred(i))
                return i;
        return e;
    }

    // [b, e) split at top-level commas.
    std::vector<std::pair<size_t, size_t>> splitCommas(size_t b, size_t e) const;

    // ---- output -------------------------------------------------------------

    void put(std::string_view s);

    void putSlot(const BindSlot& slot);

    // ---- expressions --------------------------------------------------------

    void generic(size_t b, size_t e);

    size_t emitNullDefaultTest(size_t b, size_t i, size_t e);

    // ---- comparisons with text ------------------------------------------------

    static bool isComparisonOperator(const Token& t);

    // Operands of comparisons run between boundaries: commas, keywords,
    // comparison operators. CASE ... END and parenthesised groups are single
    // steps.
    bool isOperandBoundary(size_t j) const {
        return op(j, ",") || isComparisonOperator(t_[j]) || (isKeyword(t_[j]) && !word(j, "CASE") && !word(j, "NULL"));
    }
    size_t operandStep(size_t j) const { return word(j, "CASE") ? caseEnd(j) + 1 : skip(j); }

    // A comparison of [left, op) with [op + 1, end) at the top level of a
    // range, one side a string literal.
    struct TextComparison {
        size_t left, op, end;
    };

    // The comparisons in [b, e) with a string literal on one side: the
    // server reads the literal as a number when the other side is one
    // (ORA-01722 when it is none), which SQLite's affinities do not.
    // UPDATE's SET assignments are no comparisons.
    std::vector<TextComparison> textComparisons(size_t b, size_t e) const;

    // Emits one of them as ORA_COMPARE(left, right, 'op'); a literal compared
    // with a date expression is read as TO_DATE reads it.
    void emitTextComparison(const TextComparison& c);

    // Emits the construct at i; returns the index after it.
    size_t emitAt(size_t i);

    size_t emitOperator(size_t i);

    // A subquery in parentheses at i. One used as a value must yield at most
    // one row: the server refuses a second one (SQLite would take the first).
    void subquery(size_t i);

    size_t emitWord(size_t i);

    // A name, possibly dotted: a column, a table, a record field, a sequence
    // step or a server function without arguments.
    size_t emitName(size_t i);

    size_t emitTableFunction(size_t i);

    size_t emitFunction(size_t i);

    // ---- dates ----------------------------------------------------------------

    // Whether [b, e) is an expression of dates that SQLite would report as a
    // plain number: SYSDATE, DATE '...', TRUNC(SYSDATE), SYSDATE - 1, TO_DATE(...).
    bool isDateExpression(size_t b, size_t e) const;

    // ---- values of the whole statement (PostgreSQL) ---------------------------

    // PostgreSQL computes an expression of SYSDATE again for every row it
    // stands in, which for a select list over many rows costs more than the
    // rows themselves. The parts of the select list in [b, e) that hold
    // SYSDATE and nothing of the row (literals, binds, TRUNC and the like,
    // arithmetic) are marked, and written as a subquery the server computes
    // once. `anywhere` false marks only those inside aggregates' arguments:
    // where GROUP BY has expressions, a select-list expression must repeat
    // one of them as written.
    void markStatementValues(size_t b, size_t e, bool anywhere);
    void markStatementValuesInRun(size_t b, size_t e, bool anywhere);
    bool isStatementValue(size_t b, size_t e) const;
    bool isStatementValuePrimary(size_t i, size_t end) const;
    bool holdsSysdate(size_t b, size_t e) const;

    // Whether the select block's GROUP BY in [groupAt, e) groups by columns
    // only (or is absent).
    bool groupsByColumnsOnly(size_t groupAt, size_t e) const;

    // ---- queries --------------------------------------------------------------

    void query(size_t b, size_t e);

    static bool isSetOperator(const Token& t);

    void compound(size_t b, size_t e);

    // A WHERE condition ROWNUM = n, ROWNUM < n, ROWNUM <= n (or the same
    // reversed): the LIMIT it sets, as SQL text.
    std::optional<std::string> rownumLimit(size_t b, size_t e);

    // Conditions of a WHERE clause joined by AND at its top level, honouring
    // BETWEEN ... AND; empty when an OR joins them at the top.
    std::vector<std::pair<size_t, size_t>> conjuncts(size_t b, size_t e) const;

    bool containsOuterMark(size_t b, size_t e) const;

    // The correlation names that carry (+) in [b, e).
    std::vector<std::string> outerJoined(size_t b, size_t e) const;

    struct FromItem {
        size_t b, e;
        std::string alias;
    };

    std::vector<FromItem> fromItems(size_t b, size_t e) const;

    void selectBlock(size_t b, size_t e, bool inCompound);

    // Every column gets the name the server would give it, so that "*" of an
    // outer query and the client see the server's names. In a member of
    // UNION, INTERSECT or MINUS a text literal is a text on PostgreSQL too,
    // which would otherwise take the type of the other members' column: the
    // host's server refuses a text under a number (ORA-01790).
    void selectList(size_t b, size_t e, bool inCompound);

    struct SelectItem {
        bool star = false;
        size_t exprEnd = 0;
        std::string name;   // the column's name: its alias, its column or its text
    };

    SelectItem selectItem(size_t s, size_t x) const;

    // The name of the only column of the query in [b, e), when it has
    // exactly one that is not a '*'.
    std::optional<std::string> onlyColumnName(size_t b, size_t e) const;

    // The server's heading of an unnamed expression: its text in upper case
    // without blanks (literals kept as written).
    std::string headingOf(size_t b, size_t e) const;

    // ORDER BY items: Oracle sorts NULLs as the largest values.
    void orderBy(size_t b, size_t e);

    // FROM a, b WHERE a.x = b.y(+): b becomes LEFT JOIN b ON a.x = b.y.
    void outerJoins(size_t b, size_t e, const std::vector<std::pair<size_t, size_t>>& conditions);

    void insert();

    std::span<const Token> t_;
    std::vector<size_t> match_;
    const RecordScope& records_;
    Translation& tr_;
    std::string& out_;
    SqlTarget target_;
    bool pg() const { return target_ == SqlTarget::Postgres; }
    bool allowOuterMark_ = false;
    int depth_ = 0;
    std::set<size_t> derivedStarts_;   // '(' that opens a FROM item
    std::map<size_t, size_t> statementValues_;   // marked parts: first token -> end
    size_t emittingStatementValue_ = npos;
};

}  // namespace dialect::detail
