#include "pricing/children/ChildItemDecision.h"

#include "pricing/calc/Calculation.h"

namespace pricing::children {

namespace {

double number(const db::Value& v) { return v.asDouble(); }   // null reads as 0

bool is(const db::Value& v, double n) { return !v.isNull() && v.asDouble() == n; }

// Whether two column values differ: two nulls are equal, a null and a value
// differ, numbers compare by value, anything else by text.
bool differ(const db::Value& a, const db::Value& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() != b.isNull();
    const auto numeric = [](const db::Value& v) {
        return v.kind() == db::ValueKind::Integer || v.kind() == db::ValueKind::Double;
    };
    if (numeric(a) && numeric(b))
        return a.asDouble() != b.asDouble();
    return a.asText() != b.asText();
}

ChildWrite adjustmentHeader(const ChildItemRow& row) {
    return {ChildWriteKind::AdjustmentHeader, ChildStatement::Q_InsertAjuste,
            {{"SEQUENCIAL_TABELA_PRECO", row.SEQUENCIAL_TABELA_PRECO}}};
}

// Step 4: the adjustment item, when the recorded prices differ.
void decideAdjustmentItem(const ChildItemRow& row, double valor, bool insereProdutoBase, std::vector<ChildWrite>& out) {
    double precoAnterior = number(row.PRECO);
    double precoCalculado = valor;
    int situacao = 0;
    if (is(row.NAO_TEM_BASE, 1) && number(row.PRECO_BASE) == 0) {
        situacao = 1;
        precoCalculado = 0;
    } else if (is(row.NOVO_PRODUTO, 1) && valor != 0 && insereProdutoBase) {
        situacao = 2;
        precoAnterior = 0;
    }
    if (!differAtFiveDecimals(precoAnterior, precoCalculado))
        return;
    ChildWrite w{ChildWriteKind::AdjustmentItem, ChildStatement::Q_InsertItemAjuste,
                 {{"SEQUENCIAL_PRODUTO", row.SEQUENCIAL_PRODUTO},
                  {"PRECO_ANTERIOR", db::Value::number(precoAnterior)},
                  {"PRECO_BASE", row.PRECO_BASE},
                  {"PRECO_CALCULADO", db::Value::number(precoCalculado)},
                  {"SITUACAO", db::Value::integer(situacao)}}};
    w.situacao = situacao;
    w.precoAnterior = precoAnterior;
    w.precoNovo = precoCalculado;
    out.push_back(std::move(w));
}

ChildWrite insertItem(const ChildItemRow& row, double valor, const std::string& tipoPrecoReferencia) {
    const std::string tipoPreco = row.TIPO_PRECO.asText();
    const bool herdaDesconto = (tipoPreco == "CO" || tipoPreco == "UN") && tipoPreco == tipoPrecoReferencia;
    ChildWrite w{ChildWriteKind::InsertItem, ChildStatement::Q_InsertPreco,
                 {{"SEQUENCIAL_PRODUTO", row.SEQUENCIAL_PRODUTO},
                  {"SEQUENCIAL_TABELA_PRECO", row.SEQUENCIAL_TABELA_PRECO},
                  {"PRECO", db::Value::number(valor)},
                  {"SEQUENCIAL_CONDICAO_PAGAMENTO", row.SEQUENCIAL_CONDICAO_PAGAMENTO},
                  {"PERMITE_DESCONTO", row.PERMITE_DESCONTO},
                  {"CALCULO_AUTOMATICO", row.CALCULO_AUTOMATICO},
                  {"COMISSAO", row.COMISSAO},
                  {"DESCONTO", herdaDesconto ? row.DESCONTO : db::Value::number(0)},
                  {"ALTERADO", row.ALTERADO},
                  {"VENDA_LIBERADA", row.VENDA_LIBERADA},
                  {"PERMITE_ALTERAR_PRECO", row.PERMITE_ALTERAR_PRECO},
                  {"ALTERADO2", row.ALTERADO2},
                  {"PRECO_CUSTO", row.PRECO_CUSTO},
                  {"VENCIMENTO_CUSTO", row.VENCIMENTO_CUSTO},
                  {"PERCENTUAL_MARGEM", row.PERCENTUAL_MARGEM},
                  {"SOB_CONSULTA", row.SOB_CONSULTA},
                  {"FORMA_APURACAO", row.FORMA_APURACAO},
                  {"FATOR_APURACAO", row.FATOR_APURACAO}}};
    w.precoNovo = valor;
    return w;
}

// Q_UpdatePreco, or nothing when neither the price nor a bound attribute changes.
void decideUpdate(const ChildItemRow& row, double valor, const CompanySwitches& sw, std::vector<ChildWrite>& out) {
    const auto pick = [](const db::Value& sw, const db::Value& base, const db::Value& own) {
        return CompanySwitches::on(sw) ? base : own;
    };
    const db::Value permiteDesconto = pick(sw.PERMITE_DESCONTO, row.PERMITE_DESCONTO, row.I_PERMITE_DESCONTO);
    const db::Value vendaLiberada = pick(sw.VENDA_LIBERADA, row.VENDA_LIBERADA, row.I_VENDA_LIBERADA);
    const db::Value permiteAlterarPreco =
        pick(sw.PERMITE_ALTERAR_PRECO_VENDA, row.PERMITE_ALTERAR_PRECO, row.I_PERMITE_ALTERAR_PRECO);
    const db::Value sobConsulta = pick(sw.SOBCONSULTA, row.SOB_CONSULTA, row.I_SOB_CONSULTA);
    const double forma = number(row.FORMA_APURACAO);
    const bool apuracaoDaBase =
        CompanySwitches::on(sw.FORMA_APURACAO_VOLUME_VENDIDO) && (forma == 0 || forma == 1 || forma == 2);
    const db::Value formaApuracao = apuracaoDaBase ? row.FORMA_APURACAO : row.I_FORMA_APURACAO;
    const db::Value fatorApuracao = apuracaoDaBase ? row.FATOR_APURACAO : row.I_FATOR_APURACAO;

    const bool changes = differAtFiveDecimals(number(row.I_PRECO), valor)
        || differ(permiteDesconto, row.PERMITE_DESCONTO) || differ(vendaLiberada, row.VENDA_LIBERADA)
        || differ(permiteAlterarPreco, row.PERMITE_ALTERAR_PRECO) || differ(sobConsulta, row.SOB_CONSULTA)
        || differ(formaApuracao, row.FORMA_APURACAO) || differ(fatorApuracao, row.FATOR_APURACAO);
    if (!changes)
        return;
    ChildWrite w{ChildWriteKind::UpdateItem, ChildStatement::Q_UpdatePreco,
                 {{"sequencial_item_preco", row.SEQUENCIAL_ITEM_PRECO},
                  {"PRECO", db::Value::number(valor)},
                  {"PERMITE_DESCONTO", permiteDesconto},
                  {"VENDA_LIBERADA", vendaLiberada},
                  {"PERMITE_ALTERAR_PRECO", permiteAlterarPreco},
                  {"SOB_CONSULTA", sobConsulta},
                  {"FORMA_APURACAO", formaApuracao},
                  {"FATOR_APURACAO", fatorApuracao},
                  {"FORMA_APURACAO_VOLUME_VENDIDO",
                   db::Value::integer(sw.FORMA_APURACAO_VOLUME_VENDIDO.asInteger())}}};
    w.precoAnterior = number(row.I_PRECO);
    w.precoNovo = valor;
    out.push_back(std::move(w));
}

ChildWrite deleteItem(const ChildItemRow& row) {
    ChildWrite w{ChildWriteKind::DeleteItem, ChildStatement::Q_ExcluiItemPreco,
                 {{"SEQUENCIAL_ITEM_PRECO", row.SEQUENCIAL_ITEM_PRECO},
                  {"SEQUENCIAL_PRODUTO", row.SEQUENCIAL_PRODUTO},
                  {"SEQUENCIAL_TABELA_PRECO", row.SEQUENCIAL_TABELA_PRECO}}};
    w.precoAnterior = number(row.PRECO);
    return w;
}

}  // namespace

bool differAtFiveDecimals(double a, double b) {
    return RoundDecimals(a, 5) != RoundDecimals(b, 5);
}

std::vector<ChildWrite> decideChildItem(const ChildItemRow& row, double valor, const CompanySwitches& switches,
                                        const std::string& tipoPrecoReferencia, const AdjustmentState& state) {
    std::vector<ChildWrite> writes;
    const bool insereProdutoBase = CompanySwitches::on(switches.INSERE_PRODUTO_BASE);
    const bool excluiProdutoBase = CompanySwitches::on(switches.EXCLUI_PRODUTO_BASE);
    const double tabela = number(row.SEQUENCIAL_TABELA_PRECO);

    bool adjustmentOpen = state.vid_ajuste_preco != 0;
    if (state.tabela_preco == 0 || state.tabela_preco != tabela) {
        writes.push_back(adjustmentHeader(row));
        adjustmentOpen = true;
    }
    if (adjustmentOpen)
        decideAdjustmentItem(row, valor, insereProdutoBase, writes);

    const bool naoTemBase = is(row.NAO_TEM_BASE, 1);
    const bool novoProduto = is(row.NOVO_PRODUTO, 1);
    if (valor != 0) {
        if (novoProduto && insereProdutoBase)
            writes.push_back(insertItem(row, valor, tipoPrecoReferencia));
        else if (!naoTemBase && number(row.PRECO_BASE) != 0 && !novoProduto)
            decideUpdate(row, valor, switches, writes);
    }
    if (excluiProdutoBase && naoTemBase)
        writes.push_back(deleteItem(row));
    return writes;
}

}  // namespace pricing::children
