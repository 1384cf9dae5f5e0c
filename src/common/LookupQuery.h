#pragma once
// The statement behind the lookup dialog, without any widget: the caller's
// SELECT wrapped as a subquery, one marker line for the search condition and
// one for the ordering, each search replacing its condition and keeping the
// ordering and each sort the other way round. The search value is always a
// bound parameter and the column always a quoted identifier, so nothing the
// user types ever becomes SQL text.
#include "platform/db/Connection.h"
#include "platform/db/Value.h"

#include <string>
#include <vector>

namespace common {

// The three case options of a search.
enum class CaseOption {
    Maiusculas,   // Upper("column") against the text in upper case
    Minusculas,   // Lower("column") against the text in lower case
    Identico,     // the column against the text as typed
};

// The comparison part of a search condition and the text bound to it.
struct Comparison {
    std::string sql;     // "LIKE :valor", "= :valor", ...
    std::string value;   // bound as text
};

// The operator texts of the search, in the order the dialog lists them.
const std::vector<std::string>& lookupOperators();

// Predicado: the comparison for an operator text of lookupOperators() and a
// search value, trimmed of blanks at both ends. "Contendo", "Iniciado" and
// "Finalizado" compare by LIKE with the value between, before or after '%';
// the others ("=", "<", "<=", ">", ">=", "<>") by the operator itself.
// Percent signs and underscores in the value stay wildcards. Any other
// operator text throws std::invalid_argument.
Comparison Predicado(const std::string& operador, const std::string& valor);

// `name` between double quotes, an embedded double quote doubled.
std::string quotedIdentifier(const std::string& name);

// Every row of one reading, in memory.
struct LookupResult {
    std::vector<std::string> columns;
    std::vector<std::vector<db::Value>> rows;
};

class LookupQuery {
public:
    static constexpr const char* kWhereMarker = "/* Clausula WHERE */";
    static constexpr const char* kOrderByMarker = "/* Clausula ORDER BY */";
    static constexpr const char* kValueParam = "valor";

    // The lines around `sql` (a complete SELECT without parameters); with a
    // non-empty `orderField` (trimmed) the ordering line follows the marker.
    // Drops any previous search.
    void build(const std::string& sql, const std::string& orderField);

    // Replaces the search condition by one on `field`.
    void setSearch(const std::string& field, CaseOption option, const std::string& operador,
                   const std::string& text);
    // Replaces the ordering by `column`, ascending.
    void setOrder(const std::string& column);

    const std::vector<std::string>& lines() const { return lines_; }
    std::string text() const;   // the lines joined with line breaks
    bool hasSearch() const { return hasSearch_; }
    const std::string& boundValue() const { return boundValue_; }

    // Runs the whole statement on `connection` and returns all its rows.
    // Errors of the server reach the caller as db::DbError.
    LookupResult read(db::Connection& connection) const;

private:
    int lastLineContaining(const char* marker) const;

    std::vector<std::string> lines_;
    bool hasSearch_ = false;
    std::string boundValue_;
};

}  // namespace common
