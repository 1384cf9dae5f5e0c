#include "platform/dialect/Command.h"

#include "platform/dialect/ServerObjects.h"
#include "platform/dialect/Tokenizer.h"
#include "platform/dialect/Translator.h"
#include "platform/dialect/DialectError.h"
#include "platform/text/Numbers.h"

#include <span>

namespace dialect {

namespace {

[[noreturn]] void encountered(std::string_view symbol) {
    raise("ORA-06550: PLS-00103: Encountered the symbol \"" + std::string(symbol) + "\"");
}

bool isOneOf(const Token& t, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (t.isWord(w))
            return true;
    return false;
}

class BlockParser {
public:
    BlockParser(const std::vector<Token>& tokens, SqlTarget target) : t_(tokens), target_(target) {
        // Parentheses are matched by the translator of each statement; here
        // they only hide the ';' of nothing (a ';' cannot stand inside them).
    }

    std::vector<BlockStep> block(bool& writes) {
        expectWord(0, "BEGIN");
        size_t i = 1;
        std::vector<BlockStep> steps;
        i = parseSteps(i, steps, {}, 1);
        expectWord(i, "END");
        ++i;
        if (i < t_.size() && t_[i].kind == TokenKind::Word)
            ++i;   // END label
        if (i >= t_.size())
            encountered("end-of-file");
        if (t_[i].kind != TokenKind::Semicolon)
            encountered(t_[i].text);
        if (i + 1 != t_.size())
            encountered(t_[i + 1].text);
        writes = writes_;
        return steps;
    }

private:
    void expectWord(size_t i, const char* word) const {
        if (i >= t_.size())
            encountered("end-of-file");
        if (!t_[i].isWord(word))
            encountered(t_[i].text);
    }

    void expectSemicolon(size_t i) const {
        if (i >= t_.size())
            encountered("end-of-file");
        if (t_[i].kind != TokenKind::Semicolon)
            encountered(t_[i].text);
    }

    // The ';' that ends the statement starting at i.
    size_t statementEnd(size_t i) const {
        for (size_t j = i; j < t_.size(); ++j)
            if (t_[j].kind == TokenKind::Semicolon)
                return j;
        encountered("end-of-file");
    }

    // Parses statements from i up to (not including) the END that closes
    // them; returns the index of that END.
    size_t parseSteps(size_t i, std::vector<BlockStep>& steps, const RecordScope& records, int depth) {
        if (depth > kMaxNesting)
            raise("ORA-00600: internal error code, arguments: [block nested too deeply]");
        for (bool first = true;; first = false) {
            if (i >= t_.size())
                encountered("end-of-file");
            const Token& tk = t_[i];
            if (tk.isWord("END")) {
                if (first)   // a block or loop holds at least one statement
                    encountered("END");
                return i;
            }
            if (tk.kind == TokenKind::Semicolon)
                encountered(";");
            if (tk.isWord("BEGIN")) {
                // A nested block without a handler of its own runs as part of this one.
                i = parseSteps(i + 1, steps, records, depth + 1);
                ++i;
                expectSemicolon(i);
                ++i;
            } else if (tk.isWord("FOR")) {
                i = loop(i, steps, records, depth);
            } else if (tk.isWord("NULL")) {
                expectSemicolon(i + 1);
                i += 2;
            } else if (tk.isWord("COMMIT") || tk.isWord("ROLLBACK")) {
                BlockStep step;
                step.kind = tk.isWord("COMMIT") ? BlockStep::Kind::Commit : BlockStep::Kind::Rollback;
                size_t j = i + 1;
                if (j < t_.size() && t_[j].isWord("WORK"))
                    ++j;
                expectSemicolon(j);
                steps.push_back(std::move(step));
                i = j + 1;
            } else if (tk.isWord("SELECT")) {
                raise("ORA-06550: PLS-00428: an INTO clause is expected in this SELECT statement");
            } else if (isOneOf(tk, {"INSERT", "UPDATE", "DELETE"})) {
                const size_t end = statementEnd(i);
                BlockStep step;
                step.sql = translateSql(std::span<const Token>(t_.data() + i, end - i), records, target_);
                writes_ = true;
                steps.push_back(std::move(step));
                i = end + 1;
            } else if (isOneOf(tk, {"IF", "WHILE", "LOOP", "DECLARE", "EXCEPTION", "RAISE", "RETURN", "EXIT",
                                    "GOTO", "EXECUTE", "OPEN", "FETCH", "CLOSE", "CASE", "MERGE"})) {
                unsupported(text::upper(tk.text) + " in PL/SQL blocks");
            } else if (tk.kind == TokenKind::Word || tk.kind == TokenKind::QuotedName) {
                i = procedureCall(i, steps, records);
            } else {
                encountered(tk.text);
            }
        }
    }

    // The ")" that closes the "(" at `open`.
    size_t closingParen(size_t open) const {
        int level = 0;
        for (size_t k = open; k < t_.size(); ++k) {
            if (t_[k].isOp("("))
                ++level;
            else if (t_[k].isOp(")") && --level == 0)
                return k;
        }
        raise("ORA-00907: missing right parenthesis");
    }

    size_t loop(size_t i, std::vector<BlockStep>& steps, const RecordScope& records, int depth) {
        // FOR r IN (query) LOOP ... END LOOP;
        if (i + 3 >= t_.size() || t_[i + 1].kind != TokenKind::Word || !t_[i + 2].isWord("IN"))
            encountered(i + 1 < t_.size() ? t_[i + 1].text : "end-of-file");
        if (!t_[i + 3].isOp("("))
            unsupported("FOR loops over anything but a query in parentheses");
        BlockStep step;
        step.kind = BlockStep::Kind::Loop;
        step.record = identifierName(t_[i + 1]);
        const size_t close = closingParen(i + 3);
        step.sql = translateSql(std::span<const Token>(t_.data() + i + 4, close - i - 4), records, target_);
        if (step.sql.kind != StatementKind::Query)
            encountered(t_[i + 4].text);
        expectWord(close + 1, "LOOP");
        RecordScope inner = records;
        inner.push_back(step.record);
        size_t j = parseSteps(close + 2, step.body, inner, depth + 1);
        expectWord(j + 1, "LOOP");
        expectSemicolon(j + 2);
        steps.push_back(std::move(step));
        return j + 3;
    }

    size_t procedureCall(size_t i, std::vector<BlockStep>& steps, const RecordScope& records) {
        std::string name = identifierName(t_[i]);
        size_t j = i + 1;
        while (j + 1 < t_.size() && t_[j].isOp(".") &&
               (t_[j + 1].kind == TokenKind::Word || t_[j + 1].kind == TokenKind::QuotedName)) {
            name += "." + identifierName(t_[j + 1]);
            j += 2;
        }
        size_t argsBegin = j, argsEnd = j;
        if (j < t_.size() && t_[j].isOp("(")) {
            const size_t close = closingParen(j);
            argsBegin = j + 1;
            argsEnd = close;
            j = close + 1;
        }
        if (j >= t_.size())
            encountered("end-of-file");
        if (t_[j].kind != TokenKind::Semicolon)
            encountered(t_[j].text);
        const ServerObject* object = findServerObject(name);
        if (!object)
            raise("ORA-06550: PLS-00201: identifier '" + name + "' must be declared");
        if (object->kind != ServerObjectKind::Procedure)
            raise("ORA-06550: PLS-00221: '" + name + "' is not a procedure or is undefined");
        BlockStep step;
        step.sql = translateCall(*object, std::span<const Token>(t_.data() + argsBegin, argsEnd - argsBegin), records, target_);
        steps.push_back(std::move(step));
        return j + 1;
    }

    const std::vector<Token>& t_;
    SqlTarget target_;
    bool writes_ = false;
};

SetRoleRequest setRole(const std::vector<Token>& t) {
    // SET ROLE name [IDENTIFIED BY password] | SET ROLE NONE
    SetRoleRequest request;
    if (t.size() < 3 || (t[2].kind != TokenKind::Word && t[2].kind != TokenKind::QuotedName))
        raise("ORA-01919: role does not exist");
    if (t.size() == 3 && t[2].isWord("NONE")) {
        request.none = true;
        return request;
    }
    if (t[2].isWord("ALL"))
        unsupported("SET ROLE ALL");
    request.role = identifierName(t[2]);
    if (t.size() == 3)
        return request;
    const std::string rolePasswordError = "ORA-01979: missing or invalid password for role '" + request.role + "'";
    if (t.size() < 5 || !t[3].isWord("IDENTIFIED") || !t[4].isWord("BY")) {
        if (t.back().kind == TokenKind::Semicolon)
            raise(ora::kInvalidCharacter);
        raise("ORA-00933: SQL command not properly ended");
    }
    if (t.size() == 5 || (t[5].kind != TokenKind::Word && t[5].kind != TokenKind::QuotedName))
        raise(rolePasswordError);
    if (t.size() > 6)
        raise(t[6].kind == TokenKind::Semicolon ? ora::kInvalidCharacter : "ORA-00933: SQL command not properly ended");
    // Unquoted, the password is an identifier: the server reads it in upper case.
    request.password = text::upper(t[5].kind == TokenKind::QuotedName ? identifierName(t[5]) : std::string(t[5].text));
    return request;
}

}  // namespace

Command parseCommand(std::string_view text, SqlTarget target) {
    const std::vector<Token> t = significant(text);
    if (t.empty())
        raise(ora::kInvalidStatement);
    Command c;
    const Token& first = t[0];
    if (isOneOf(first, {"SELECT", "WITH", "INSERT", "UPDATE", "DELETE"}) || first.isOp("(")) {
        c.kind = CommandKind::Sql;
        c.sql = translateSql(t, {}, target);
    } else if (first.isWord("BEGIN")) {
        c.kind = CommandKind::Block;
        c.block = BlockParser(t, target).block(c.writes);
    } else if (first.isWord("SET") && t.size() > 1 && t[1].isWord("ROLE")) {
        c.kind = CommandKind::SetRole;
        c.role = setRole(t);
    } else if (first.isWord("COMMIT") || first.isWord("ROLLBACK")) {
        c.kind = first.isWord("COMMIT") ? CommandKind::Commit : CommandKind::Rollback;
        size_t i = 1;
        if (i < t.size() && t[i].isWord("WORK"))
            ++i;
        if (i < t.size())
            raise(t[i].kind == TokenKind::Semicolon ? ora::kInvalidCharacter : "ORA-00933: SQL command not properly ended");
    } else if (first.isWord("DECLARE")) {
        unsupported("DECLARE sections");
    } else if (isOneOf(first, {"CREATE", "DROP", "ALTER", "TRUNCATE", "GRANT", "REVOKE", "RENAME", "COMMENT", "LOCK"})) {
        raise(ora::kInsufficientPrivileges);
    } else if (first.isWord("MERGE")) {
        unsupported("MERGE");
    } else {
        raise(ora::kInvalidStatement);
    }
    return c;
}

}  // namespace dialect
