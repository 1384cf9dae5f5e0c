#include "common/LookupQuery.h"

#include "platform/db/Statement.h"
#include "platform/text/Lines.h"
#include "platform/text/Numbers.h"

#include <QString>

#include <stdexcept>

namespace common {

const std::vector<std::string>& lookupOperators() {
    static const std::vector<std::string> ops = {"Iniciado", "Finalizado", "Contendo", "=", "<",
                                                 "<=",       ">",          ">=",       "<>"};
    return ops;
}

Comparison Predicado(const std::string& operador, const std::string& valor) {
    const std::string value = text::trim(valor);
    const std::string param = std::string(":") + LookupQuery::kValueParam;
    if (operador == "Contendo")
        return {"LIKE " + param, "%" + value + "%"};
    if (operador == "Iniciado")
        return {"LIKE " + param, value + "%"};
    if (operador == "Finalizado")
        return {"LIKE " + param, "%" + value};
    for (const std::string& op : lookupOperators())
        if (op == operador)
            return {op + " " + param, value};
    throw std::invalid_argument("Operador de pesquisa desconhecido: " + operador);
}

std::string quotedIdentifier(const std::string& name) {
    std::string q = "\"";
    for (const char c : name) {
        q += c;
        if (c == '"')
            q += '"';
    }
    return q + "\"";
}

void LookupQuery::build(const std::string& sql, const std::string& orderField) {
    lines_ = {"SELECT * FROM (", sql, ")", kWhereMarker, kOrderByMarker};
    const std::string order = text::trim(orderField);
    if (!order.empty())
        lines_.push_back("ORDER BY " + quotedIdentifier(order));
    hasSearch_ = false;
    boundValue_.clear();
}

int LookupQuery::lastLineContaining(const char* marker) const {
    for (int i = static_cast<int>(lines_.size()) - 1; i >= 0; --i)
        if (lines_[i].find(marker) != std::string::npos)
            return i;
    throw std::logic_error(std::string("lookup statement without ") + marker);
}

void LookupQuery::setSearch(const std::string& field, CaseOption option, const std::string& operador,
                            const std::string& searchText) {
    std::string expression = quotedIdentifier(field);
    QString value = QString::fromStdString(searchText);
    switch (option) {
    case CaseOption::Maiusculas:
        expression = "Upper(" + expression + ")";
        value = value.toUpper();
        break;
    case CaseOption::Minusculas:
        expression = "Lower(" + expression + ")";
        value = value.toLower();
        break;
    case CaseOption::Identico:
        break;
    }
    const Comparison comparison = Predicado(operador, value.toStdString());

    const int where = lastLineContaining(kWhereMarker);
    const int orderBy = lastLineContaining(kOrderByMarker);
    if (orderBy < where)
        throw std::logic_error("lookup statement markers out of order");
    lines_.erase(lines_.begin() + where, lines_.begin() + orderBy);
    lines_.insert(lines_.begin() + where, {kWhereMarker, "WHERE " + expression + " " + comparison.sql});
    hasSearch_ = true;
    boundValue_ = comparison.value;
}

void LookupQuery::setOrder(const std::string& column) {
    const int orderBy = lastLineContaining(kOrderByMarker);
    lines_.erase(lines_.begin() + orderBy, lines_.end());
    lines_.push_back(kOrderByMarker);
    lines_.push_back("ORDER BY " + quotedIdentifier(column));
}

std::string LookupQuery::text() const { return text::joinLines(lines_); }

LookupResult LookupQuery::read(db::Connection& connection) const {
    db::Statement query(connection);
    query.setLines(lines_);
    if (hasSearch_)
        query.paramByName(kValueParam).setString(boundValue_);
    query.open();
    LookupResult result;
    for (const auto& c : query.columns())
        result.columns.push_back(c.name);
    result.rows.reserve(query.recordCount());
    for (long r = 0; r < query.recordCount(); ++r)
        result.rows.push_back(query.row(r));
    return result;
}

}  // namespace common
