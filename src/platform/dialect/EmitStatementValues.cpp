// Parts of a select list that the server computes once per statement
// (PostgreSQL): see Emitter::markStatementValues.
#include "platform/dialect/Emitter.h"

namespace dialect::detail {

namespace {

// Functions whose value follows from their arguments alone.
constexpr const char* kPlainFunctions[] = {"TRUNC", "ROUND", "ADD_MONTHS", "LAST_DAY", "TO_CHAR", "TO_DATE", "NVL"};
constexpr const char* kAggregates[] = {"SUM", "COUNT", "AVG", "MIN", "MAX"};

template <size_t N>
bool isOneOf(const Token& t, const char* const (&words)[N]) {
    return std::any_of(std::begin(words), std::end(words), [&](const char* w) { return t.isWord(w); });
}

bool isArithmetic(const Token& t) { return t.isOp("+") || t.isOp("-") || t.isOp("*") || t.isOp("/"); }

}  // namespace

bool Emitter::holdsSysdate(size_t b, size_t e) const {
    for (size_t i = b; i < e; ++i)
        if (isSysdateWord(t_[i]) && !op(i + 1, "(") && !op(i - 1, "."))
            return true;
    return false;
}

// One operand: a literal, a bind, SYSDATE, a plain function of such values,
// or such a value in parentheses.
bool Emitter::isStatementValuePrimary(size_t i, size_t end) const {
    const Token& tk = t_[i];
    switch (tk.kind) {
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::Bind:
        return end == i + 1;
    case TokenKind::Operator:
        if (!tk.isOp("(") || word(i + 1, "SELECT") || word(i + 1, "WITH"))
            return false;
        return isStatementValue(i + 1, match_[i]);
    case TokenKind::Word:
        if (isSysdateWord(tk) && end == i + 1 && !op(i - 1, "."))
            return true;
        if (!isOneOf(tk, kPlainFunctions) || !op(i + 1, "(") || end != match_[i + 1] + 1)
            return false;
        for (auto [from, to] : splitCommas(i + 2, match_[i + 1]))
            if (!isStatementValue(from, to))
                return false;
        return true;
    default:
        return false;
    }
}

// [b, e) as signed operands joined by arithmetic, all of them values of the
// statement.
bool Emitter::isStatementValue(size_t b, size_t e) const {
    bool operandNext = true;
    for (size_t i = b; i < e;) {
        if (operandNext && (op(i, "+") || op(i, "-"))) {
            ++i;
            continue;
        }
        if (operandNext) {
            const size_t end = primaryEnd(i);
            if (end == i || end > e || !isStatementValuePrimary(i, end))
                return false;
            i = end;
        } else {
            if (!isArithmetic(t_[i]))
                return false;
            ++i;
        }
        operandNext = !operandNext;
    }
    return b < e && !operandNext;
}

void Emitter::markStatementValues(size_t b, size_t e, bool anywhere) {
    // Runs of operands and arithmetic lie between the operands' boundaries.
    size_t runStart = b;
    for (size_t j = b; j < e;) {
        if (isOperandBoundary(j)) {
            markStatementValuesInRun(runStart, j, anywhere);
            runStart = ++j;
            continue;
        }
        j = operandStep(j);
    }
    markStatementValuesInRun(runStart, e, anywhere);
}

void Emitter::markStatementValuesInRun(size_t b, size_t e, bool anywhere) {
    if (b >= e)
        return;
    // A run with || is left whole to the concatenation: it emits its
    // operands one by one.
    const bool concatenates = findTop(b, e, [&](size_t k) { return op(k, "||"); }) != e;
    if (anywhere && !concatenates && holdsSysdate(b, e) && isStatementValue(b, e)) {
        statementValues_[b] = e;
        return;
    }
    for (size_t i = b; i < e;) {
        const size_t end = std::min(primaryEnd(i), e);
        if (end <= i) {
            ++i;
            continue;
        }
        if (anywhere && holdsSysdate(i, end) && isStatementValuePrimary(i, end)) {
            statementValues_[i] = end;
        } else if (word(i, "CASE")) {
            markStatementValues(i + 1, caseEnd(i), anywhere);
        } else if (op(i, "(") && !word(i + 1, "SELECT") && !word(i + 1, "WITH")) {
            markStatementValues(i + 1, match_[i], anywhere);
        } else if (isName(i) && op(end - 1, ")")) {
            // A built-in function's arguments (an aggregate's are never
            // matched with GROUP BY). Not a server function's: the server
            // folds one into the statement only when no argument is a
            // subquery.
            const size_t open = i + 1;
            if (isCall(open) && match_[open] + 1 == end)
                markStatementValues(open + 1, match_[open], anywhere || isOneOf(t_[i], kAggregates));
        }
        i = end;
    }
}

bool Emitter::groupsByColumnsOnly(size_t groupAt, size_t e) const {
    if (groupAt >= e || !word(groupAt, "GROUP"))
        return groupAt >= e;
    const size_t itemsEnd = findTop(groupAt + 2, e, [&](size_t k) { return word(k, "HAVING"); });
    for (auto [from, to] : splitCommas(groupAt + 2, itemsEnd)) {
        if (!isName(from) || chain(from).back() + 1 != to)
            return false;
    }
    return true;
}

}  // namespace dialect::detail
