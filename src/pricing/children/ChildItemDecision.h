#pragma once
// What writing one child-table product does (AtualizaItemTabelaFilha), as a
// list of writes decided from the row, its evaluated price and the company's
// switches. The same decision serves the repricing, which executes the
// writes, and a preview, which only collects them: only the sink differs.
#include "pricing/children/ChildItemRow.h"
#include "pricing/children/ChildStatements.h"

#include <string>
#include <vector>

namespace pricing::children {

enum class ChildWriteKind {
    AdjustmentHeader,   // Q_InsertAjuste: opens the child table's adjustment record
    AdjustmentItem,     // Q_InsertItemAjuste: the product's price change
    InsertItem,         // Q_InsertPreco: a base-table product added to the child table
    UpdateItem,         // Q_UpdatePreco: price and attributes of the child's item
    DeleteItem,         // Q_ExcluiItemPreco: a product that the base table no longer has
};

struct ChildWrite {
    ChildWriteKind kind;
    ChildStatement statement;
    // Every parameter but ID_AJUSTE_PRECO of the header and of the adjustment
    // items: that key comes from a sequence when the header is written, and
    // the sink binds it.
    db::BindList binds;
    // What the write means to a reader of the child table.
    int situacao = -1;           // SITUACAO of an adjustment item, else -1
    double precoAnterior = 0;    // the product's child price before (0 when it has none)
    double precoNovo = 0;        // the price after (0 for a deletion)
};

// The repricing's running state: the child table whose adjustment header is
// open (`tabela_preco`, 0 for none) and that header's key (`vid_ajuste_preco`).
struct AdjustmentState {
    double tabela_preco = 0;
    double vid_ajuste_preco = 0;
};

// The writes for one row of Q_AtualizaPreco, in the order they are made.
// `valor` is the row's evaluated price; `tipoPrecoReferencia` the TIPO_PRECO
// of the current row of Q_TabelaPreco ("" when it holds none). A header
// opened here gets its key from a sequence, which is never 0, so the row's
// adjustment item follows it; with no header, the item needs the open one.
std::vector<ChildWrite> decideChildItem(const ChildItemRow& row, double valor, const CompanySwitches& switches,
                                        const std::string& tipoPrecoReferencia, const AdjustmentState& state);

// The five-decimal comparison of prices: both rounded to five decimals by
// RoundDecimals (ties to even) before they are compared.
bool differAtFiveDecimals(double a, double b);

}  // namespace pricing::children
