#include "pricing/selection/ReferenceSelection.h"

#include "data/DbHelpers.h"
#include "platform/text/Numbers.h"

#include <cmath>

namespace pricing {

namespace {

constexpr const char* kAlmoxarifadoNaoEncontrado = "O almoxarifado informado não foi encontrado!";
constexpr const char* kInformeAlmoxarifado = "É necessário informar um \"Almoxarifado\".";

// The text of an edit read as a number: 0 when it is not one.
bool almoxarifadoInformado(const PricingContext& ctx) {
    return ctx.inputs.edtAlmoxarifado.textAsNumber() != 0;
}

// A whole number other than 0 (the table lookup's test).
bool almoxarifadoInteiroInformado(const PricingContext& ctx) {
    const auto n = text::parseNumber(text::trim(ctx.inputs.edtAlmoxarifado.text));
    return n && *n != 0 && std::floor(*n) == *n;
}

void recusaSemAlmoxarifado(PricingContext& ctx) {
    ctx.messages.information(kInformeAlmoxarifado);
    ctx.inputs.edtNumeroTabela.clear();
    ctx.view().focusInput(ScreenInput::Almoxarifado);
}

}  // namespace

void FormShow(PricingContext& ctx) {
    const double agora = data::DataServidor(ctx.connection);
    ctx.inputs.Data = std::floor(agora);
    ctx.inputs.DataFinal = ctx.inputs.Data;
    ctx.state.Alteracao = false;
    ctx.state.vFormulaValida = false;
    ctx.view().setGrouping(Grouping::FamiliaGrupo);

    {
        db::Statement q(ctx.connection);
        q.addLine("SELECT almoxarifado_padrao");
        q.addLine("  FROM KALDO_VEN.PARAMETROS");
        q.addLine(" WHERE codigo_empresa = :codigo_empresa");
        q.paramByName("codigo_empresa").setFloat(data::EmpresaAtual(ctx.connection).asDouble());
        q.open();
        if (!q.isEmpty() && !q.fieldByName("ALMOXARIFADO_PADRAO").isNull())
            ctx.inputs.edtAlmoxarifado.setValue(q.fieldByName("ALMOXARIFADO_PADRAO").asFloat());
    }

    edtAlmoxarifadoExit(ctx);

    ctx.view().focusInput(almoxarifadoInteiroInformado(ctx) ? ScreenInput::NumeroTabela : ScreenInput::Almoxarifado);
}

bool edtAlmoxarifadoExit(PricingContext& ctx) {
    const double codigo = ctx.inputs.edtAlmoxarifado.value;
    if (codigo == 0) {
        ctx.inputs.lblDescAlmoxarifado = std::string(kNenhum);
        return true;
    }
    const db::Value nome =
        data::BuscaValor(ctx.connection, "kaldo_mat.almoxarifado", "nome", "codigo_almoxarifado", "", db::Value::number(codigo));
    if (nome.isNull()) {
        // Cleared before the message shows: the old name never stands beside it.
        ctx.inputs.lblDescAlmoxarifado.clear();
        ctx.state.vEmpresaAlmoxarifado = 0;
        ctx.messages.information(kAlmoxarifadoNaoEncontrado, std::string(kScreenCaption));
        ctx.view().focusInput(ScreenInput::Almoxarifado);
        return false;
    }
    ctx.inputs.lblDescAlmoxarifado = nome.asText();
    const db::Value empresa = data::BuscaValor(ctx.connection, "kaldo_mat.almoxarifado", "codigo_empresa",
                                               "codigo_almoxarifado", "", db::Value::number(codigo));
    ctx.state.vEmpresaAlmoxarifado = empresa.isNull() ? 0 : text::parseNumber(empresa.asText()).value_or(0);
    return true;
}

std::string TabelaPrecoSql() {
    return "SELECT TP.SEQUENCIAL_TABELA_PRECO,\n"
           "       TP.NUMERO_TABELA NUMERO_TABELA_PRECO,\n"
           "       TP.DESCRICAO DESC_TABELA_PRECO,\n"
           "       TT.DESCRICAO DESCRICAO_TIPO_TABELA,\n"
           "       TP.TIPO_PRECO,\n"
           "       TB.NUMERO_TABELA || ' - ' || TB.DESCRICAO DESC_TABELA_BASE,\n"
           "       0 FLAG\n"
           "  FROM KALDO_VEN.TABELA_PRECO TP\n"
           "  JOIN KALDO_VEN.TABELA_PRECO TB\n"
           "    ON TB.SEQUENCIAL_TABELA_PRECO = TP.SEQUENCIAL_TABELA_BASE\n"
           "  JOIN KALDO_VEN.TIPO_TABELA TT\n"
           "    ON TT.ID_TIPO_TABELA = TP.ID_TIPO_TABELA\n"
           " WHERE TP.SEQUENCIAL_TABELA_BASE IS NOT NULL\n"
           "   AND TP.ATUALIZA_CONFORME_TABELA_BASE = 1\n"
           "   AND TP.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
           "   AND TP.CANCELADO = 0\n"
           "   AND TP.SEQUENCIAL_TABELA_PRECO = :SEQUENCIAL_TABELA_PRECO\n"
           "   AND TP.TIPO_PRECO = DECODE(TP.TIPO_PRECO,'CO',TB.TIPO_PRECO,TP.TIPO_PRECO)";
}

// A line feed breaks the line in every message box; a lone carriage return
// does not.
std::string MensagemFormulasInvalidas(const std::string& numero, const std::string& descricao) {
    return "A tabela selecionada contém erros nas fórmulas.\nVerifique as fórmulas da Tabela \"" + numero + " - " +
           descricao + "\".";
}

bool edtNumeroTabelaExit(PricingContext& ctx) {
    ScreenInputs& in = ctx.inputs;
    ScreenState& st = ctx.state;
    if (!almoxarifadoInformado(ctx) && in.edtNumeroTabela.value != 0) {
        recusaSemAlmoxarifado(ctx);
        return false;
    }
    st.vSequencialTabelaPreco = 0;
    st.vNumeroTabela = 0;
    if (in.edtNumeroTabela.value == 0) {
        in.edtNumeroTabela.setText("0");
        st.vFormulaValida = false;
        in.lblTabelaPreco = std::string(kNenhum);
        return true;
    }

    db::Statement q(ctx.connection);
    q.addLine("SELECT TP.SEQUENCIAL_TABELA_PRECO, TP.NUMERO_TABELA, TP.DESCRICAO, TP.CODIGO_EMPRESA, TP.FORMULA_VALIDA");
    q.addLine("  FROM KALDO_VEN.TABELA_PRECO TP");
    q.addLine(" WHERE TP.CODIGO_EMPRESA = :CODIGO_EMPRESA");
    q.addLine("   AND TP.NUMERO_TABELA = :NUMERO_TABELA");
    q.paramByName("CODIGO_EMPRESA").setFloat(st.vEmpresaAlmoxarifado);
    q.paramByName("NUMERO_TABELA").setString(in.edtNumeroTabela.text);
    q.open();
    if (q.isEmpty()) {
        ctx.messages.warning("Número de Tabela não localizado!\nVerifique se o número foi digitado corretamente.",
                             " Atenção ");
        ctx.view().focusInput(ScreenInput::NumeroTabela);
        in.lblTabelaPreco.clear();
        st.vFormulaValida = false;
        return false;
    }
    in.lblTabelaPreco = q.fieldByName("DESCRICAO").asString();
    st.vSequencialTabelaPreco = q.fieldByName("SEQUENCIAL_TABELA_PRECO").asFloat();
    st.vNumeroTabela = q.fieldByName("NUMERO_TABELA").asFloat();
    st.vFormulaValida = q.fieldByName("FORMULA_VALIDA").asString() != "N";
    if (!st.vFormulaValida) {
        ctx.messages.warning(MensagemFormulasInvalidas(in.edtNumeroTabela.text, in.lblTabelaPreco));
        ctx.view().focusInput(ScreenInput::NumeroTabela);
        st.vSequencialTabelaPreco = 0;
        st.vNumeroTabela = 0;
        in.lblTabelaPreco.clear();
        st.vFormulaValida = false;
        return false;
    }

    ctx.Q_TabelaPreco.close();
    ctx.Q_TabelaPreco.setText(TabelaPrecoSql());
    ctx.Q_TabelaPreco.paramByName("CODIGO_EMPRESA").setFloat(st.vEmpresaAlmoxarifado);
    ctx.Q_TabelaPreco.paramByName("SEQUENCIAL_TABELA_PRECO").setFloat(st.vSequencialTabelaPreco);
    ctx.Q_TabelaPreco.open();
    return true;
}

LookupRequest AlmoxarifadoLookup() {
    LookupRequest r;
    r.sql = "select codigo_almoxarifado \"Código\", nome \"Descrição\", codigo_empresa \"Empresa\"      from "
            "kaldo_mat.almoxarifado     where ativo = 1  ORDER BY codigo_almoxarifado";
    return r;
}

void AlmoxarifadoEscolhido(PricingContext& ctx, const db::Value& escolhido) {
    if (escolhido.isNull())
        return;
    ctx.inputs.edtAlmoxarifado.setValue(escolhido.asDouble());
    edtAlmoxarifadoExit(ctx);
}

std::optional<LookupRequest> NumeroTabelaLookup(PricingContext& ctx) {
    if (!almoxarifadoInteiroInformado(ctx)) {
        recusaSemAlmoxarifado(ctx);
        return std::nullopt;
    }
    ctx.view().focusInput(ScreenInput::NumeroTabela);
    // The dialog takes a statement without parameters: the company is a
    // number the program read, written in the SQL's own notation.
    LookupRequest r;
    r.sql = "SELECT TP.NUMERO_TABELA \"Número Tabela\", TP.DESCRICAO \"Descrição\"\n"
            "  FROM KALDO_VEN.TABELA_PRECO TP\n"
            " WHERE TP.CODIGO_EMPRESA = " +
            text::formatNumberInvariant(ctx.state.vEmpresaAlmoxarifado) +
            "\n"
            "AND TP.CANCELADO = 0\n"
            "ORDER BY 1";
    return r;
}

void NumeroTabelaEscolhida(PricingContext& ctx, const db::Value& escolhido) {
    if (escolhido.isNull())
        return;
    ctx.inputs.edtNumeroTabela.setText(escolhido.asText());
    edtNumeroTabelaExit(ctx);
}

}  // namespace pricing
