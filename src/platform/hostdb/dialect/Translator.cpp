#include "platform/hostdb/dialect/Translator.h"

#include "platform/hostdb/dialect/FunctionNames.h"
#include "platform/hostdb/engine/OraError.h"
#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace hostdb::dialect {

namespace {

constexpr size_t kMaxOutput = 16 * 1024 * 1024;
constexpr size_t npos = static_cast<size_t>(-1);

[[noreturn]] void unsupported(const std::string& what) { raise("ORA-03001: unimplemented feature: " + what); }

std::string quoteName(const std::string& name) {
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
constexpr const char* kKeywords[] = {
    "ALL",       "AND",    "ANY",    "AS",        "ASC",    "BETWEEN", "BY",        "CASE",    "CONNECT",
    "DESC",      "DISTINCT", "ELSE", "END",       "ESCAPE", "EXCEPT",  "EXISTS",    "FOR",     "FROM",
    "FULL",      "GROUP",  "HAVING", "IN",        "INNER",  "INTERSECT", "INTO",    "IS",      "JOIN",
    "LEFT",      "LIKE",   "MINUS",  "NOT",       "NULL",   "NULLS",   "ON",        "OR",      "ORDER",
    "OUTER",     "OVER",   "PARTITION", "PRIOR",  "RIGHT",  "SELECT",  "SET",       "SOME",    "START",
    "THEN",      "UNION",  "UNIQUE", "UPDATE",    "USING",  "VALUES",  "WHEN",      "WHERE",   "WITH",
};

bool isKeyword(const Token& t) {
    if (t.kind != TokenKind::Word)
        return false;
    return std::any_of(std::begin(kKeywords), std::end(kKeywords), [&](const char* k) { return t.isWord(k); });
}

class Emitter {
public:
    Emitter(std::span<const Token> tokens, const RecordScope& records, Translation& tr)
        : t_(tokens), records_(records), tr_(tr), out_(tr.sql) {
        // One statement per call: a ';' outside a block is refused.
        for (const Token& t : t_)
            if (t.kind == TokenKind::Semicolon)
                raise(ora::kInvalidCharacter);
        matchParentheses();
    }

    void statement() {
        if (t_.empty())
            raise(ora::kInvalidStatement);
        const Token& first = t_[0];
        if (first.isWord("SELECT") || first.isWord("WITH") || first.isOp("(")) {
            tr_.kind = StatementKind::Query;
            query(0, t_.size());
        } else if (first.isWord("INSERT")) {
            tr_.kind = StatementKind::Insert;
            insert();
        } else if (first.isWord("UPDATE")) {
            tr_.kind = StatementKind::Update;
            generic(0, t_.size());
        } else if (first.isWord("DELETE")) {
            tr_.kind = StatementKind::Delete;
            put("DELETE");
            size_t i = 1;
            if (word(i, "FROM"))
                ++i;
            put("FROM");
            generic(i, t_.size());
        } else {
            raise(ora::kInvalidStatement);
        }
    }

    void call(const ServerObject& procedure) {
        tr_.kind = StatementKind::Query;
        put("SELECT");
        put(procedure.sqliteName);
        put("(");
        generic(0, t_.size());
        put(")");
    }

private:
    // ---- tokens -------------------------------------------------------------

    size_t size() const { return t_.size(); }
    bool op(size_t i, std::string_view o) const { return i < size() && t_[i].isOp(o); }
    bool word(size_t i, std::string_view w) const { return i < size() && t_[i].isWord(w); }
    bool kind(size_t i, TokenKind k) const { return i < size() && t_[i].kind == k; }
    bool isName(size_t i) const { return kind(i, TokenKind::Word) || kind(i, TokenKind::QuotedName); }

    void matchParentheses() {
        match_.assign(size(), npos);
        std::vector<size_t> open;
        for (size_t i = 0; i < size(); ++i) {
            if (t_[i].isOp("(")) {
                open.push_back(i);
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

    // Index after the construct starting at i when it is a group; i + 1 otherwise.
    size_t skip(size_t i) const { return op(i, "(") ? match_[i] + 1 : i + 1; }

    bool isOuterMark(size_t i) const { return op(i, "(") && op(i + 1, "+") && op(i + 2, ")"); }

    // The END of the CASE at i.
    size_t caseEnd(size_t i) const {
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
    std::vector<size_t> chain(size_t i) const {
        std::vector<size_t> parts{i};
        while (op(parts.back() + 1, ".") && (isName(parts.back() + 2) || op(parts.back() + 2, "*")))
            parts.push_back(parts.back() + 2);
        return parts;
    }

    // A name as SQLite reads it: Oracle's # and $ inside unquoted names
    // need quotes there.
    static std::string sqliteName(const Token& t) {
        if (t.kind == TokenKind::Word && t.text.find_first_of("#$") != std::string_view::npos)
            return quoteName(text::upper(t.text));
        return std::string(t.text);
    }

    bool isCall(size_t afterName) const { return op(afterName, "(") && !isOuterMark(afterName); }

    // The end of the operand starting at i (an operand of || or the divisor
    // of /), or i when no operand starts there.
    size_t primaryEnd(size_t i) const {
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
            if (tk.isWord("CASE"))
                return caseEnd(i) + 1;
            if (tk.isWord("NULL"))
                return i + 1;
            if (isKeyword(tk))
                return i;
            [[fallthrough]];
        case TokenKind::QuotedName: {
            const size_t end = chain(i).back() + 1;
            return isCall(end) ? match_[end] + 1 : end;
        }
        default:
            return i;
        }
    }

    // Top-level positions in [b, e) where `pred` holds.
    template <class Pred>
    size_t findTop(size_t b, size_t e, Pred pred) const {
        for (size_t i = b; i < e; i = skip(i))
            if (pred(i))
                return i;
        return e;
    }

    // [b, e) split at top-level commas.
    std::vector<std::pair<size_t, size_t>> splitCommas(size_t b, size_t e) const {
        std::vector<std::pair<size_t, size_t>> parts;
        size_t start = b;
        for (size_t i = b; i < e; i = skip(i))
            if (op(i, ",")) {
                parts.emplace_back(start, i);
                start = i + 1;
            }
        if (start < e || !parts.empty())
            parts.emplace_back(start, e);
        return parts;
    }

    // ---- output -------------------------------------------------------------

    void put(std::string_view s) {
        if (!out_.empty())
            out_ += ' ';
        out_ += s;
        if (out_.size() > kMaxOutput)
            raise("ORA-00600: internal error code, arguments: [statement too large]");
    }

    void putSlot(const BindSlot& slot) {
        size_t index = 0;
        while (index < tr_.slots.size() && !(tr_.slots[index] == slot))
            ++index;
        if (index == tr_.slots.size())
            tr_.slots.push_back(slot);
        put("?" + std::to_string(index + 1));
    }

    // ---- expressions --------------------------------------------------------

    void generic(size_t b, size_t e) {
        if (++depth_ > kMaxNesting)
            raise("ORA-00600: internal error code, arguments: [statement nested too deeply]");
        size_t i = b;
        while (i < e) {
            const size_t pe = primaryEnd(i);
            if (pe > i && pe < e && op(pe, "||")) {
                put("ORA_CONCAT(");
                size_t s = i;
                while (true) {
                    const size_t end = primaryEnd(s);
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
                put(")");
                continue;
            }
            i = emitAt(i);
        }
        --depth_;
    }

    // Emits the construct at i; returns the index after it.
    size_t emitAt(size_t i) {
        const Token& tk = t_[i];
        switch (tk.kind) {
        case TokenKind::Operator:
            return emitOperator(i);
        case TokenKind::Word:
            return emitWord(i);
        case TokenKind::QuotedName:
            return emitName(i);
        case TokenKind::String:
            put(tk.text == "''" ? std::string_view("NULL") : tk.text);
            return i + 1;
        case TokenKind::Number:
            put(tk.text);
            return i + 1;
        case TokenKind::Bind:
            putSlot({SlotKind::Named, text::upper(tk.text.substr(1)), {}});
            return i + 1;
        case TokenKind::Semicolon:
            raise(ora::kInvalidCharacter);
        default:
            return i + 1;
        }
    }

    size_t emitOperator(size_t i) {
        const Token& tk = t_[i];
        if (tk.isOp("(")) {
            if (isOuterMark(i)) {
                if (!allowOuterMark_)
                    raise("ORA-30563: outer join operator (+) is not allowed here");
                return i + 3;
            }
            if (word(i + 1, "SELECT") || word(i + 1, "WITH")) {
                subquery(i);
            } else {
                put("(");
                generic(i + 1, match_[i]);
                put(")");
            }
            return match_[i] + 1;
        }
        if (tk.isOp("/")) {
            // Oracle divides in decimals and refuses a zero divisor.
            size_t j = i + 1;
            std::string sign;
            while (op(j, "-") || op(j, "+"))
                sign += t_[j++].text;
            const size_t end = primaryEnd(j);
            if (end == j) {
                put("/");
                return i + 1;
            }
            put("* 1.0 / ORA_DIVISOR(");
            if (!sign.empty())
                put(sign);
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
    void subquery(size_t i) {
        const size_t close = match_[i];
        const bool derived = derivedStarts_.count(i) || word(i - 1, "FROM") || word(i - 1, "JOIN") ||
                             word(i - 1, "IN") || word(i - 1, "EXISTS") || word(i - 1, "ANY") ||
                             word(i - 1, "ALL") || word(i - 1, "SOME") || word(i - 1, "AS");
        const std::optional<std::string> name = derived ? std::nullopt : onlyColumnName(i + 1, close);
        if (!name) {
            put("(");
            query(i + 1, close);
            put(")");
            return;
        }
        put("(SELECT CASE WHEN COUNT(*) > 1 THEN ORA_TOO_MANY_ROWS() ELSE MAX(" + quoteName(*name) +
            ") END FROM (SELECT * FROM (");
        query(i + 1, close);
        put(") LIMIT 2))");
    }

    size_t emitWord(size_t i) {
        const Token& tk = t_[i];
        if (tk.isWord("CASE")) {
            const size_t end = caseEnd(i);
            put("CASE");
            generic(i + 1, end);
            put("END");
            return end + 1;
        }
        if (op(i + 1, ".") || op(i - 1, "."))
            return emitName(i);
        if (tk.isWord("TABLE") && op(i + 1, "("))
            return emitTableFunction(i);
        if (isCall(i + 1) && !isKeyword(tk))
            return emitFunction(i);
        if (tk.isWord("SYSDATE") || tk.isWord("CURRENT_DATE") || tk.isWord("SYSTIMESTAMP") ||
            tk.isWord("CURRENT_TIMESTAMP")) {
            putSlot({SlotKind::Sysdate, {}, {}});
            return i + 1;
        }
        if (tk.isWord("USER")) {
            putSlot({SlotKind::User, {}, {}});
            return i + 1;
        }
        if (tk.isWord("ROWNUM"))
            unsupported("ROWNUM outside a WHERE condition ROWNUM = 1, ROWNUM < n or ROWNUM <= n");
        if (tk.isWord("MINUS")) {
            put("EXCEPT");
            return i + 1;
        }
        if (tk.isWord("DATE") && kind(i + 1, TokenKind::String)) {
            const std::string value = stringValue(t_[i + 1]);
            int y = 0, m = 0, d = 0;
            if (std::sscanf(value.c_str(), "%d-%d-%d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
                raise("ORA-01861: literal does not match format string");
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%.1f", text::encodeDate(y, m, d));
            put(buffer);
            return i + 2;
        }
        if (tk.isWord("DUAL")) {
            put("DUAL");
            return i + 1;
        }
        return emitName(i);
    }

    // A name, possibly dotted: a column, a table, a record field, a sequence
    // step or a server function without arguments.
    size_t emitName(size_t i) {
        const std::vector<size_t> parts = chain(i);
        // SQLite's own catalogue is no object of the server.
        for (size_t k : parts)
            if (t_[k].text.size() >= 7 && text::upper(t_[k].text.substr(0, 7)) == "SQLITE_")
                raise(ora::kTableNotFound);
        const size_t end = parts.back() + 1;
        if (parts.size() == 1) {
            put(sqliteName(t_[i]));
            return end;
        }
        const Token& last = t_[parts.back()];
        if (last.isWord("NEXTVAL") || last.isWord("CURRVAL")) {
            std::string sequence;
            for (size_t k = 0; k + 1 < parts.size(); ++k)
                sequence += (k ? "." : "") + identifierName(t_[parts[k]]);
            put(std::string(last.isWord("NEXTVAL") ? "ORA_NEXTVAL(" : "ORA_CURRVAL(") + "'" + sequence + "')");
            return end;
        }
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
            put("DUAL");
            return end;
        }
        const ServerObject* object = findServerObject(dotted);
        if (isCall(end)) {
            if (!object || object->kind != ServerObjectKind::ScalarFunction)
                raise(invalidIdentifier(dotted));
            put(object->sqliteName);
            put("(");
            generic(end + 1, match_[end]);
            put(")");
            return match_[end] + 1;
        }
        if (object && object->kind == ServerObjectKind::ScalarFunction) {
            put(std::string(object->sqliteName) + "()");
            return end;
        }
        std::string text;
        for (size_t k = 0; k < parts.size(); ++k)
            text += (k ? "." : "") + sqliteName(t_[parts[k]]);
        put(text);
        return end;
    }

    size_t emitTableFunction(size_t i) {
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
        put(object->sqliteName);
        put("(");
        if (isCall(callAt)) {
            if (match_[callAt] + 1 != close)
                raise("ORA-22905: cannot access rows from a non-nested table item");
            generic(callAt + 1, match_[callAt]);
        } else if (callAt != close) {
            raise("ORA-22905: cannot access rows from a non-nested table item");
        }
        put(")");
        return close + 1;
    }

    size_t emitFunction(size_t i) {
        const std::string name = text::upper(t_[i].text);
        const size_t open = i + 1, close = match_[open];
        const auto args = splitCommas(open + 1, close);
        auto needArgs = [&](size_t least, size_t most) {
            if (args.size() < least)
                raise("ORA-00938: not enough arguments for function");
            if (args.size() > most)
                raise("ORA-00939: too many arguments for function");
        };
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
            for (; k + 1 < args.size(); k += 2) {
                put("WHEN");
                parenthesised(args[0]);
                put("IS");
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
        if ((name == "GREATEST" || name == "LEAST") && args.size() == 1) {
            parenthesised(args[0]);
            return close + 1;
        }
        if (name == "EXTRACT") {
            const size_t from = findTop(open + 1, close, [&](size_t k) { return word(k, "FROM"); });
            if (from != open + 2 || !kind(open + 1, TokenKind::Word))
                raise("ORA-00907: missing right parenthesis");
            put("ORA_EXTRACT('" + text::upper(t_[open + 1].text) + "',");
            generic(from + 1, close);
            put(")");
            return close + 1;
        }
        if (name == "TRIM") {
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
                put(function + "(");
                generic(from + 1, close);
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
                put(t_[k].text);
            put(")");
            return close + 1;
        }
        if (name == "NVL" && args.size() != 2)
            raise("ORA-00909: invalid number of arguments");
        const char* target = sqliteFunctionName(name);
        if (!target)
            raise(invalidIdentifier(name));
        if (name == "TO_CHAR" && !args.empty() && isDateExpression(args[0].first, args[0].second))
            target = "ORA_TO_CHAR_DATE";
        put(std::string(target) + "(");
        generic(open + 1, close);
        put(")");
        return close + 1;
    }

    // ---- dates ----------------------------------------------------------------

    // Whether [b, e) is an expression of dates that SQLite would report as a
    // plain number: SYSDATE, TRUNC(SYSDATE), SYSDATE - 1, TO_DATE(...).
    bool isDateExpression(size_t b, size_t e) const {
        while (e > b + 1 && op(b, "(") && match_[b] == e - 1)
            ++b, --e;
        if (e == b + 1)
            return word(b, "SYSDATE");
        if (kind(b, TokenKind::Word) && isCall(b + 1) && match_[b + 1] == e - 1) {
            const std::string name = text::upper(t_[b].text);
            if (name == "TO_DATE" || name == "ADD_MONTHS" || name == "LAST_DAY")
                return true;
            if (name == "TRUNC" || name == "ROUND" || name == "NVL" || name == "COALESCE" || name == "GREATEST" ||
                name == "LEAST") {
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
        for (size_t k = 1; k < terms.size(); ++k)
            if (isDateExpression(terms[k].first, terms[k].second))
                return false;
        return true;
    }

    // ---- queries --------------------------------------------------------------

    void query(size_t b, size_t e) {
        if (++depth_ > kMaxNesting)
            raise("ORA-00600: internal error code, arguments: [statement nested too deeply]");
        size_t i = b;
        if (word(i, "WITH")) {
            put("WITH");
            ++i;
            while (i < e && !word(i, "SELECT"))
                i = emitAt(i);
        }
        compound(i, e);
        --depth_;
    }

    static bool isSetOperator(const Token& t) {
        return t.isWord("UNION") || t.isWord("INTERSECT") || t.isWord("MINUS") || t.isWord("EXCEPT");
    }

    void compound(size_t b, size_t e) {
        std::vector<std::pair<size_t, size_t>> members;
        std::vector<size_t> operators;
        size_t start = b;
        for (size_t i = b; i < e; i = skip(i))
            if (isSetOperator(t_[i])) {
                members.emplace_back(start, i);
                operators.push_back(i);
                start = word(i + 1, "ALL") ? i + 2 : i + 1;
            }
        members.emplace_back(start, e);
        for (size_t k = 0; k < members.size(); ++k) {
            if (k > 0) {
                const size_t o = operators[k - 1];
                put(t_[o].isWord("MINUS") ? "EXCEPT" : text::upper(t_[o].text));
                if (word(o + 1, "ALL"))
                    put("ALL");
            }
            auto [mb, me] = members[k];
            if (op(mb, "(") && match_[mb] == me - 1) {
                put("SELECT * FROM (");
                query(mb + 1, me - 1);
                put(")");
            } else if (op(mb, "(") && members.size() == 1) {
                // "(SELECT ...) ORDER BY ..." at the top of a statement
                put("SELECT * FROM (");
                query(mb + 1, match_[mb]);
                put(")");
                generic(match_[mb] + 1, me);
            } else if (word(mb, "SELECT")) {
                selectBlock(mb, me, members.size() > 1);
            } else {
                raise("ORA-00928: missing SELECT keyword");
            }
        }
    }

    // A WHERE condition ROWNUM = n, ROWNUM < n, ROWNUM <= n (or the same
    // reversed): the LIMIT it sets, as SQL text.
    std::optional<std::string> rownumLimit(size_t b, size_t e) {
        if (e - b != 3)
            return std::nullopt;
        size_t valueAt;
        std::string relation(t_[b + 1].text);
        if (word(b, "ROWNUM")) {
            valueAt = b + 2;
        } else if (word(b + 2, "ROWNUM")) {
            valueAt = b;
            if (relation == ">")
                relation = "<";
            else if (relation == ">=")
                relation = "<=";
            else if (relation != "=")
                return std::nullopt;
        } else {
            return std::nullopt;
        }
        if (relation != "=" && relation != "<" && relation != "<=")
            return std::nullopt;
        if (!kind(valueAt, TokenKind::Number) && !kind(valueAt, TokenKind::Bind))
            return std::nullopt;
        std::string saved;
        saved.swap(out_);
        emitAt(valueAt);
        std::string value;
        value.swap(out_);
        out_.swap(saved);
        // ROWNUM counts the rows as they are produced: "= n" holds only for
        // n = 1, "< n" keeps ceil(n) - 1 rows.
        if (relation == "=")
            return "(CASE WHEN " + value + " = 1 THEN 1 ELSE 0 END)";
        if (relation == "<=")
            return "MAX(CAST(" + value + " AS INTEGER), 0)";
        return "MAX(CAST(" + value + " AS INTEGER) - (CAST(" + value + " AS INTEGER) = " + value + "), 0)";
    }

    // Conditions of a WHERE clause joined by AND at its top level, honouring
    // BETWEEN ... AND; empty when an OR joins them at the top.
    std::vector<std::pair<size_t, size_t>> conjuncts(size_t b, size_t e) const {
        std::vector<std::pair<size_t, size_t>> parts;
        size_t start = b;
        int pendingBetween = 0;
        for (size_t i = b; i < e; i = skip(i)) {
            if (word(i, "OR"))
                return {};
            if (word(i, "BETWEEN"))
                ++pendingBetween;
            else if (word(i, "AND")) {
                if (pendingBetween > 0) {
                    --pendingBetween;
                    continue;
                }
                parts.emplace_back(start, i);
                start = i + 1;
            } else if (word(i, "CASE")) {
                i = caseEnd(i);
            }
        }
        parts.emplace_back(start, e);
        return parts;
    }

    bool containsOuterMark(size_t b, size_t e) const {
        for (size_t i = b; i + 2 < e; ++i)
            if (isOuterMark(i))
                return true;
        return false;
    }

    // The correlation names that carry (+) in [b, e).
    std::vector<std::string> outerJoined(size_t b, size_t e) const {
        std::vector<std::string> names;
        for (size_t i = b; i < e; ++i) {
            if (!isOuterMark(i))
                continue;
            if (i < 3 || !op(i - 2, ".") || !isName(i - 3))
                raise("ORA-01705: an outer join cannot be specified on a correlation column");
            const std::string name = identifierName(t_[i - 3]);
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
        }
        return names;
    }

    struct FromItem {
        size_t b, e;
        std::string alias;
    };

    std::vector<FromItem> fromItems(size_t b, size_t e) const {
        std::vector<FromItem> items;
        for (auto [ib, ie] : splitCommas(b, e)) {
            for (size_t k = ib; k < ie; k = skip(k))
                if (word(k, "JOIN"))
                    raise("ORA-25156: old style outer join (+) cannot be used with ANSI joins");
            FromItem item{ib, ie, {}};
            const size_t last = ie - 1;
            if (ie - ib >= 2 && kind(last, TokenKind::Word) && !isKeyword(t_[last]) && !op(last - 1, "."))
                item.alias = identifierName(t_[last]);
            else if (isName(last))
                item.alias = identifierName(t_[last]);
            items.push_back(item);
        }
        return items;
    }

    void selectBlock(size_t b, size_t e, bool inCompound) {
        auto clause = [&](size_t from, auto pred) { return findTop(from, e, pred); };
        const size_t fromAt = clause(b + 1, [&](size_t i) { return word(i, "FROM"); });
        auto isClauseStart = [&](size_t i) {
            return word(i, "WHERE") || (word(i, "GROUP") && word(i + 1, "BY")) || word(i, "HAVING") ||
                   (word(i, "ORDER") && word(i + 1, "BY")) || (word(i, "FOR") && word(i + 1, "UPDATE")) ||
                   (word(i, "CONNECT") && word(i + 1, "BY")) || (word(i, "START") && word(i + 1, "WITH"));
        };
        const size_t listEnd = std::min(fromAt, clause(b + 1, isClauseStart));
        const size_t fromEnd = fromAt < e ? clause(fromAt + 1, isClauseStart) : fromAt;
        size_t whereAt = e, whereEnd = e, groupAt = e, orderAt = e, orderEnd = e, forAt = e;
        for (size_t i = fromEnd; i < e;) {
            if (word(i, "CONNECT") || word(i, "START"))
                unsupported("hierarchical queries");
            const size_t next = clause(i + 1, isClauseStart);
            if (word(i, "WHERE"))
                whereAt = i, whereEnd = next;
            else if (word(i, "GROUP") || word(i, "HAVING"))
                groupAt = std::min(groupAt, i);
            else if (word(i, "ORDER"))
                orderAt = i, orderEnd = next;
            else if (word(i, "FOR"))
                forAt = i;
            i = next;
        }

        // Conditions that become a LIMIT or outer joins.
        std::optional<std::string> limit;
        std::vector<std::pair<size_t, size_t>> plain, outer;
        if (whereAt < e) {
            auto parts = conjuncts(whereAt + 1, whereEnd);
            if (parts.empty()) {
                plain.emplace_back(whereAt + 1, whereEnd);
            } else {
                for (auto part : parts) {
                    if (auto l = rownumLimit(part.first, part.second)) {
                        if (limit)
                            unsupported("two ROWNUM conditions");
                        limit = l;
                    } else if (containsOuterMark(part.first, part.second)) {
                        outer.push_back(part);
                    } else {
                        plain.push_back(part);
                    }
                }
            }
        }
        if (limit && orderAt < e)
            unsupported("ROWNUM with ORDER BY in the same query block (sort in a subquery, as Oracle requires)");
        if (limit && inCompound)
            unsupported("ROWNUM in a member of UNION, INTERSECT or MINUS");

        put("SELECT");
        size_t i = b + 1;
        if (word(i, "DISTINCT") || word(i, "UNIQUE")) {
            put("DISTINCT");
            ++i;
        } else if (word(i, "ALL")) {
            ++i;
        }
        selectList(i, listEnd);

        if (fromAt < e) {
            put("FROM");
            for (auto item : splitCommas(fromAt + 1, fromEnd))
                derivedStarts_.insert(item.first);
            if (outer.empty())
                generic(fromAt + 1, fromEnd);
            else
                outerJoins(fromAt + 1, fromEnd, outer);
        }
        if (!plain.empty()) {
            put("WHERE");
            for (size_t k = 0; k < plain.size(); ++k) {
                if (k)
                    put("AND");
                put("(");
                generic(plain[k].first, plain[k].second);
                put(")");
            }
        }
        if (groupAt < e)
            generic(groupAt, std::min({orderAt, forAt, e}));
        if (orderAt < e)
            orderBy(orderAt + 2, orderEnd);
        if (limit)
            put("LIMIT " + *limit);
    }

    // Every column gets the name the server would give it, so that "*" of an
    // outer query and the client see the server's names.
    void selectList(size_t b, size_t e) {
        bool star = false;
        bool first = true;
        for (auto [s, x] : splitCommas(b, e)) {
            if (!first)
                put(",");
            first = false;
            const SelectItem item = selectItem(s, x);
            if (item.star) {
                generic(s, x);
                star = true;
                continue;
            }
            if (!star)
                tr_.dateColumns.push_back(isDateExpression(s, item.exprEnd));
            generic(s, item.exprEnd);
            put("AS " + quoteName(item.name));
        }
    }

    struct SelectItem {
        bool star = false;
        size_t exprEnd = 0;
        std::string name;   // the column's name: its alias, its column or its text
    };

    SelectItem selectItem(size_t s, size_t x) const {
        SelectItem item;
        if (s == x)
            raise("ORA-00936: missing expression");
        if (op(x - 1, "*") && (x - s == 1 || op(x - 2, "."))) {
            item.star = true;
            return item;
        }
        item.exprEnd = x;
        const size_t last = x - 1;
        // An alias follows AS or the end of an operand, never an operator.
        const bool afterOperand = word(last - 1, "AS") || op(last - 1, ")") ||
                                  (last > s && !kind(last - 1, TokenKind::Operator));
        if (x - s >= 2 && afterOperand &&
            (kind(last, TokenKind::QuotedName) || (kind(last, TokenKind::Word) && !isKeyword(t_[last])))) {
            item.name = identifierName(t_[last]);
            item.exprEnd = word(last - 1, "AS") ? last - 1 : last;
            return item;
        }
        const std::vector<size_t> parts = isName(s) ? chain(s) : std::vector<size_t>{};
        if (!parts.empty() && parts.back() + 1 == x)
            item.name = identifierName(t_[parts.back()]);
        else
            item.name = headingOf(s, x);
        return item;
    }

    // The name of the only column of the query in [b, e), when it has
    // exactly one that is not a '*'.
    std::optional<std::string> onlyColumnName(size_t b, size_t e) const {
        size_t i = b;
        if (word(i, "WITH"))
            i = findTop(i, e, [&](size_t k) { return word(k, "SELECT"); });
        while (op(i, "(") && i < e)
            ++i;
        if (!word(i, "SELECT"))
            return std::nullopt;
        ++i;
        if (word(i, "DISTINCT") || word(i, "UNIQUE") || word(i, "ALL"))
            ++i;
        const size_t end = findTop(i, e, [&](size_t k) {
            return word(k, "FROM") || word(k, "WHERE") || isSetOperator(t_[k]) || word(k, "ORDER") || op(k, ")");
        });
        const auto items = splitCommas(i, end);
        if (items.size() != 1)
            return std::nullopt;
        const SelectItem item = selectItem(items[0].first, items[0].second);
        if (item.star)
            return std::nullopt;
        return item.name;
    }

    // The server's heading of an unnamed expression: its text in upper case
    // without blanks (literals kept as written).
    std::string headingOf(size_t b, size_t e) const {
        std::string h;
        for (size_t k = b; k < e; ++k)
            h += t_[k].kind == TokenKind::Word ? text::upper(t_[k].text) : std::string(t_[k].text);
        return h.size() > 128 ? h.substr(0, 128) : h;
    }

    // ORDER BY items: Oracle sorts NULLs as the largest values.
    void orderBy(size_t b, size_t e) {
        put("ORDER BY");
        bool first = true;
        for (auto [s, x] : splitCommas(b, e)) {
            if (!first)
                put(",");
            first = false;
            size_t exprEnd = x;
            bool nullsGiven = false;
            if (x - s >= 2 && word(x - 2, "NULLS")) {
                nullsGiven = true;
                exprEnd = x - 2;
            }
            bool descending = false;
            if (exprEnd > s && (word(exprEnd - 1, "DESC") || word(exprEnd - 1, "ASC"))) {
                descending = word(exprEnd - 1, "DESC");
                --exprEnd;
            }
            generic(s, exprEnd);
            put(descending ? "DESC" : "ASC");
            if (nullsGiven)
                put(std::string("NULLS ") + text::upper(t_[x - 1].text));
            else
                put(descending ? "NULLS FIRST" : "NULLS LAST");
        }
    }

    // FROM a, b WHERE a.x = b.y(+): b becomes LEFT JOIN b ON a.x = b.y.
    void outerJoins(size_t b, size_t e, const std::vector<std::pair<size_t, size_t>>& conditions) {
        const std::vector<FromItem> items = fromItems(b, e);
        std::map<std::string, std::vector<std::pair<size_t, size_t>>> byTable;
        for (auto c : conditions) {
            const auto names = outerJoined(c.first, c.second);
            if (names.size() != 1)
                raise("ORA-01468: a predicate may reference only one outer-joined table");
            byTable[names[0]].push_back(c);
        }
        for (const auto& [name, conds] : byTable)
            if (std::none_of(items.begin(), items.end(), [&](const FromItem& it) { return it.alias == name; }))
                raise(invalidIdentifier(name));
        bool first = true;
        for (const FromItem& item : items) {
            if (byTable.count(item.alias))
                continue;
            if (!first)
                put(",");
            first = false;
            generic(item.b, item.e);
        }
        if (first)
            raise("ORA-01416: two tables cannot be outer-joined to each other");
        allowOuterMark_ = true;
        for (const FromItem& item : items) {
            auto it = byTable.find(item.alias);
            if (it == byTable.end())
                continue;
            put("LEFT JOIN");
            generic(item.b, item.e);
            put("ON");
            for (size_t k = 0; k < it->second.size(); ++k) {
                if (k)
                    put("AND");
                put("(");
                generic(it->second[k].first, it->second[k].second);
                put(")");
            }
        }
        allowOuterMark_ = false;
    }

    void insert() {
        put("INSERT");
        size_t i = 1;
        if (!word(i, "INTO"))
            raise("ORA-00925: missing INTO keyword");
        put("INTO");
        ++i;
        if (!isName(i))
            raise("ORA-00903: invalid table name");
        const std::vector<size_t> parts = chain(i);
        std::string table;
        for (size_t k = 0; k < parts.size(); ++k)
            table += (k ? "." : "") + std::string(t_[parts[k]].text);
        put(table);
        i = parts.back() + 1;
        if (kind(i, TokenKind::Word) && !isKeyword(t_[i]))
            unsupported("a correlation name in INSERT");
        if (op(i, "(") && !(word(i + 1, "SELECT") || word(i + 1, "WITH"))) {
            put("(");
            for (size_t k = i + 1; k < match_[i]; ++k)
                put(t_[k].text);
            put(")");
            i = match_[i] + 1;
        }
        if (word(i, "VALUES")) {
            put("VALUES");
            if (!op(i + 1, "("))
                raise("ORA-00936: missing expression");
            emitAt(i + 1);
            if (match_[i + 1] + 1 != size())
                raise("ORA-00933: SQL command not properly ended");
            return;
        }
        if (word(i, "SELECT") || word(i, "WITH") || op(i, "(")) {
            query(i, size());
            return;
        }
        raise("ORA-00926: missing VALUES keyword");
    }

    std::span<const Token> t_;
    std::vector<size_t> match_;
    const RecordScope& records_;
    Translation& tr_;
    std::string& out_;
    bool allowOuterMark_ = false;
    int depth_ = 0;
    std::set<size_t> derivedStarts_;   // '(' that opens a FROM item
};

}  // namespace

Translation translateSql(std::span<const Token> tokens, const RecordScope& records) {
    Translation tr;
    Emitter(tokens, records, tr).statement();
    return tr;
}

Translation translateCall(const ServerObject& procedure, std::span<const Token> arguments,
                          const RecordScope& records) {
    Translation tr;
    Emitter(arguments, records, tr).call(procedure);
    return tr;
}

}  // namespace hostdb::dialect
