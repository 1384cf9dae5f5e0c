#include "pricing/children/AtualizaTabelasFilhas.h"

#include "pricing/Progress.h"
#include "pricing/children/ChildStatements.h"

#include <exception>
#include <vector>

namespace pricing::children {

namespace {

// A column of the statement's current row as text; "" when the statement has
// no such column (it failed to open) or no current row.
std::string currentText(const db::Statement& q, const char* column) {
    const int i = q.fieldIndex(column);
    return i < 0 ? std::string() : q.valueAt(i).asText();
}

// Reprices one child table; the first failure ends it.
void repriceChildTable(RepricingContext& context, RepricingState& state, const CompanySwitches& switches,
                       db::Statement& qAtualizaPreco, const db::Value& childTableKey) {
    qAtualizaPreco.close();
    qAtualizaPreco.paramByName("SEQUENCIAL_TABELA_PRECO").setValue(childTableKey);
    qAtualizaPreco.open();
    const ChildItemReader reader(qAtualizaPreco);
    ChildItemRow row;
    AdjustmentState adjustment{state.tabela_preco, state.vid_ajuste_preco};
    // Keeps the screen state in step with the adjustment however the table ends.
    struct Publish {
        RepricingState& state;
        AdjustmentState& adjustment;
        ~Publish() {
            state.tabela_preco = adjustment.tabela_preco;
            state.vid_ajuste_preco = adjustment.vid_ajuste_preco;
        }
    } publish{state, adjustment};
    for (qAtualizaPreco.first(); !qAtualizaPreco.eof(); qAtualizaPreco.next()) {
        const double valor = context.evaluator.evaluate(qAtualizaPreco, context.messages);
        reader.read(row);
        AtualizaItemTabelaFilha(row, valor, switches, context.tipoPrecoReferencia, adjustment, context.sink);
        state.vAtualizouFilha = true;
    }
    context.sink.endChildTable();
}

// A direct child table as the child-table statement lists it.
struct ChildTable {
    db::Value key;
    std::string number;
    std::string leftAlone;   // why it is not repriced; empty when it is
};

}  // namespace

std::string childTableLeftAlone(const db::Value& cancelado, const db::Value& atualizaConformeTabelaBase) {
    if (cancelado.isNull() || cancelado.asDouble() != 0)
        return "Não reprecificada: tabela cancelada.";
    if (atualizaConformeTabelaBase.isNull() || atualizaConformeTabelaBase.asDouble() != 1)
        return "Não reprecificada: tabela não atualiza conforme a tabela base.";
    return {};
}

std::string childTableFailureMessage(const std::string& codigoProduto, const std::string& numeroTabela,
                                     const std::string& message) {
    if (codigoProduto.empty())
        return "Falha no preço dos produtos da tabela " + numeroTabela + " -> " + message;
    return "Falha no preço do produto de código " + codigoProduto + " da tabela " + numeroTabela + " -> " + message;
}

void AtualizaItemTabelaFilha(const ChildItemRow& row, double valor, const CompanySwitches& switches,
                             const std::string& tipoPrecoReferencia, AdjustmentState& adjustment,
                             ChildWriteSink& sink) {
    const auto writes = decideChildItem(row, valor, switches, tipoPrecoReferencia, adjustment);
    sink.rowDecided(row, valor, writes, adjustment);
    adjustment.tabela_preco = row.SEQUENCIAL_TABELA_PRECO.asDouble();
}

bool AtualizaTabelasFilhas(RepricingContext& context, RepricingState& state, const db::Value& sequencialTabelaBase,
                           Progress* progress) {
    // The switches are read once for the whole operation.
    db::Statement qParametros(context.connection);
    setText(qParametros, ChildStatement::Q_Parametros);
    qParametros.paramByName("codigo_empresa").setFloat(context.vEmpresaAlmoxarifado);
    qParametros.open();
    const CompanySwitches switches = CompanySwitches::read(qParametros);

    state.vAtualizouFilha = false;

    std::vector<ChildTable> childTables;
    int repriced = 0;
    {
        db::Statement qFilhas(context.connection);
        setText(qFilhas, ChildStatement::TabelasFilhas);
        qFilhas.paramByName("SEQUENCIAL_TABELA_BASE").setValue(sequencialTabelaBase);
        qFilhas.open();
        for (qFilhas.first(); !qFilhas.eof(); qFilhas.next()) {
            childTables.push_back({qFilhas.field(0).value(), qFilhas.field(1).value().asText(),
                                   childTableLeftAlone(qFilhas.field(2).value(), qFilhas.field(3).value())});
            repriced += childTables.back().leftAlone.empty();
        }
    }

    if (progress && repriced > 0)
        progress->start(repriced);

    db::Statement qAtualizaPreco(context.connection);
    setText(qAtualizaPreco, ChildStatement::Q_AtualizaPreco);
    for (const ChildTable& child : childTables) {
        const db::Value& childTableKey = child.key;
        if (!child.leftAlone.empty()) {
            context.sink.childTableLeftAlone(childTableKey, child.leftAlone);
            continue;
        }
        state.tabela_preco = 0;
        state.vid_ajuste_preco = 0;
        if (!progress)
            state.vAtualizouFilha = false;
        if (progress)
            progress->childTable(child.number);
        context.sink.beginChildTable(childTableKey);
        const bool updatedBefore = state.vAtualizouFilha;
        // A product whose writes the sink held failed: the table stops at it,
        // as if it had failed when its row was decided.
        const auto failedRow = [&](const ChildRowFailure& f) {
            state.vAtualizouFilha = updatedBefore || f.rowsBefore > 0;
            context.sink.childTableFailed(childTableFailureMessage(f.codigoProduto, child.number, f.what()));
        };
        try {
            repriceChildTable(context, state, switches, qAtualizaPreco, childTableKey);
        } catch (const ChildRowFailure& f) {
            failedRow(f);
        } catch (const std::exception& e) {
            // The products decided before this failure are written first; one
            // of them failing is the table's failure.
            try {
                context.sink.endChildTable();
                // The child table's number comes from the child-table
                // statement: the item statement has no row to tell it when
                // it failed itself.
                context.sink.childTableFailed(
                    childTableFailureMessage(currentText(qAtualizaPreco, "CODIGO_PRODUTO"), child.number, e.what()));
            } catch (const ChildRowFailure& f) {
                failedRow(f);
            }
        }
        if (progress)
            progress->advance();
    }
    if (progress && repriced > 0)
        progress->finish();
    return state.vAtualizouFilha;
}

}  // namespace pricing::children
