// Statements and queries: select blocks, set operators, ROWNUM limits, outer
// joins, column names, ordering, INSERT.
#include "platform/dialect/Emitter.h"

#include "platform/text/Numbers.h"

#include <map>

namespace dialect::detail {

// Rewrites a tokenised Oracle statement as SQL text for the target database, with pg() choosing
// the PostgreSQL forms. The first token picks the path: queries go through query, which tracks
// nesting, then compound, which splits at set operators, then selectBlock, which locates the
// clauses of one block before it emits them in order. Methods pass half-open ranges [b, e) of
// indexes into t_, and match_ gives the partner of a bracket. Text gathers in out_, while tr_
// collects facts about the result such as its kind and date columns. Input that cannot be
// translated ends in raise or unsupported, mostly with Oracle's own error texts.
void Emitter::statement() {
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

// The tokens here are only the argument list, so the whole range is emitted between the brackets.
// The call becomes a SELECT and is therefore reported as a Query.
void Emitter::call(const ServerObject& procedure) {
    tr_.kind = StatementKind::Query;
    put("SELECT");
    put(objectName(procedure));
    put("(");
    generic(0, t_.size());
    put(")");
}

// Every nested query that comes through here adds one to depth_ until it returns. compound relies
// on the count: depth_ == 1 means the outermost query of the statement.
void Emitter::query(size_t b, size_t e) {
    if (++depth_ > kMaxNesting)
        raise("ORA-00600: internal error code, arguments: [statement nested too deeply]");
    size_t i = b;
    if (word(i, "WITH")) {
        put("WITH");
        ++i;
        // The WITH definitions are copied piece by piece up to the main SELECT, and emitAt returns
        // where the next piece starts. The SELECT itself is left for compound.
        while (i < e && !word(i, "SELECT"))
            i = emitAt(i);
    }
    compound(i, e);
    --depth_;
}

bool Emitter::isSetOperator(const Token& t) {
    return t.isWord("UNION") || t.isWord("INTERSECT") || t.isWord("MINUS") || t.isWord("EXCEPT");
}

// Splits the range first and emits afterwards, because both the form of a member and the
// setOperator flag depend on how many members there are. For A UNION ALL B MINUS C the members are
// A, B and C, and operators holds the positions of UNION and MINUS.
void Emitter::compound(size_t b, size_t e) {
    std::vector<std::pair<size_t, size_t>> members;
    std::vector<size_t> operators;
    size_t start = b;
    for (size_t i = b; i < e; i = skip(i))
        if (isSetOperator(t_[i])) {
            members.emplace_back(start, i);
            operators.push_back(i);
            // The next member starts after ALL when it is present; otherwise ALL would be taken
            // for the start of the member and fail the SELECT test below.
            start = word(i + 1, "ALL") ? i + 2 : i + 1;
        }
    // The last member runs to e, so an ORDER BY that closes the whole compound is emitted with
    // that member, at the very end, where it applies to the combined rows.
    members.emplace_back(start, e);
    if (depth_ == 1 && members.size() > 1)
        tr_.setOperator = true;
    for (size_t k = 0; k < members.size(); ++k) {
        if (k > 0) {
            // There is always one operator fewer than members, so member k is preceded by
            // operators[k - 1].
            const size_t o = operators[k - 1];
            put(t_[o].isWord("MINUS") ? "EXCEPT" : text::upper(t_[o].text));
            if (word(o + 1, "ALL"))
                put("ALL");
        }
        auto [mb, me] = members[k];
        // PostgreSQL 15 wants a name for every derived table.
        const std::string alias = pg() ? "AS ora_member" + std::to_string(k) : std::string();
        // A member wholly inside brackets is turned into a derived table, and its content goes
        // back through query, so nested set operators and limits get the same treatment.
        if (op(mb, "(") && match_[mb] == me - 1) {
            put("SELECT * FROM (");
            query(mb + 1, me - 1);
            put(")");
            if (pg())
                put(alias);
        } else if (op(mb, "(") && members.size() == 1) {
            // "(SELECT ...) ORDER BY ..." at the top of a statement
            put("SELECT * FROM (");
            query(mb + 1, match_[mb]);
            put(")");
            if (pg())
                put(alias);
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
std::optional<std::string> Emitter::rownumLimit(size_t b, size_t e) {
    // Only three-token conditions qualify. For any other shape the empty result makes selectBlock
    // treat the condition like the rest of the WHERE clause.
    if (e - b != 3)
        return std::nullopt;
    size_t valueAt;
    std::string relation(t_[b + 1].text);
    if (word(b, "ROWNUM")) {
        valueAt = b + 2;
    } else if (word(b + 2, "ROWNUM")) {
        valueAt = b;
        // With the value on the left the relation is mirrored, so 10 > ROWNUM becomes ROWNUM < 10
        // and 10 >= ROWNUM becomes ROWNUM <= 10.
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
    // emitAt can only write to out_, so the statement text is parked in saved while the value is
    // emitted, then put back. Leaving out the final swap would lose everything emitted so far.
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
    // FLOOR and CEIL handle fractional bounds: <= 2.7 keeps 2 rows, < 5 keeps 4 and < 4.5 also
    // keeps 4. GREATEST stops a bound such as < 0 from producing a negative LIMIT.
    if (pg())
        return relation == "<=" ? "CAST(GREATEST(FLOOR(" + value + "), 0) AS bigint)"
                                : "CAST(GREATEST(CEIL(" + value + ") - 1, 0) AS bigint)";
    if (relation == "<=")
        return "MAX(CAST(" + value + " AS INTEGER), 0)";
    // The comparison counts as 1 when the value is whole and 0 otherwise. For < 5 this gives 5 - 1
    // = 4, and for < 4.5 it gives 4 - 0 = 4. The value's text appears three times in the result.
    return "MAX(CAST(" + value + " AS INTEGER) - (CAST(" + value + " AS INTEGER) = " + value + "), 0)";
}

// Conditions of a WHERE clause joined by AND at its top level, honouring
// BETWEEN ... AND; empty when an OR joins them at the top.
std::vector<std::pair<size_t, size_t>> Emitter::conjuncts(size_t b, size_t e) const {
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
            // Jumps over the CASE expression, so that an AND or OR inside its WHEN conditions
            // neither splits the clause nor empties the result.
            i = caseEnd(i);
        }
    }
    parts.emplace_back(start, e);
    return parts;
}

// Looks at every token rather than using skip, so marks inside brackets are found too. The bound
// leaves room for the three tokens of (+).
bool Emitter::containsOuterMark(size_t b, size_t e) const {
    for (size_t i = b; i + 2 < e; ++i)
        if (isOuterMark(i))
            return true;
    return false;
}

// The correlation names that carry (+) in [b, e).
std::vector<std::string> Emitter::outerJoined(size_t b, size_t e) const {
    std::vector<std::string> names;
    for (size_t i = b; i < e; ++i) {
        if (!isOuterMark(i))
            continue;
        // In b.y(+) the mark starts at i, the column is at i - 1, the dot at i - 2 and the table
        // name at i - 3. An unqualified column is rejected since nothing tells which table it
        // belongs to. Testing i < 3 first keeps the unsigned subtractions from wrapping.
        if (i < 3 || !op(i - 2, ".") || !isName(i - 3))
            raise("ORA-01705: an outer join cannot be specified on a correlation column");
        const std::string name = identifierName(t_[i - 3]);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

// Runs only for blocks with (+) conditions, which is why finding an ANSI JOIN is an error here.
std::vector<Emitter::FromItem> Emitter::fromItems(size_t b, size_t e) const {
    std::vector<FromItem> items;
    for (auto [ib, ie] : splitCommas(b, e)) {
        for (size_t k = ib; k < ie; k = skip(k))
            if (word(k, "JOIN"))
                raise("ORA-25156: old style outer join (+) cannot be used with ANSI joins");
        FromItem item{ib, ie, {}};
        // The last token supplies the name: e in "emp e", emp in "emp" or "hr.emp". An item ending
        // in a bracket has no name and keeps an empty alias, so no (+) condition can refer to it.
        const size_t last = ie - 1;
        if (ie - ib >= 2 && kind(last, TokenKind::Word) && !isKeyword(t_[last]) && !op(last - 1, "."))
            item.alias = identifierName(t_[last]);
        else if (isName(last))
            item.alias = identifierName(t_[last]);
        items.push_back(item);
    }
    return items;
}

// Works in two phases: it finds all clause boundaries and sorts the WHERE conditions, then emits
// the block. ROWNUM and (+) conditions must be known early because they leave the WHERE clause for
// LIMIT, at the end, and for the joins, in FROM.
void Emitter::selectBlock(size_t b, size_t e, bool inCompound) {
    auto clause = [&](size_t from, auto pred) { return findTop(from, e, pred); };
    const size_t fromAt = clause(b + 1, [&](size_t i) { return word(i, "FROM"); });
    auto isClauseStart = [&](size_t i) {
        return word(i, "WHERE") || (word(i, "GROUP") && word(i + 1, "BY")) || word(i, "HAVING") ||
               (word(i, "ORDER") && word(i + 1, "BY")) || (word(i, "FOR") && word(i + 1, "UPDATE")) ||
               (word(i, "CONNECT") && word(i + 1, "BY")) || (word(i, "START") && word(i + 1, "WITH"));
    };
    if (fromAt == e)
        raise("ORA-00923: FROM keyword not found where expected");
    const size_t listEnd = std::min(fromAt, clause(b + 1, isClauseStart));
    const size_t fromEnd = fromAt < e ? clause(fromAt + 1, isClauseStart) : fromAt;
    size_t whereAt = e, whereEnd = e, groupAt = e, orderAt = e, orderEnd = e, forAt = e;
    // Each round handles one clause and moves to the start of the next. GROUP BY and HAVING share
    // groupAt, the earlier of the two, and are later emitted as one run. forAt serves only as a
    // boundary for that run.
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
        // No parts means a top-level OR, so the whole clause stays one condition. A ROWNUM test on
        // one side of an OR does not restrict the query as a whole and cannot become a LIMIT.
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
    // Oracle numbers rows before it sorts them, whereas LIMIT cuts after the sort, so combining
    // the two here would return different rows.
    if (limit && orderAt < e)
        unsupported("ROWNUM with ORDER BY in the same query block (sort in a subquery, as Oracle requires)");
    // A LIMIT at the end of a compound would apply to the combined result, not to this member.
    if (limit && inCompound)
        unsupported("ROWNUM in a member of UNION, INTERSECT or MINUS");

    put("SELECT");
    size_t i = b + 1;
    const bool distinct = word(i, "DISTINCT") || word(i, "UNIQUE");
    if (distinct) {
        put("DISTINCT");
        ++i;
    } else if (word(i, "ALL")) {
        ++i;
    }
    // With DISTINCT, ORDER BY repeats select-list expressions as written.
    if (pg() && !distinct)
        markStatementValues(i, listEnd, groupsByColumnsOnly(groupAt, std::min({orderAt, forAt, e})));
    selectList(i, listEnd, inCompound);

    if (fromAt < e) {
        put("FROM");
        // The start of each FROM item is recorded before either branch below emits the items.
        for (auto item : splitCommas(fromAt + 1, fromEnd))
            derivedStarts_.insert(item.first);
        if (outer.empty())
            generic(fromAt + 1, fromEnd);
        else
            outerJoins(fromAt + 1, fromEnd, outer);
    }
    // When every condition has moved to LIMIT or to a join, plain is empty and no WHERE is
    // written.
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
void Emitter::selectList(size_t b, size_t e, bool inCompound) {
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
        // Date flags are appended in column order. A star expands to an unknown number of columns,
        // after which positions are no longer known, so SELECT a, t.*, c adds a flag for a but not
        // for c.
        if (!star)
            tr_.dateColumns.push_back(isDateExpression(s, item.exprEnd));
        const bool textLiteral = item.exprEnd == s + 1 && kind(s, TokenKind::String) && t_[s].text != "''";
        // PostgreSQL leaves a bare string literal untyped until it is resolved against the other
        // members of the compound; the cast fixes its type in this member.
        if (pg() && inCompound && textLiteral) {
            put("CAST(");
            generic(s, item.exprEnd);
            put("AS varchar)");
        } else {
            generic(s, item.exprEnd);
        }
        put("AS " + quoteName(columnAlias(item.name)));
    }
}

// Separates an item into expression and name. The name is the alias if there is one, else the last
// part of a plain column reference (ename for e.ename), else the heading built from the text.
Emitter::SelectItem Emitter::selectItem(size_t s, size_t x) const {
    SelectItem item;
    if (s == x)
        raise("ORA-00936: missing expression");
    // A star counts only when it stands alone or follows a dot, so the multiplication sign in a *
    // b is not mistaken for one.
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
        // exprEnd stops before AS as well as before the alias, since selectList writes its own AS.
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
std::optional<std::string> Emitter::onlyColumnName(size_t b, size_t e) const {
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
std::string Emitter::headingOf(size_t b, size_t e) const {
    std::string h;
    // For example, sal * 1.1 + bonus gives SAL*1.1+BONUS. The result is cut to 128 characters.
    for (size_t k = b; k < e; ++k)
        h += t_[k].kind == TokenKind::Word ? text::upper(t_[k].text) : std::string(t_[k].text);
    return h.size() > 128 ? h.substr(0, 128) : h;
}

// ORDER BY items: Oracle sorts NULLs as the largest values.
void Emitter::orderBy(size_t b, size_t e) {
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
void Emitter::outerJoins(size_t b, size_t e, const std::vector<std::pair<size_t, size_t>>& conditions) {
    const std::vector<FromItem> items = fromItems(b, e);
    std::map<std::string, std::vector<std::pair<size_t, size_t>>> byTable;
    for (auto c : conditions) {
        const auto names = outerJoined(c.first, c.second);
        if (names.size() != 1)
            raise("ORA-01468: a predicate may reference only one outer-joined table");
        byTable[names[0]].push_back(c);
    }
    for (const auto& entry : byTable) {
        const std::string& name = entry.first;
        // A mark on a name that no FROM item has would otherwise be lost silently, as the loops
        // below visit only the items.
        if (std::none_of(items.begin(), items.end(), [&](const FromItem& it) { return it.alias == name; }))
            raise(invalidIdentifier(name));
    }
    bool first = true;
    for (const FromItem& item : items) {
        if (byTable.count(item.alias))
            continue;
        if (!first)
            put(",");
        first = false;
        generic(item.b, item.e);
    }
    // If every table carries a mark, there is nothing to put on the left side of the joins.
    if (first)
        raise("ORA-01416: two tables cannot be outer-joined to each other");
    // Marks are accepted only while the joins are emitted; the flag is cleared again before
    // selectBlock goes on to the remaining WHERE conditions.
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

// Walks the statement from left to right with i: table, optional column list, then either VALUES
// or a query.
void Emitter::insert() {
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
        table += (k ? "." : "") + targetName(t_[parts[k]]);
    put(table);
    i = parts.back() + 1;
    if (kind(i, TokenKind::Word) && !isKeyword(t_[i]))
        unsupported("a correlation name in INSERT");
    // A bracket after the table opens a column list unless SELECT or WITH follows, in which case
    // it belongs to the source query and is left for the code below.
    if (op(i, "(") && !(word(i + 1, "SELECT") || word(i + 1, "WITH"))) {
        put("(");
        // Every token between the brackets goes through targetName, commas included, so that
        // function has to cope with separators as well as names.
        for (size_t k = i + 1; k < match_[i]; ++k)
            put(targetName(t_[k]));
        put(")");
        i = match_[i] + 1;
    }
    if (word(i, "VALUES")) {
        put("VALUES");
        if (!op(i + 1, "("))
            raise("ORA-00936: missing expression");
        emitAt(i + 1);
        // The closing bracket of the VALUES row must be the last token, so a second row or any
        // trailing clause is refused.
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

}  // namespace dialect::detail
