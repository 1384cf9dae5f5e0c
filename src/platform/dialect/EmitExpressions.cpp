// Expressions of the host's SQL: operands, operators, names, functions.
#include "platform/dialect/Emitter.h"

#include "platform/dialect/DateFormat.h"
#include "platform/dialect/Decimal.h"
#include "platform/dialect/FunctionNames.h"
#include "platform/text/Numbers.h"

#include <cstdio>

namespace dialect::detail {

// Fills match_ in both directions, so either parenthesis of a pair leads to the other, and leaves
// npos at other tokens. It has to run before the methods here that jump through match_, such as
// primaryEnd and emitOperator, which index it without a check of their own.
void Emitter::matchParentheses() {
    match_.assign(size(), npos);
    std::vector<size_t> open;
    for (size_t i = 0; i < size(); ++i) {
        if (t_[i].isOp("(")) {
            open.push_back(i);
            // `open` holds the parentheses still unclosed, so its size is the current nesting. The
            // limit also bounds the recursion that later follows the parentheses.
            if (open.size() > static_cast<size_t>(kMaxNesting))
                raise("ORA-00600: internal error code, arguments: [statement nested too deeply]");
        } else if (t_[i].isOp(")")) {
            if (open.empty())
                raise("ORA-00933: SQL command not properly ended");
            match_[open.back()] = i;
            match_[i] = open.back();
            open.pop_back();
        }
    }
    if (!open.empty())
        raise("ORA-00907: missing right parenthesis");
}

// The END of the CASE at i.
size_t Emitter::caseEnd(size_t i) const {
    // Counts the CASEs opened inside this one, so that their ENDs are passed over: in CASE ...
    // CASE ... END END the first END brings depth back to 0 and the second is returned.
    int depth = 0;
    for (size_t j = i + 1; j < size(); j = skip(j)) {
        if (word(j, "CASE"))
            ++depth;
        else if (word(j, "END")) {
            if (depth == 0)
                return j;
            --depth;
        }
    }
    raise("ORA-00905: missing keyword");
}

// A dotted name starting at i: its parts' indexes.
std::vector<size_t> Emitter::chain(size_t i) const {
    // The result holds the parts without the dots: a.b.c at i gives i, i + 2 and i + 4. It is
    // never empty, and back() + 1 is the token after the name. Whether i itself is a name is left
    // to the caller.
    std::vector<size_t> parts{i};
    while (op(parts.back() + 1, ".") && (isName(parts.back() + 2) || op(parts.back() + 2, "*")))
        parts.push_back(parts.back() + 2);
    return parts;
}

// Writes one part of a name for the target database. PostgreSQL folds unquoted names to lower
// case, so a word that needs quotes because of its # is lowered first to remain the same name. For
// SQLite a word with # or $ is quoted in upper case, and other names pass as written.
std::string Emitter::targetName(const Token& t) const {
    if (pg()) {
        if (t.kind == TokenKind::Word && t.text.find('#') != std::string_view::npos)
            return quoteName(text::lower(t.text));
        if (t.kind == TokenKind::QuotedName)
            return quoteName(columnAlias(identifierName(t)));
        return std::string(t.text);
    }
    if (t.kind == TokenKind::Word && t.text.find_first_of("#$") != std::string_view::npos)
        return quoteName(text::upper(t.text));
    return std::string(t.text);
}

// On PostgreSQL a name without a small letter is lowered, so that "TOTAL" in quotes and total
// without them meet as one column. A name with a small letter, such as "Total", keeps its
// spelling.
std::string Emitter::columnAlias(const std::string& name) const {
    if (!pg() || std::any_of(name.begin(), name.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return name;
    return text::lower(name);
}

std::string Emitter::objectName(const ServerObject& object) const {
    return pg() ? postgresName(object) : std::string(object.sqliteName);
}

// Works on one token of a type, so lengths and parentheses pass through unchanged: VARCHAR2(30)
// becomes varchar ( 30 ). The host's DATE carries a time to the second, hence timestamp(0).
std::string Emitter::postgresType(const Token& t) {
    if (t.isWord("NUMBER") || t.isWord("INTEGER") || t.isWord("INT"))
        return "numeric";
    if (t.isWord("VARCHAR2") || t.isWord("VARCHAR") || t.isWord("CHAR"))
        return "varchar";
    if (t.isWord("DATE"))
        return "timestamp(0)";
    return std::string(t.text);
}

// The end of the operand starting at i (an operand of || or the divisor
// of /), or i when no operand starts there.
size_t Emitter::primaryEnd(size_t i) const {
    if (i >= size())
        return i;
    const Token& tk = t_[i];
    switch (tk.kind) {
    case TokenKind::Operator:
        return tk.isOp("(") ? match_[i] + 1 : i;
    case TokenKind::String:
    case TokenKind::Number:
    case TokenKind::Bind:
        return i + 1;
    case TokenKind::Word:
        // CASE and NULL begin an operand although they are reserved words, so they are tested
        // before keywords are turned away.
        if (tk.isWord("CASE"))
            return caseEnd(i) + 1;
        if (tk.isWord("NULL"))
            return i + 1;
        if (isKeyword(tk))
            return i;
        [[fallthrough]];
    case TokenKind::QuotedName: {
        // A name takes its argument list with it, so pkg.f(x) counts as one operand.
        const size_t end = chain(i).back() + 1;
        return isCall(end) ? match_[end] + 1 : end;
    }
    default:
        return i;
    }
}

// [b, e) split at top-level commas.
std::vector<std::pair<size_t, size_t>> Emitter::splitCommas(size_t b, size_t e) const {
    std::vector<std::pair<size_t, size_t>> parts;
    size_t start = b;
    for (size_t i = b; i < e; i = skip(i))
        if (op(i, ",")) {
            parts.emplace_back(start, i);
            start = i + 1;
        }
    // An empty range gives no part, so f() has no arguments. Once a comma was seen the last part
    // is added even when empty, so "a," counts as two.
    if (start < e || !parts.empty())
        parts.emplace_back(start, e);
    return parts;
}

// Appends one piece of output with a blank before it, which keeps neighbouring tokens apart. The
// size is checked after each piece, so an expansion that writes an operand several times is
// stopped early.
void Emitter::put(std::string_view s) {
    if (!out_.empty())
        out_ += ' ';
    out_ += s;
    if (out_.size() > kMaxOutput)
        raise("ORA-00600: internal error code, arguments: [statement too large]");
}

// Equal slots share one parameter: a bind used twice is written as the same $1 or ?1 both times.
// The number is the slot's place in tr_.slots plus one, so entries must not be reordered once a
// number is written.
void Emitter::putSlot(const BindSlot& slot) {
    size_t index = 0;
    while (index < tr_.slots.size() && !(tr_.slots[index] == slot))
        ++index;
    if (index == tr_.slots.size())
        tr_.slots.push_back(slot);
    put((pg() ? "$" : "?") + std::to_string(index + 1));
}

bool Emitter::isComparisonOperator(const Token& t) {
    return t.isOp("=") || t.isOp("<>") || t.isOp("!=") || t.isOp("^=") || t.isOp("<") || t.isOp(">") ||
           t.isOp("<=") || t.isOp(">=");
}

// Finds the comparisons in [b, e) with a lone string literal on at least one side, as the triple
// of left start, operator and end. They come out in increasing order, which generic relies on. The
// operands are whatever stands between two boundaries, so the right side of one comparison is also
// tried as the left side of the next.
std::vector<Emitter::TextComparison> Emitter::textComparisons(size_t b, size_t e) const {
    std::vector<TextComparison> found;
    auto boundary = [&](size_t j) { return isOperandBoundary(j); };
    auto step = [&](size_t j) { return operandStep(j); };
    auto isLiteral = [&](size_t from, size_t to) {
        // An empty literal is left out because emitAt writes it as NULL, and a plain comparison
        // with NULL is already unknown.
        return to == from + 1 && kind(from, TokenKind::String) && t_[from].text != "''";
    };
    size_t operandStart = b;
    bool inSet = false;
    for (size_t j = b; j < e; j = step(j)) {
        if (word(j, "SET"))
            inSet = true;
        else if (word(j, "WHERE"))
            inSet = false;
        if (!boundary(j))
            continue;
        // Between SET and WHERE an = is an assignment, not a test, and must reach the output as it
        // is.
        if (isComparisonOperator(t_[j]) && !(inSet && t_[j].isOp("="))) {
            size_t end = j + 1;
            while (end < e && !boundary(end))
                end = step(end);
            end = std::min(end, e);
            // A side without tokens makes no comparison; the operator is then emitted like any
            // other token.
            const bool leftOk = operandStart < j, rightOk = j + 1 < end;
            if (leftOk && rightOk && (isLiteral(operandStart, j) || isLiteral(j + 1, end)))
                found.push_back({operandStart, j, end});
        }
        operandStart = j + 1;
    }
    return found;
}

// Writes a comparison that textComparisons found. Each side is told the range of the other,
// because a literal facing a date expression is turned into a date first: SYSDATE > '01/02/2024'
// wraps the literal in a conversion call.
void Emitter::emitTextComparison(const TextComparison& c) {
    auto side = [&](size_t from, size_t to, size_t otherFrom, size_t otherTo) {
        const bool literal = to == from + 1 && kind(from, TokenKind::String);
        if (literal && isDateExpression(otherFrom, otherTo)) {
            put(pg() ? "kaldo_sys.ora_to_date(" : "TO_DATE(");
            put(t_[from].text);
            put(")");
        } else {
            generic(from, to);
        }
    };
    // The host's three spellings of "not equal" become one, so ORA_COMPARE and PostgreSQL see only
    // <>.
    const std::string relation = t_[c.op].isOp("^=") || t_[c.op].isOp("!=") ? "<>" : std::string(t_[c.op].text);
    if (pg()) {
        // The server converts the literal to the other side's type itself,
        // and refuses it (ORA-01722) when it is no number.
        side(c.left, c.op, c.op + 1, c.end);
        put(relation);
        side(c.op + 1, c.end, c.left, c.op);
        return;
    }
    // For SQLite the test becomes a call with the operator as its last argument: b < '10' gives
    // ORA_COMPARE( b , '10' , '<').
    put("ORA_COMPARE(");
    side(c.left, c.op, c.op + 1, c.end);
    put(",");
    side(c.op + 1, c.end, c.left, c.op);
    put(", '" + relation + "')");
}

// Emits the range [b, e), trying the widest constructs first: a text comparison, the NVL test, a
// chain of ||, and then the single construct at i. Each step returns or sets the index after what
// it consumed. Nested ranges come back here through emitAt, and depth_ limits that recursion.
void Emitter::generic(size_t b, size_t e) {
    if (++depth_ > kMaxNesting)
        raise("ORA-00600: internal error code, arguments: [statement nested too deeply]");
    const std::vector<TextComparison> comparisons = textComparisons(b, e);
    size_t nextComparison = 0;
    size_t i = b;
    while (i < e) {
        // Drops comparisons that start inside something already emitted, such as a chain of ||
        // that reached past their left side.
        while (nextComparison < comparisons.size() && comparisons[nextComparison].left < i)
            ++nextComparison;
        if (nextComparison < comparisons.size() && comparisons[nextComparison].left == i) {
            emitTextComparison(comparisons[nextComparison]);
            i = comparisons[nextComparison++].end;
            continue;
        }
        if (const size_t after = emitNullDefaultTest(b, i, e); after != i) {
            i = after;
            continue;
        }
        const size_t pe = primaryEnd(i);
        // An operand followed by || opens a chain, and the whole chain goes into one call: a || b
        // || c gives ORA_CONCAT( a , b , c ).
        if (pe > i && pe < e && op(pe, "||")) {
            // NULL counts as an empty text; an empty result is NULL.
            put(pg() ? "NULLIF(CONCAT(" : "ORA_CONCAT(");
            size_t s = i;
            while (true) {
                const size_t end = primaryEnd(s);
                // Refuses a missing operand, as in a || || b, and one that would run past the
                // range.
                if (end == s || end > e)
                    raise("ORA-00936: missing expression");
                emitAt(s);
                if (end < e && op(end, "||")) {
                    put(",");
                    s = end + 1;
                } else {
                    i = end;
                    break;
                }
            }
            // PostgreSQL's CONCAT skips NULL arguments, and NULLIF then turns an empty result into
            // NULL.
            put(pg() ? "), '')" : ")");
            continue;
        }
        i = emitAt(i);
    }
    --depth_;
}

// NVL(column, c) = c on its own in a condition, c a number: written for
// PostgreSQL as (column = c OR column IS NULL), the same test, which the
// column's statistics let the planner estimate; it takes the COALESCE for a
// rare value and plans the joins around it badly. Returns i when the
// construct at i is not such a test.
size_t Emitter::emitNullDefaultTest(size_t b, size_t i, size_t e) {
    // For example NVL(t.x, 0) = 0 becomes ( t.x = 0 OR t.x IS NULL). Each check below returns i
    // before anything is written, so the caller can go on with the ordinary path.
    if (!pg() || !word(i, "NVL") || !op(i + 1, "("))
        return i;
    const size_t close = match_[i + 1];
    const auto args = splitCommas(i + 2, close);
    // The default must be a single number token; a signed number or an expression is left to the
    // ordinary path.
    if (args.size() != 2 || !kind(args[1].first, TokenKind::Number) || args[1].second != args[1].first + 1)
        return i;
    const std::vector<size_t> column = chain(args[0].first);
    // The first argument must be a name and nothing more, since it is written twice below.
    if (column.empty() || column.back() + 1 != args[0].second || !isName(args[0].first))
        return i;
    if (!op(close + 1, "=") || !kind(close + 2, TokenKind::Number) || close + 3 > e)
        return i;
    // Alone: nothing of an arithmetic or a text operation on either side.
    const bool startsAlone = i == b || op(i - 1, "(") || isKeyword(t_[i - 1]);
    const bool endsAlone = close + 3 == e || op(close + 3, ")") || isKeyword(t_[close + 3]);
    // After SELECT, THEN or ELSE the test is a value rather than a condition, so it is left alone.
    if (!startsAlone || !endsAlone || word(i - 1, "SELECT") || word(i - 1, "THEN") || word(i - 1, "ELSE"))
        return i;
    // Compares as numbers, so 0 and 0.0 agree; a text that does not parse equals nothing.
    const auto same = [](std::string_view x, std::string_view y) {
        const auto a = text::parseNumberInvariant(x), c = text::parseNumberInvariant(y);
        return a && c && *a == *c;
    };
    // With different numbers a NULL must not pass: NVL(x, 0) = 1 is false for a NULL x, and the IS
    // NULL branch would make it true.
    if (!same(t_[args[1].first].text, t_[close + 2].text))
        return i;
    // The outer parentheses keep the OR together beside an AND or a NOT.
    put("(");
    generic(args[0].first, args[0].second);
    put(" = ");
    put(t_[close + 2].text);
    put(" OR ");
    generic(args[0].first, args[0].second);
    put(" IS NULL)");
    return close + 3;
}

// Emits the construct at i; returns the index after it.
size_t Emitter::emitAt(size_t i) {
    // Some positions start a range that has to be wrapped as a scalar SELECT. generic comes back
    // to this same index, so emittingStatementValue_ marks the range being written; without it the
    // wrapping would repeat without end. The outer mark is put back afterwards, for ranges inside
    // ranges.
    if (const auto value = statementValues_.find(i);
        value != statementValues_.end() && emittingStatementValue_ != i) {
        const size_t outer = emittingStatementValue_;
        emittingStatementValue_ = i;
        put("(SELECT");
        generic(i, value->second);
        put(")");
        emittingStatementValue_ = outer;
        return value->second;
    }
    const Token& tk = t_[i];
    switch (tk.kind) {
    case TokenKind::Operator:
        return emitOperator(i);
    case TokenKind::Word:
        return emitWord(i);
    case TokenKind::QuotedName:
        return emitName(i);
    case TokenKind::String:
        // The host treats an empty text as NULL.
        put(tk.text == "''" ? std::string_view("NULL") : tk.text);
        return i + 1;
    case TokenKind::Number:
        // A literal beyond NUMBER's range is refused (ORA-01426), as the
        // server refuses it, rather than reaching SQLite as an infinity.
        readNumber(tk.text);
        put(tk.text);
        return i + 1;
    case TokenKind::Bind:
        // The name is upper-cased without its leading mark, so :id and :ID share one slot.
        putSlot({SlotKind::Named, text::upper(tk.text.substr(1)), {}});
        return i + 1;
    case TokenKind::Semicolon:
        raise(ora::kInvalidCharacter);
    default:
        return i + 1;
    }
}

size_t Emitter::emitOperator(size_t i) {
    const Token& tk = t_[i];
    if (tk.isOp("(")) {
        // The outer join mark takes three tokens, (, + and ). Nothing is written for it, and it is
        // refused unless allowOuterMark_ is set.
        if (isOuterMark(i)) {
            if (!allowOuterMark_)
                raise("ORA-30563: outer join operator (+) is not allowed here");
            return i + 3;
        }
        // Only a parenthesis that opens a query goes to subquery; any other is an ordinary group.
        if (word(i + 1, "SELECT") || word(i + 1, "WITH")) {
            subquery(i);
        } else {
            put("(");
            generic(i + 1, match_[i]);
            put(")");
        }
        return match_[i] + 1;
    }
    // The dividend is already in the output, so the factor follows it: 5 / 2 becomes 5 * 1.0 / ( 2
    // ) on PostgreSQL, which gives 2.5 where integer division would give 2.
    if (tk.isOp("/")) {
        // Oracle divides in decimals and refuses a zero divisor.
        size_t j = i + 1;
        std::string sign;
        while (op(j, "-") || op(j, "+"))
            sign += t_[j++].text;
        const size_t end = primaryEnd(j);
        // No operand follows, so the slash is passed on alone and the rest is handled by the
        // caller.
        if (end == j) {
            put("/");
            return i + 1;
        }
        // PostgreSQL refuses a zero divisor itself.
        put(pg() ? "* 1.0 / (" : "* 1.0 / ORA_DIVISOR(");
        if (!sign.empty())
            put(sign);
        // Only one operand goes inside the parentheses, so a / b * c still runs from left to
        // right.
        emitAt(j);
        put(")");
        return end;
    }
    if (tk.isOp("!=") || tk.isOp("^="))
        put("<>");
    else
        put(tk.text);
    return i + 1;
}

// A subquery in parentheses at i. One used as a value must yield at most
// one row: the server refuses a second one (SQLite would take the first).
void Emitter::subquery(size_t i) {
    const size_t close = match_[i];
    // In these positions the query is a source of rows, a list or an existence test, so several
    // rows are allowed and the check for a single row does not apply.
    const bool derived = derivedStarts_.count(i) || word(i - 1, "FROM") || word(i - 1, "JOIN") ||
                         word(i - 1, "IN") || word(i - 1, "EXISTS") || word(i - 1, "ANY") ||
                         word(i - 1, "ALL") || word(i - 1, "SOME") || word(i - 1, "AS");
    const std::optional<std::string> name = derived ? std::nullopt : onlyColumnName(i + 1, close);
    if (!name || pg()) {
        // PostgreSQL refuses a second row of a subquery used as a value.
        put("(");
        query(i + 1, close);
        put(")");
        // PostgreSQL has long required an alias on a subquery in FROM, which the host does not.
        // The token index in the name makes it differ from one subquery to the next.
        if (pg() && (derivedStarts_.count(i) || word(i - 1, "FROM") || word(i - 1, "JOIN")) && !hasAlias(close + 1))
            put("AS ora_derived" + std::to_string(i));
        return;
    }
    // LIMIT 2 is enough to notice a second row without reading them all. With one row MAX returns
    // its value, and with none it returns NULL, as an empty scalar subquery should. MAX needs a
    // column to name, so this form is used only when onlyColumnName finds one.
    put("(SELECT CASE WHEN COUNT(*) > 1 THEN ORA_TOO_MANY_ROWS() ELSE MAX(" + quoteName(*name) +
        ") END FROM (SELECT * FROM (");
    query(i + 1, close);
    put(") LIMIT 2))");
}

size_t Emitter::emitWord(size_t i) {
    const Token& tk = t_[i];
    if (tk.isWord("CASE")) {
        const size_t end = caseEnd(i);
        put("CASE");
        generic(i + 1, end);
        put("END");
        return end + 1;
    }
    // Tested before the special words, so that a column such as t.user is written as a name and
    // not as the USER function.
    if (op(i + 1, ".") || op(i - 1, "."))
        return emitName(i);
    if (tk.isWord("TABLE") && op(i + 1, "("))
        return emitTableFunction(i);
    if (isCall(i + 1) && !isKeyword(tk))
        return emitFunction(i);
    if (isSysdateWord(tk)) {
        if (pg())
            // One value for the whole statement, as on the host's server: the
            // server folds the function into the statement as an expression
            // of the statement's time, and a table function whose arguments
            // hold it into the statement too.
            put("kaldo_sys.sysdate()");
        else
            putSlot({SlotKind::Sysdate, {}, {}});
        return i + 1;
    }
    if (tk.isWord("USER")) {
        if (pg())
            put("kaldo_sys.ora_user()");
        else
            putSlot({SlotKind::User, {}, {}});
        return i + 1;
    }
    // Words of SQLite's dialect that the host's server does not know.
    for (const char* sqliteOnly : {"LIMIT", "OFFSET", "GLOB", "REGEXP", "MATCH", "INDEXED", "NOTNULL", "ISNULL", "COLLATE"})
        if (tk.isWord(sqliteOnly))
            raise("ORA-00933: SQL command not properly ended");
    if (tk.isWord("ROWNUM"))
        unsupported("ROWNUM outside a WHERE condition ROWNUM = 1, ROWNUM < n or ROWNUM <= n");
    // SQLite and PostgreSQL both call the host's MINUS EXCEPT.
    if (tk.isWord("MINUS")) {
        put("EXCEPT");
        return i + 1;
    }
    if (tk.isWord("DATE") && kind(i + 1, TokenKind::String)) {
        if (pg()) {
            dateLiteral(stringValue(t_[i + 1]));   // refused as the server refuses it
            put("CAST(" + std::string(t_[i + 1].text) + " AS timestamp(0))");
            return i + 2;
        }
        char buffer[32];
        // SQLite gets the day number itself, with one decimal so that it reads as a real: DATE
        // '1900-01-01' gives 2.0.
        std::snprintf(buffer, sizeof buffer, "%.1f", dateLiteral(stringValue(t_[i + 1])));
        put(buffer);
        return i + 2;
    }
    if (tk.isWord("DUAL")) {
        put(pg() ? "kaldo_sys.dual" : "DUAL");
        return i + 1;
    }
    return emitName(i);
}

// A name, possibly dotted: a column, a table, a record field, a sequence
// step or a server function without arguments.
size_t Emitter::emitName(size_t i) {
    const std::vector<size_t> parts = chain(i);
    // SQLite's own catalogue is no object of the server.
    for (size_t k : parts)
        if (t_[k].text.size() >= 7 && text::upper(t_[k].text.substr(0, 7)) == "SQLITE_")
            raise(ora::kTableNotFound);
    const size_t end = parts.back() + 1;
    // A single word is a column, table or alias; the sequence, record and server object cases
    // below need a dotted name.
    if (parts.size() == 1) {
        put(targetName(t_[i]));
        return end;
    }
    const Token& last = t_[parts.back()];
    // The parts before the last one name the sequence: s.q.NEXTVAL gives ORA_NEXTVAL('s.q') with
    // the name as identifierName returns it. PostgreSQL gets it in lower case, as it stores
    // unquoted names.
    if (last.isWord("NEXTVAL") || last.isWord("CURRVAL")) {
        std::string sequence;
        for (size_t k = 0; k + 1 < parts.size(); ++k)
            sequence += (k ? "." : "") + identifierName(t_[parts[k]]);
        if (pg())
            put(std::string(last.isWord("NEXTVAL") ? "nextval(" : "currval(") + "'" + text::lower(sequence) + "')");
        else
            put(std::string(last.isWord("NEXTVAL") ? "ORA_NEXTVAL(" : "ORA_CURRVAL(") + "'" + sequence + "')");
        return end;
    }
    // A field of a known record is a value from outside the statement, so it becomes a bind slot.
    // This comes before the server object lookup, so a record wins over an object of the same
    // dotted name. r.* is left out, as it names no single field.
    if (parts.size() == 2 && t_[i].kind == TokenKind::Word && !last.isOp("*")) {
        const std::string record = identifierName(t_[i]);
        if (std::find(records_.begin(), records_.end(), record) != records_.end()) {
            putSlot({SlotKind::RecordField, record, identifierName(last)});
            return end;
        }
    }
    std::string dotted;
    for (size_t k = 0; k < parts.size(); ++k)
        dotted += (k ? "." : "") + (t_[parts[k]].isOp("*") ? std::string("*") : identifierName(t_[parts[k]]));
    if (dotted == "SYS.DUAL") {
        put(pg() ? "kaldo_sys.dual" : "DUAL");
        return end;
    }
    const ServerObject* object = findServerObject(dotted);
    if (isCall(end)) {
        // With arguments only a scalar function fits here; a table function is refused too, as it
        // belongs inside TABLE( ).
        if (!object || object->kind != ServerObjectKind::ScalarFunction)
            raise(invalidIdentifier(dotted));
        // On PostgreSQL a scalar server function returns one row: the server
        // folds a row's subquery into the statement.
        put(pg() ? "(SELECT * FROM " + objectName(*object) + "(" : objectName(*object) + "(");
        generic(end + 1, match_[end]);
        put(pg() ? "))" : ")");
        return match_[end] + 1;
    }
    // The host lets a function without arguments stand without parentheses; the target databases
    // need them, so they are added.
    if (object && object->kind == ServerObjectKind::ScalarFunction) {
        put(pg() ? "(SELECT * FROM " + objectName(*object) + "())" : objectName(*object) + "()");
        return end;
    }
    // What is left is an ordinary column or table, written part by part so that only the parts
    // that need quotes get them.
    std::string text;
    for (size_t k = 0; k < parts.size(); ++k)
        text += (k ? "." : "") + targetName(t_[parts[k]]);
    put(text);
    return end;
}

// Writes TABLE(pkg.f(x)) as a direct call of the function, without the TABLE wrapper. An unknown
// name and a known object of another kind get different errors.
size_t Emitter::emitTableFunction(size_t i) {
    const size_t open = i + 1, close = match_[open];
    const size_t nameAt = open + 1;
    if (!isName(nameAt))
        raise("ORA-22905: cannot access rows from a non-nested table item");
    const std::vector<size_t> parts = chain(nameAt);
    const size_t callAt = parts.back() + 1;
    std::string dotted;
    for (size_t k = 0; k < parts.size(); ++k)
        dotted += (k ? "." : "") + identifierName(t_[parts[k]]);
    const ServerObject* object = findServerObject(dotted);
    if (!object)
        raise(invalidIdentifier(dotted));
    if (object->kind != ServerObjectKind::TableFunction)
        raise("ORA-22905: cannot access rows from a non-nested table item");
    put(objectName(*object));
    put("(");
    if (isCall(callAt)) {
        // The call must fill the parentheses of TABLE exactly; anything after its closing
        // parenthesis is refused.
        if (match_[callAt] + 1 != close)
            raise("ORA-22905: cannot access rows from a non-nested table item");
        generic(callAt + 1, match_[callAt]);
    } else if (callAt != close) {
        raise("ORA-22905: cannot access rows from a non-nested table item");
    }
    put(")");
    return close + 1;
}

// Handles the functions whose arguments need rearranging one by one; the others only change their
// name through the target's table, with the arguments emitted in place.
size_t Emitter::emitFunction(size_t i) {
    const std::string name = text::upper(t_[i].text);
    const size_t open = i + 1, close = match_[open];
    const auto args = splitCommas(open + 1, close);
    auto needArgs = [&](size_t least, size_t most) {
        if (args.size() < least)
            raise("ORA-00938: not enough arguments for function");
        if (args.size() > most)
            raise("ORA-00939: too many arguments for function");
    };
    // The parentheses keep an argument's own operators from mixing with the keywords written
    // around it.
    auto parenthesised = [&](std::pair<size_t, size_t> a) {
        put("(");
        generic(a.first, a.second);
        put(")");
    };
    if (name == "DECODE") {
        // Oracle's DECODE finds a NULL search value equal to a NULL expression.
        needArgs(3, 255);
        put("CASE");
        size_t k = 1;
        // Takes search and result in pairs; one argument left over is the default. DECODE(x, 1,
        // 'a', 2, 'b', 'c') has six arguments, so k stops at 5 and 'c' goes to ELSE. Without a
        // default there is no ELSE, and CASE yields NULL.
        for (; k + 1 < args.size(); k += 2) {
            put("WHEN");
            parenthesised(args[0]);
            put(pg() ? "IS NOT DISTINCT FROM" : "IS");
            parenthesised(args[k]);
            put("THEN");
            parenthesised(args[k + 1]);
        }
        if (k < args.size()) {
            put("ELSE");
            parenthesised(args[k]);
        }
        put("END");
        return close + 1;
    }
    if (name == "NVL2") {
        needArgs(3, 3);
        put("CASE WHEN");
        parenthesised(args[0]);
        put("IS NOT NULL THEN");
        parenthesised(args[1]);
        put("ELSE");
        parenthesised(args[2]);
        put("END");
        return close + 1;
    }
    // The result is the argument itself. SQLite's own max and min with a single argument are
    // aggregates over rows, so the call is not passed on.
    if ((name == "GREATEST" || name == "LEAST") && args.size() == 1) {
        parenthesised(args[0]);
        return close + 1;
    }
    if (name == "EXTRACT") {
        const size_t from = findTop(open + 1, close, [&](size_t k) { return word(k, "FROM"); });
        if (from != open + 2 || !kind(open + 1, TokenKind::Word))
            raise("ORA-00907: missing right parenthesis");
        if (pg()) {
            put("EXTRACT(" + text::upper(t_[open + 1].text) + " FROM");
            generic(from + 1, close);
            put(")");
        } else {
            put("ORA_EXTRACT('" + text::upper(t_[open + 1].text) + "',");
            generic(from + 1, close);
            put(")");
        }
        return close + 1;
    }
    if (name == "TRIM") {
        // findTop yields close when there is no FROM. A plain TRIM(x) then falls through to the
        // common path below.
        const size_t from = findTop(open + 1, close, [&](size_t k) { return word(k, "FROM"); });
        if (from != close) {
            size_t k = open + 1;
            std::string function = "TRIM";
            if (word(k, "LEADING"))
                function = "LTRIM", ++k;
            else if (word(k, "TRAILING"))
                function = "RTRIM", ++k;
            else if (word(k, "BOTH"))
                ++k;
            put((pg() ? std::string(postgresFunctionName(function)) : function) + "(");
            generic(from + 1, close);
            // TRIM(LEADING '0' FROM x) becomes LTRIM with x and '0'. When FROM follows the keyword
            // directly there is no character to pass, and the second argument is left out.
            if (k < from) {
                put(",");
                generic(k, from);
            }
            put(")");
            return close + 1;
        }
    }
    if (name == "CAST") {
        const size_t as = findTop(open + 1, close, [&](size_t k) { return word(k, "AS"); });
        if (as == close)
            raise("ORA-00905: missing keyword");
        put("CAST(");
        generic(open + 1, as);
        put("AS");
        for (size_t k = as + 1; k < close; ++k)
            put(pg() ? postgresType(t_[k]) : std::string(t_[k].text));
        put(")");
        return close + 1;
    }
    if (name == "NVL" && args.size() != 2)
        raise("ORA-00909: invalid number of arguments");
    const char* target = pg() ? postgresFunctionName(name) : sqliteFunctionName(name);
    // A name missing from the target's table is refused here, so a new function has to be added
    // there before a statement can use it.
    if (!target)
        raise(invalidIdentifier(name));
    // SQLite holds a date as a plain number, so the date version must be chosen here, from the
    // shape of the argument.
    if (!pg() && name == "TO_CHAR" && !args.empty() && isDateExpression(args[0].first, args[0].second))
        target = "ORA_TO_CHAR_DATE";
    put(std::string(target) + "(");
    generic(open + 1, close);
    put(")");
    return close + 1;
}

// Whether [b, e) is an expression of dates that SQLite would report as a
// plain number: SYSDATE, DATE '...', TRUNC(SYSDATE), SYSDATE - 1, TO_DATE(...).
bool Emitter::isDateExpression(size_t b, size_t e) const {
    // Strips parentheses only while one pair encloses the whole range; in (a) - (b) the first one
    // closes earlier and stays.
    while (e > b + 1 && op(b, "(") && match_[b] == e - 1)
        ++b, --e;
    // Of the single tokens only SYSDATE counts; a plain column gives false, since its type is not
    // known here.
    if (e == b + 1)
        return word(b, "SYSDATE");
    if (e == b + 2 && word(b, "DATE") && kind(b + 1, TokenKind::String))
        return true;
    if (kind(b, TokenKind::Word) && isCall(b + 1) && match_[b + 1] == e - 1) {
        const std::string name = text::upper(t_[b].text);
        if (name == "TO_DATE" || name == "ADD_MONTHS" || name == "LAST_DAY")
            return true;
        if (name == "TRUNC" || name == "ROUND" || name == "NVL" || name == "COALESCE" || name == "GREATEST" ||
            name == "LEAST") {
            // These return the type of their first argument, so that one decides.
            const auto args = splitCommas(b + 2, e - 1);
            return !args.empty() && isDateExpression(args[0].first, args[0].second);
        }
        return false;
    }
    // date +/- numbers
    std::vector<std::pair<size_t, size_t>> terms;
    std::vector<bool> minus;
    size_t start = b;
    for (size_t i = b; i < e; i = skip(i)) {
        // The test i > start keeps a leading sign with its term: SYSDATE - -1 splits into SYSDATE
        // and -1.
        if ((op(i, "+") || op(i, "-")) && i > start) {
            terms.emplace_back(start, i);
            minus.push_back(op(i, "-"));
            start = i + 1;
        }
    }
    if (terms.empty())
        return false;
    terms.emplace_back(start, e);
    if (!isDateExpression(terms[0].first, terms[0].second))
        return false;
    // A second date turns the result into a number of days: SYSDATE - 1 is a date, SYSDATE - DATE
    // '2024-01-01' is not.
    for (size_t k = 1; k < terms.size(); ++k)
        if (isDateExpression(terms[k].first, terms[k].second))
            return false;
    return true;
}

}  // namespace dialect::detail
