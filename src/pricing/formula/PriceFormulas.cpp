#include "pricing/formula/PriceFormulas.h"

#include "platform/text/Numbers.h"

#include <stdexcept>
#include <strings.h>

namespace pricing {

namespace {

constexpr VariavelFormula variaveis[] = {
    {"percentual_comissao", 2, "PERCENTUAL_COMISSAO"},
    {"percentual_margem", 3, "PERCENTUAL_MARGEM"},
    {"percentual_investimento", 4, "PERCENTUAL_INVESTIMENTOS"},
    {"percentual_taxa_contratual", 5, "PERCENTUAL_TAXA_CONTRATUAL"},
    {"percentual_prazo_pagto", 6, "PERCENTUAL_PRAZO_PAGAMENTO"},
    {"percentual_imposto", 7, "PERCENTUAL_IMPOSTOS"},
    {"preco_base", 8, "PRECO_BASE"},
    {"frete_kg", 9, "FRETE_KG"},
    {"frete_tonelada", 10, "FRETE_TONELADA"},
    {"quilometragem", 11, "QUANTIDADE_KM"},
    {"valor", 12, ""},
    {"permite_desconto", 13, "PERMITE_DESCONTO"},
    {"venda_liberada", 14, "VENDA_LIBERADA"},
    {"sob_consulta", 15, "SOB_CONSULTA"},
    {"permite_alterar_preco", 16, "PERMITE_ALTERAR_PRECO"},
    {"forma_apuracao", 17, "FORMA_APURACAO"},
};

constexpr int recalculosAposCarga = 10;   // after the first one

int indiceVariavel(std::string_view nome) {
    for (size_t i = 0; i < std::size(variaveis); ++i)
        if (!variaveis[i].coluna.empty() && variaveis[i].nome.size() == nome.size() &&
            strncasecmp(variaveis[i].nome.data(), nome.data(), nome.size()) == 0)
            return static_cast<int>(i);
    return -1;
}

}  // namespace

std::span<const VariavelFormula> variaveisFormula() { return variaveis; }

std::string JuntaLinhas(std::string_view texto) {
    std::string resultado;
    size_t inicio = 0;
    while (inicio <= texto.size()) {
        size_t fim = texto.find_first_of("\r\n", inicio);
        if (fim == std::string_view::npos)
            fim = texto.size();
        resultado += text::trim(texto.substr(inicio, fim - inicio));
        resultado += ' ';
        if (fim == texto.size())
            break;
        inicio = fim + (texto[fim] == '\r' && fim + 1 < texto.size() && texto[fim + 1] == '\n' ? 2 : 1);
    }
    return text::trim(resultado);
}

void DefineNome(formula::Workbook& xls, int planilha, const std::string& nome, const std::string& coluna, int linha,
                int colunaRotulo, const std::string& formula, double valor) {
    const std::string referencia = xls.sheetName(planilha) + "!$" + coluna + "$" + std::to_string(linha);
    xls.addName(nome, referencia);
    if (colunaRotulo != -1) {
        const formula::CellAddress rotulo{planilha, colunaRotulo, linha};
        xls.setCellText(rotulo, nome + ":");
        xls.setCellFontColor(rotulo, formula::fontBlue);
    }
    if (!formula.empty())
        xls.setNameFormula(nome, JuntaLinhas(formula));
    if (valor != 0)
        xls.setNameValue(nome, valor);
}

void PreparaPlanilhaFormula(formula::Workbook& xls) {
    xls.clearSheet(0);
    for (const VariavelFormula& v : variaveis) {
        const std::string nome(v.nome);
        if (xls.findName(nome) < 0)
            DefineNome(xls, 0, nome, "B", v.linha, 0, "", 0);
    }
}

LinhaFormula LinhaFormula::daLinha(const db::Statement& q) {
    LinhaFormula linha;
    for (size_t i = 0; i < std::size(variaveis); ++i)
        if (!variaveis[i].coluna.empty())
            linha.valores[i] = q.fieldByName(std::string(variaveis[i].coluna)).asFloat();
    linha.formula = q.fieldByName("FORMULA").asString();
    linha.codigoProduto = q.fieldByName("CODIGO_PRODUTO").asString();
    linha.numeroTabela = q.fieldByName("NUMERO_TABELA").asString();
    return linha;
}

double& LinhaFormula::valor(std::string_view nome) {
    const int i = indiceVariavel(nome);
    if (i < 0)
        throw std::invalid_argument("'" + std::string(nome) + "' is not a variable of the price formula");
    return valores[static_cast<size_t>(i)];
}

double LinhaFormula::precoBase() const { return valores[static_cast<size_t>(indiceVariavel("preco_base"))]; }

void CarregaVariaveis(formula::Workbook& xls, db::Statement& q, data::Messages& messages) {
    CarregaVariaveis(xls, LinhaFormula::daLinha(q), messages);
}

void CarregaValores(formula::Workbook& xls, const LinhaFormula& linha) {
    for (size_t i = 0; i < std::size(variaveis); ++i)
        if (!variaveis[i].coluna.empty())
            xls.setNameValue(variaveis[i].nome, linha.valores[i]);
}

void CarregaVariaveis(formula::Workbook& xls, const LinhaFormula& linha, data::Messages& messages) {
    CarregaValores(xls, linha);
    if (!text::trim(linha.formula).empty()) {
        try {
            xls.setNameFormula(nomeValor, JuntaLinhas(linha.formula));
        } catch (const formula::SyntaxError& e) {
            messages.error("Falha no preço do produto de código " + linha.codigoProduto + " da tabela " +
                           linha.numeroTabela + " -> " + e.what());
        }
    } else {
        // Without a formula the value is the base price itself; set as a
        // number, not as a formula text to compile for every product.
        xls.setNameValue(nomeValor, linha.precoBase());
    }
}

double LeValor(formula::Workbook& xls) { return xls.nameAsNumber(nomeValor); }

double CalculaPrecoFormula(formula::Workbook& xls, db::Statement& q, data::Messages& messages) {
    return CalculaPrecoFormula(xls, LinhaFormula::daLinha(q), messages);
}

double CalculaPrecoFormula(formula::Workbook& xls, const LinhaFormula& linha, data::Messages& messages) {
    PreparaPlanilhaFormula(xls);
    CarregaVariaveis(xls, linha, messages);
    xls.recalculate();
    for (int i = 0; i < recalculosAposCarga; ++i)
        xls.recalculate();
    return LeValor(xls);
}

}  // namespace pricing
