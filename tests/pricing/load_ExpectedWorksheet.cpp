#include "load_ExpectedWorksheet.h"

#include "data/DbHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>

namespace testpricing {

namespace {

std::optional<double> opt(const db::Value& v) {
    if (v.isNull())
        return std::nullopt;
    return v.asDouble();
}

double orZero(const db::Value& v) { return v.isNull() ? 0 : v.asDouble(); }

struct DaySales {
    double peso = 0, unidades = 0, valor = 0;
    bool pesoNull = true, unidadesNull = true, valorNull = true;
};

}  // namespace

double serverRound(double v, int decimals) {
    char buf[64];
    // Decimal text first, so that a value written as x.xxxx5 rounds as written.
    std::snprintf(buf, sizeof buf, "%.12f", std::fabs(v));
    const double scale = std::pow(10.0, decimals);
    double r = std::floor(std::strtod(buf, nullptr) * scale + 0.5) / scale;
    return v < 0 ? -r : r;
}

void computeMargins(ExpectedRow& e, int base) {
    switch (base) {
    case 0: e.base = e.valorReferencia; break;
    case 1: e.base = e.ultimaEntrada; break;
    case 2: e.base = e.cmp; break;
    case 3: e.base = e.ultimaCompra; break;
    default: e.base = std::nullopt;
    }
    e.margemAtual.reset();
    e.margem.reset();
    e.calculado.reset();
    e.margemAjustada = 0;
    if (!e.base)
        return;
    const double b = *e.base;
    if (b == 0) {
        e.margem = 0;
    } else if (e.valorReferencia) {
        e.margem = (*e.valorReferencia / b - 1) * 100;
    }
    if (e.margem) {
        e.margemAtual = serverRound(*e.margem, 4);
        e.calculado = b + (b * *e.margem) / 100;
    }
    if (b > 0 && e.calculado)
        e.margemAjustada = serverRound((*e.calculado / b - 1) * 100, 4);
}

std::vector<ExpectedRow> expectedWorksheet(db::Connection& c, const WorksheetQuery& q) {
    const double today = std::floor(data::DataServidor(c));
    const double now = data::DataServidor(c);

    std::set<double> permitted;
    for (const auto& r : query(c, "SELECT CODIGO_EMPRESA FROM KALDO.EMPRESAS_PERMITIDAS"))
        permitted.insert(r[0].asDouble());

    const db::Value forma = scalar(c, "SELECT FORMA_ESTOQUE_COMERCIAL FROM KALDO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :e",
                                   {{"e", num(q.company)}});
    const bool hasParameters =
        !query(c, "SELECT 1 FROM KALDO_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :e", {{"e", num(q.company)}}).empty();
    const std::string formaText = forma.isNull() ? "" : forma.asText();

    // Sales lines of the company, per product and invoice date.
    std::map<double, std::map<double, DaySales>> sales;
    const double first = std::floor(now - q.months * 30.0);
    const double last = std::floor(now - 1);
    for (const auto& r : query(c,
             "SELECT SEQUENCIAL_PRODUTO, DATA_FATURAMENTO, QUANTIDADE_PESO, QUANTIDADE_UNITARIA, VALOR_PRODUTO_ITEM,"
             "       OPERACAO_CATEGORIA, SITUACAO_NOTA"
             "  FROM KALDO_VEN.V_RELACAO_FATURAMENTO WHERE CODIGO_EMPRESA = :e",
             {{"e", num(q.company)}})) {
        const double day = r[1].asDateTime();
        const std::string categoria = r[5].isNull() ? "" : r[5].asText();
        const std::string situacao = r[6].isNull() ? "" : r[6].asText();
        if (day < first || day > last)
            continue;
        if (categoria != "V" && categoria != "R")
            continue;
        if (situacao.empty() || situacao == "C" || situacao == "R")
            continue;   // NOT IN with a null status is not true either
        DaySales& s = sales[r[0].asDouble()][day];
        if (!r[2].isNull()) { s.peso += r[2].asDouble(); s.pesoNull = false; }
        if (!r[3].isNull()) { s.unidades += r[3].asDouble(); s.unidadesNull = false; }
        if (!r[4].isNull()) { s.valor += r[4].asDouble(); s.valorNull = false; }
    }

    const Rows items = query(c,
        "SELECT IP.SEQUENCIAL_ITEM_PRECO, IP.PRECO, P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.CODIGO_UNIDADE_MEDIDA,"
        "       P.CODIGO_MATERIAL, P.CODIGO_GRUPO, P.SEQUENCIAL_LINHA, P.PRINCIPAL, TP.CODIGO_EMPRESA"
        "  FROM KALDO_VEN.ITEM_PRECO IP, KALDO_VEN.TABELA_PRECO TP, KALDO_VEN.PRODUTO P"
        " WHERE TP.SEQUENCIAL_TABELA_PRECO = IP.SEQUENCIAL_TABELA_PRECO"
        "   AND P.SEQUENCIAL_PRODUTO = IP.SEQUENCIAL_PRODUTO"
        "   AND IP.SEQUENCIAL_TABELA_PRECO = :t",
        {{"t", num(q.tableSeq)}});

    std::vector<ExpectedRow> out;
    for (const auto& it : items) {
        if (!hasParameters || it[9].asDouble() != q.company)
            continue;
        if (!it[8].isNull() && it[8].asDouble() != 1)
            continue;
        const double material = it[5].asDouble();
        const Rows mat = query(c, "SELECT CODIGO_FAMILIA, TIPO_MATERIAL, SITUACAO FROM KALDO_MAT.MATERIAL WHERE CODIGO_MATERIAL = :m",
                               {{"m", num(material)}});
        if (mat.empty() || mat[0][1].isNull() || mat[0][1].asText() != "P")
            continue;
        const double family = mat[0][0].asDouble();
        if (query(c, "SELECT 1 FROM KALDO_MAT.FAMILIA WHERE CODIGO_FAMILIA = :f", {{"f", num(family)}}).empty())
            continue;
        if (it[6].isNull() ||
            query(c, "SELECT 1 FROM KALDO_MAT.GRUPO WHERE CODIGO_FAMILIA = :f AND CODIGO_GRUPO = :g",
                  {{"f", num(family)}, {"g", it[6]}}).empty())
            continue;
        const Rows line = query(c, "SELECT CODIGO_LINHA FROM KALDO_VEN.LINHA WHERE SEQUENCIAL_LINHA = :l", {{"l", it[7]}});
        if (it[7].isNull() || line.empty())
            continue;

        const double product = it[2].asDouble();
        const std::string unit = it[4].isNull() ? "" : it[4].asText();
        const bool kg = unit == "KG";

        // Availability rows, each once per ledger row of the material (at least once).
        const Rows availability = query(c,
            "SELECT SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, PESO_TRANSITO, QUANTIDADE_TRANSITO"
            "  FROM TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL(:a, :m, TRUNC(SYSDATE), TRUNC(SYSDATE)))",
            {{"a", num(q.warehouse)}, {"m", num(material)}});
        const Rows ledger = query(c,
            "SELECT CODIGO_MATERIAL"
            "  FROM TABLE(KALDO_MAT.PPL_CONTA_CORRENTE_ESTOQUE.FNC_CONTA_CORRENTE_ESTOQUE(TRUNC(SYSDATE), TRUNC(SYSDATE), 1, USER, 0, :a))",
            {{"a", num(q.warehouse)}});
        int ledgerRows = 0;
        for (const auto& l : ledger)
            if (l[0].asDouble() == material)
                ++ledgerRows;
        const int multiplicity = std::max(ledgerRows, 1);

        ExpectedRow e;
        bool anyTransit = false;
        for (const auto& a : availability) {
            if (a[0].asDouble() != product || !permitted.count(a[1].asDouble()))
                continue;
            e.availabilityRows += multiplicity;
            const db::Value& t = kg ? a[2] : a[3];
            if (!t.isNull()) {
                e.transito += multiplicity * t.asDouble();
                anyTransit = true;
            }
        }
        if (e.availabilityRows == 0)
            continue;
        if (!anyTransit)
            e.transito = 0;

        e.itemSeq = it[0].asDouble();
        e.family = family;
        e.line = line[0][0].asText();
        e.productCode = it[3].asDouble();
        e.unit = unit;
        e.situacao = !mat[0][2].isNull() && mat[0][2].asText() == "B" ? "Bloqueado" : "Desbloqueado";
        e.valorReferencia = opt(it[1]);

        const double solicitacao = orZero(scalar(c,
            "SELECT KALDO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO(:m, :a, :e, TRUNC(SYSDATE), 0, 0) V FROM DUAL",
            {{"m", num(material)}, {"a", num(q.warehouse)}, {"e", num(q.company)}}));
        e.solicitacao = solicitacao * e.availabilityRows;

        if (formaText == "S") {
            const Rows saldo = query(c,
                "SELECT PESO, QUANTIDADE FROM TABLE(KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL(:e, :a, :m, TRUNC(SYSDATE)))",
                {{"e", num(q.company)}, {"a", num(q.warehouse)}, {"m", num(material)}});
            if (!saldo.empty()) {
                e.estoque = orZero(saldo[0][0]);
                e.volume = orZero(saldo[0][1]);
            }
        } else if (formaText == "F" || formaText == "C") {
            for (const auto& lote : query(c,
                     "SELECT PESO, CANCELADO, EXPEDIDO FROM KALDO_PCP.LOTE_ENTRADA"
                     " WHERE SEQUENCIAL_PRODUTO = :p AND CODIGO_ALMOXARIFADO = :a",
                     {{"p", num(product)}, {"a", num(q.warehouse)}})) {
                if (lote[1].isNull() || lote[1].asDouble() != 0 || lote[2].isNull() || lote[2].asDouble() != 0)
                    continue;
                e.estoque += orZero(lote[0]);
                e.volume += 1;
            }
        }
        e.total = e.transito + e.estoque;

        e.cmp = opt(scalar(c, "SELECT KALDO_MAT.CUSTO_MEDIO(:m, TRUNC(SYSDATE), :e) V FROM DUAL",
                           {{"m", num(material)}, {"e", num(q.company)}}));
        e.ultimaEntrada = opt(scalar(c, "SELECT KALDO_MAT.VALOR_ULTIMA_COMPRA(:m, SYSDATE) V FROM DUAL", {{"m", num(material)}}));
        e.pendente = opt(scalar(c, "SELECT KALDO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(:m, :e) V FROM DUAL",
                                {{"m", num(material)}, {"e", num(q.company)}}));
        // The most recent purchase-order item of the material, in any company.
        std::tuple<double, double> newest{-1, -1};
        for (const auto& ic : query(c,
                 "SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, VALOR_UNITARIO FROM KALDO_MAT.ITEM_COMPRA WHERE CODIGO_MATERIAL = :m",
                 {{"m", num(material)}})) {
            const std::tuple<double, double> key{ic[0].asDouble(), ic[1].asDouble()};
            if (key > newest) {
                newest = key;
                e.ultimaCompra = orZero(ic[2]);
                e.ultimaCompraTied.clear();
            }
            if (key == newest)
                e.ultimaCompraTied.push_back(orZero(ic[2]));
        }

        if (auto s = sales.find(product); s != sales.end()) {
            for (const auto& [day, d] : s->second) {
                ++e.saleDays;
                const double qd = kg ? (d.pesoNull ? 0 : d.peso) : (d.unidadesNull ? 0 : d.unidades);
                e.vendida += qd;
                e.mediaQtde += qd / q.months;
                e.mediaValor += (d.valorNull ? 0 : d.valor) / q.months;
                if (day >= today - 8 && day <= today - 1)
                    e.semana1 += qd;
                if (day >= today - 15 && day <= today - 9)
                    e.semana2 += qd;
                if (day >= today - 22 && day <= today - 16)
                    e.semana3 += qd;
            }
        }

        computeMargins(e, q.base);
        out.push_back(e);
    }
    std::stable_sort(out.begin(), out.end(), [](const ExpectedRow& a, const ExpectedRow& b) {
        return std::tie(a.family, a.line, a.productCode) < std::tie(b.family, b.line, b.productCode);
    });
    return out;
}

}  // namespace testpricing
