#pragma once
// The statements of the child-table repricing, line by line as they are sent.
#include "platform/db/Statement.h"

#include <string>
#include <vector>

namespace pricing::children {

enum class ChildStatement {
    TabelasFilhas,        // the direct child tables of a table: key, number and the two marks, by key
    Q_Parametros,         // the company's sales switches
    Q_AtualizaPreco,      // one row per product of one child table
    Q_InsertAjuste,       // price-adjustment header of a child table
    Q_InsertItemAjuste,   // price-adjustment item of a product
    Q_InsertPreco,        // a base-table product added to a child table
    Q_UpdatePreco,        // price and attributes of a child item
    Q_ExcluiItemPreco,    // a child item whose product left the base table
};

const std::vector<std::string>& linesOf(ChildStatement statement);

// Replaces the text of `q` by the lines of `statement`.
void setText(db::Statement& q, ChildStatement statement);

}  // namespace pricing::children
