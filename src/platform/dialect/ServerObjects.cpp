/*
 * Holds the fixed table of server objects and finds one by its owner-qualified Oracle name, or
 * derives its PostgreSQL name from the registered one. The entries have static storage, so the
 * span and the pointers handed out stay valid for the whole run.
 */
#include "platform/dialect/ServerObjects.h"

#include "platform/text/Numbers.h"

#include <algorithm>
#include <strings.h>

namespace dialect {

namespace {

using K = ServerObjectKind;

// Sorted by oracleName (byte order).
constexpr ServerObject kObjects[] = {
    {"KALDO.PKG_KALDO.GET_EMPRESA", K::ScalarFunction, "KALDO__PKG_KALDO__GET_EMPRESA"},
    {"KALDO.PKG_KALDO.SET_EMPRESA", K::Procedure, "KALDO__PKG_KALDO__SET_EMPRESA"},
    {"KALDO.SET_NLS_PARAMETERS", K::Procedure, "KALDO__SET_NLS_PARAMETERS"},
    {"KALDO_MAT.CUSTO_MEDIO", K::ScalarFunction, "KALDO_MAT__CUSTO_MEDIO"},
    {"KALDO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE", K::ScalarFunction,
     "KALDO_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE"},
    {"KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL", K::TableFunction,
     "KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_COMERCIAL_DISPONIVEL"},
    {"KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL", K::TableFunction,
     "KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL"},
    {"KALDO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO", K::ScalarFunction,
     "KALDO_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO"},
    {"KALDO_MAT.PPL_CONTA_CORRENTE_ESTOQUE.FNC_CONTA_CORRENTE_ESTOQUE", K::TableFunction,
     "KALDO_MAT__PPL_CONTA_CORRENTE_ESTOQUE__FNC_CONTA_CORRENTE_ESTOQUE"},
    {"KALDO_MAT.VALOR_ULTIMA_COMPRA", K::ScalarFunction, "KALDO_MAT__VALOR_ULTIMA_COMPRA"},
};

}  // namespace

std::span<const ServerObject> serverObjects() { return kObjects; }

const ServerObject* findServerObject(const std::string& oracleName) {
    // A linear scan that ignores case, so KALDO.PKG_KALDO.Get_Empresa matches its upper-case row;
    // unlike a binary search, it does not depend on the table's order.
    const auto it = std::find_if(std::begin(kObjects), std::end(kObjects), [&](const ServerObject& o) {
        return strcasecmp(o.oracleName, oracleName.c_str()) == 0;
    });
    return it == std::end(kObjects) ? nullptr : &*it;
}

std::string postgresName(const ServerObject& object) {
    constexpr size_t kNameBytes = 63;   // NAMEDATALEN - 1
    // The limit applies to the name alone, so the schema prefix is added outside the cut. The
    // 65-byte name ending in FNC_CONTA_CORRENTE_ESTOQUE loses its last two letters and ends in
    // "_estoq". Objects must therefore differ within their first 63 bytes.
    return "kaldo_sys." + text::lower(object.sqliteName).substr(0, kNameBytes);
}

}  // namespace dialect
