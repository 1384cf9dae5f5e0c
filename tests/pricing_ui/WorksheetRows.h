/*
 * Turns short product descriptions into complete worksheet rows and appends them to a worksheet.
 * The caller gives what the tests vary, such as names, prices and the blocked state; stock figures
 * and unit are the same for each row. Margins are worked out from the two prices, so that a row
 * agrees with itself before anything is edited.
 */
#pragma once
// Worksheet rows for the grid tests: a product with its family, group and
// line, prices, and whether its material is blocked.
#include "pricing/worksheet/Worksheet.h"

#include <array>
#include <string>

namespace testsupport {

struct ProductRow {
    std::string familia, grupo, linha;
    double codigo;
    std::string descricao;
    bool bloqueado = false;
    double valorReferencia = 10;
    // Must not be 0, since the margin is divided by it. The defaults of 10 and 8 give a margin of
    // 25.
    double base = 8;
};

inline std::array<db::Value, pricing::kWorksheetFieldCount> worksheetRow(const ProductRow& p, double sequencial) {
    using F = pricing::WorksheetField;
    // Fields not set below, such as the family code and the weekly sales, stay null.
    std::array<db::Value, pricing::kWorksheetFieldCount> v;
    auto set = [&](F f, db::Value value) { v[static_cast<size_t>(pricing::index(f))] = std::move(value); };
    auto num = [](double d) { return db::Value::number(d); };
    set(F::SELECIONA, num(0));
    set(F::CODIGO_EMPRESA, num(1));
    set(F::DESCRICAO_FAMILIA, db::Value::text(p.familia));
    set(F::DESCRICAO_LINHA, db::Value::text(p.linha));
    set(F::GRUPO_PRODUTO, db::Value::text(p.grupo));
    set(F::CODIGO_PRODUTO, num(p.codigo));
    set(F::DESCRICAO_PRODUTO, db::Value::text(p.descricao));
    set(F::CODIGO_UNIDADE_MEDIDA, db::Value::text("KG"));
    set(F::ESTOQUE, num(120.5));
    set(F::VOLUME, num(12));
    set(F::TRANSITO, num(3));
    set(F::TOTAL, num(123.5));
    set(F::CUSTO_MEDIO_PONDERADO, num(p.base));
    set(F::ULTIMA_ENTRADA, num(p.base));
    set(F::ULTIMA_COMPRA, num(p.base));
    set(F::VALOR_REFERENCIA, num(p.valorReferencia));
    set(F::PRECO_ANTERIOR, num(p.valorReferencia));
    set(F::BASE_CALCULO, num(p.base));
    // For 10 over 8 this is (1.25 - 1) * 100 = 25. All three margin fields take it, matching the
    // calculated and adjusted prices, which both equal the reference price.
    const double margem = (p.valorReferencia / p.base - 1) * 100;
    set(F::MARGEM_ATUAL, num(margem));
    set(F::MARGEM, num(margem));
    set(F::CALCULADO, num(p.valorReferencia));
    set(F::AJUSTADO, num(p.valorReferencia));
    set(F::MARGEM_AJUSTADA, num(margem));
    set(F::SEQUENCIAL_ITEM_PRECO, num(sequencial));
    set(F::SITUACAO, db::Value::text(p.bloqueado ? "Bloqueado" : "Desbloqueado"));
    return v;
}

// Eight products of two families (in the load's order: by family code).
inline const std::vector<ProductRow>& sampleProducts() {
    // Built once and kept until the program ends, so the reference may be held and used as a
    // default argument. Each family has one blocked product, 1002 and 2003.
    static const std::vector<ProductRow> rows = {
        {"MERCEARIA", "ARROZ", "SECOS", 1001, "ARROZ TIPO 1 5KG", false, 22.9, 18.0},
        {"MERCEARIA", "FEIJAO", "SECOS", 1002, "FEIJAO CARIOCA 1KG", true, 8.49, 6.1},
        {"MERCEARIA", "ARROZ", "SECOS", 1003, "ARROZ PARBOILIZADO 5KG", false, 24.5, 19.2},
        {"MERCEARIA", "FEIJAO", "SECOS", 1004, "FEIJAO PRETO 1KG", false, 9.1, 6.8},
        {"FRIOS", "QUEIJOS", "REFRIGERADOS", 2001, "QUEIJO MUCARELA KG", false, 39.9, 29.0},
        {"FRIOS", "QUEIJOS", "REFRIGERADOS", 2002, "QUEIJO PRATO KG", false, 42.0, 31.5},
        {"FRIOS", "PRESUNTOS", "REFRIGERADOS", 2003, "PRESUNTO COZIDO KG", true, 32.9, 24.0},
        {"FRIOS", "PRESUNTOS", "REFRIGERADOS", 2004, "APRESUNTADO KG", false, 21.5, 15.9},
    };
    return rows;
}

inline void fillWorksheet(pricing::Worksheet& w, const std::vector<ProductRow>& rows = sampleProducts()) {
    // Raised before use, so the keys run from 501 to 508 for the sample. Each call starts again,
    // and filling twice without emptying repeats keys.
    double sequencial = 500;
    for (const ProductRow& p : rows)
        w.appendRow(worksheetRow(p, ++sequencial));
}

}  // namespace testsupport
