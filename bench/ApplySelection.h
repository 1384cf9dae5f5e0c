#pragma once
// The selection the application benchmarks apply: the reference table with
// the most direct child tables (then the most items), and a worksheet of its
// first priced items, each selected and 5% dearer.
#include "platform/db/Statement.h"
#include "pricing/PricingContext.h"
#include "pricing/load/WorksheetLoad.h"
#include "pricing/worksheet/Worksheet.h"

#include <array>
#include <vector>

namespace benchsupport {

struct AppliedTable {
    double sequencial = 0;
    double filhas = 0;
    std::vector<double> selectedKeys;   // SEQUENCIAL_ITEM_PRECO of the worksheet's rows
};

inline AppliedTable prepareApplication(db::Connection& conn, pricing::PricingContext& ctx, int rows) {
    AppliedTable table;
    db::Statement q(conn);
    q.setText(
        "SELECT T.SEQUENCIAL_TABELA_PRECO, T.CODIGO_EMPRESA, T.NUMERO_TABELA, "
        "       (SELECT COUNT(*) FROM KALDO_VEN.TABELA_PRECO F WHERE F.SEQUENCIAL_TABELA_BASE = T.SEQUENCIAL_TABELA_PRECO) FILHAS, "
        "       (SELECT COUNT(*) FROM KALDO_VEN.ITEM_PRECO I WHERE I.SEQUENCIAL_TABELA_PRECO = T.SEQUENCIAL_TABELA_PRECO) ITENS "
        "  FROM KALDO_VEN.TABELA_PRECO T "
        " WHERE NVL(T.FORMULA_VALIDA, 'S') <> 'N' "
        " ORDER BY 4 DESC, 5 DESC");
    q.open();
    table.sequencial = q.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat();
    table.filhas = q.fieldByName("FILHAS").asFloat();
    ctx.state.vEmpresaAlmoxarifado = q.fieldByName("CODIGO_EMPRESA").asFloat();
    ctx.state.vSequencialTabelaPreco = table.sequencial;
    ctx.state.vFormulaValida = true;
    ctx.state.vNumeroTabela = q.fieldByName("NUMERO_TABELA").asFloat();
    ctx.inputs.edtNumeroTabela.setValue(ctx.state.vNumeroTabela);
    // Filled below as a load of this table would fill it.
    pricing::MarcaPlanilhaCarregada(ctx);

    q.setText("SELECT SEQUENCIAL_ITEM_PRECO, PRECO FROM KALDO_VEN.ITEM_PRECO WHERE SEQUENCIAL_TABELA_PRECO = :T "
              "AND PRECO > 0 ORDER BY SEQUENCIAL_ITEM_PRECO");
    q.paramByName("T").setFloat(table.sequencial);
    q.open();
    using WF = pricing::WorksheetField;
    for (q.first(); !q.eof() && static_cast<int>(table.selectedKeys.size()) < rows; q.next()) {
        table.selectedKeys.push_back(q.field(0).asFloat());
        std::array<db::Value, pricing::kWorksheetFieldCount> v;
        const double preco = q.field(1).asFloat();
        v[pricing::index(WF::SELECIONA)] = db::Value::number(1);
        v[pricing::index(WF::SEQUENCIAL_ITEM_PRECO)] = q.field(0).value();
        v[pricing::index(WF::PRECO_ANTERIOR)] = db::Value::number(preco);
        v[pricing::index(WF::BASE_CALCULO)] = db::Value::number(preco);
        v[pricing::index(WF::MARGEM)] = db::Value::number(5);
        v[pricing::index(WF::CALCULADO)] = db::Value::number(preco * 1.05);
        v[pricing::index(WF::AJUSTADO)] = db::Value::number(preco * 1.05);
        ctx.MemPlanilha.appendRow(v);
    }
    return table;
}

}  // namespace benchsupport
