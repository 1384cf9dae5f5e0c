// Procedures and scalar functions of the server. Procedures are functions
// whose result is NULL: the dialect translator runs "BEGIN X; END;" as
// "SELECT X()".
#include "platform/hostdb/objects/Registration.h"

#include "platform/dialect/Decimal.h"
#include "platform/hostdb/engine/OraError.h"

#include <cmath>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>

namespace hostdb::objects {

namespace {

using Handler = void (*)(ObjectContext&, sqlite3_context*, sqlite3_value**);

struct ScalarDef {
    const char* sqliteName;
    int argumentCount;
    Handler handler;
};

// The first column of the first row of `sql` run with `binds` (?1, ?2...);
// `fallback` (NULL when absent) when there is no row or the column is NULL.
void resultOfQuery(ObjectContext& context, sqlite3_context* c, const char* sql, std::initializer_list<double> binds,
                   std::optional<double> fallback) {
    Query q(context, sql);
    int index = 1;
    for (double value : binds)
        q.bind(index++, value);
    if (q.step() && sqlite3_column_type(q.handle(), 0) != SQLITE_NULL)
        sqlite3_result_double(c, sqlite3_column_double(q.handle(), 0));
    else if (fallback)
        sqlite3_result_double(c, *fallback);
    else
        sqlite3_result_null(c);
}

// KALDO.SET_NLS_PARAMETERS: the stand-in's formats are fixed (dates travel
// as DATE values, numbers as floating values); the session only notes that
// its parameters were set, as the server's session list shows it.
void setNlsParameters(ObjectContext& context, sqlite3_context* c, sqlite3_value**) {
    context.state().nlsSet = true;
    sqlite3_result_null(c);
}

// KALDO.PKG_KALDO.SET_EMPRESA(empresa): the session's current company.
void setEmpresa(ObjectContext& context, sqlite3_context* c, sqlite3_value** args) {
    context.state().empresa = numberArgument(args[0]).value_or(0);
    sqlite3_result_null(c);
}

// KALDO.PKG_KALDO.GET_EMPRESA: that company, a whole number.
void getEmpresa(ObjectContext& context, sqlite3_context* c, sqlite3_value**) {
    // Any NUMBER may have been set; only those an integer holds become one.
    const double company = std::round(context.state().empresa);
    if (std::fabs(company) < 9e15)
        sqlite3_result_int64(c, static_cast<sqlite3_int64>(company));
    else
        sqlite3_result_double(c, company);
}

// KALDO_MAT.CUSTO_MEDIO(material, data, empresa): the weighted average cost of
// the material for the company as it stood on that day; NULL when the
// material has no cost up to it.
constexpr const char* kCustoMedio =
    "SELECT CUSTO_MEDIO FROM KALDO_MAT.CUSTO_MATERIAL"
    " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_EMPRESA = ?2 AND DATA_CUSTO < ?3"
    " ORDER BY DATA_CUSTO DESC LIMIT 1";

void custoMedio(ObjectContext& context, sqlite3_context* c, sqlite3_value** args) {
    const auto material = numberArgument(args[0]);
    const auto date = numberArgument(args[1]);
    const auto company = numberArgument(args[2]);
    if (!material || !date || !company)
        return sqlite3_result_null(c);
    resultOfQuery(context, c, kCustoMedio, {*material, *company, endOfDay(*date)}, std::nullopt);
}

// KALDO_MAT.VALOR_ULTIMA_COMPRA(material, data_hora): the unit value of the
// material's latest entry up to that moment, in any company; 0 without one.
constexpr const char* kValorUltimaCompra =
    "SELECT VALOR_UNITARIO FROM KALDO_MAT.ENTRADA_MATERIAL"
    " WHERE CODIGO_MATERIAL = ?1 AND DATA_ENTRADA <= ?2"
    " ORDER BY DATA_ENTRADA DESC, SEQUENCIAL_ENTRADA DESC LIMIT 1";

void valorUltimaCompra(ObjectContext& context, sqlite3_context* c, sqlite3_value** args) {
    const auto material = numberArgument(args[0]);
    const auto moment = numberArgument(args[1]);
    if (!material || !moment)
        return sqlite3_result_null(c);
    resultOfQuery(context, c, kValorUltimaCompra, {*material, *moment}, 0.0);
}

// KALDO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO(material, almoxarifado,
// empresa, data, somente_aprovadas, numero_solicitacao_excluida): the quantity
// still to be served on the open purchase requisitions of the material for
// the warehouse and company issued up to that day. A non-zero fifth argument
// counts approved requisitions only; a non-zero sixth leaves that
// requisition number out.
constexpr const char* kQuantidadeSolicitacao =
    "SELECT COALESCE(SUM(MAX(COALESCE(QUANTIDADE, 0) - COALESCE(QUANTIDADE_ATENDIDA, 0), 0)), 0)"
    "  FROM KALDO_MAT.SOLICITACAO_COMPRA"
    " WHERE CODIGO_MATERIAL = ?1 AND CODIGO_ALMOXARIFADO = ?2 AND CODIGO_EMPRESA = ?3"
    "   AND DATA_SOLICITACAO < ?4 AND SITUACAO = 'A'"
    "   AND (?5 = 0 OR APROVADA = 1) AND (?6 = 0 OR NUMERO_SOLICITACAO <> ?6)";

void quantidadeSolicitacao(ObjectContext& context, sqlite3_context* c, sqlite3_value** args) {
    const auto material = numberArgument(args[0]);
    const auto warehouse = numberArgument(args[1]);
    const auto company = numberArgument(args[2]);
    const auto date = numberArgument(args[3]);
    if (!material || !warehouse || !company || !date)
        return sqlite3_result_null(c);
    resultOfQuery(context, c, kQuantidadeSolicitacao,
                  {*material, *warehouse, *company, endOfDay(*date), numberArgument(args[4]).value_or(0),
                   numberArgument(args[5]).value_or(0)},
                  0.0);
}

// KALDO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(material, empresa): the quantity
// not yet received on the open purchase orders of the company.
constexpr const char* kQuantidadePendente =
    "SELECT COALESCE(SUM(MAX(COALESCE(i.QUANTIDADE, 0) - COALESCE(i.QUANTIDADE_RECEBIDA, 0), 0)), 0)"
    "  FROM KALDO_MAT.ITEM_COMPRA i"
    "  JOIN KALDO_MAT.ORDEM_COMPRA o"
    "    ON o.ANO_ORDEM_COMPRA = i.ANO_ORDEM_COMPRA AND o.NUMERO_ORDEM_COMPRA = i.NUMERO_ORDEM_COMPRA"
    " WHERE i.CODIGO_MATERIAL = ?1 AND o.CODIGO_EMPRESA = ?2 AND o.SITUACAO = 'A'"
    "   AND COALESCE(i.CANCELADO, 0) = 0";

void quantidadePendente(ObjectContext& context, sqlite3_context* c, sqlite3_value** args) {
    const auto material = numberArgument(args[0]);
    const auto company = numberArgument(args[1]);
    if (!material || !company)
        return sqlite3_result_null(c);
    resultOfQuery(context, c, kQuantidadePendente, {*material, *company}, 0.0);
}

constexpr ScalarDef kScalars[] = {
    {"KALDO__SET_NLS_PARAMETERS", 0, setNlsParameters},
    {"KALDO__PKG_KALDO__SET_EMPRESA", 1, setEmpresa},
    {"KALDO__PKG_KALDO__GET_EMPRESA", 0, getEmpresa},
    {"KALDO_MAT__CUSTO_MEDIO", 3, custoMedio},
    {"KALDO_MAT__VALOR_ULTIMA_COMPRA", 2, valorUltimaCompra},
    {"KALDO_MAT__PKG_SOLICITACAO_COMPRA__QUANTIDADE_SOLICITACAO", 6, quantidadeSolicitacao},
    {"KALDO_MAT__PKG_ORDEM_COMPRA__QUANTIDADE_PENDENTE", 2, quantidadePendente},
};

struct Registered {
    std::shared_ptr<ObjectContext> context;
    const ScalarDef* def;
};

void call(sqlite3_context* c, int, sqlite3_value** args) {
    auto* registered = static_cast<Registered*>(sqlite3_user_data(c));
    ObjectContext& context = *registered->context;
    if (!context.state().roleEnabled)
        return sqlite3_result_error(c, ora::kInsufficientPrivileges, -1);
    try {
        registered->def->handler(context, c, args);
    } catch (const std::exception& e) {
        sqlite3_result_error(c, e.what(), -1);
    }
}

void destroy(void* p) { delete static_cast<Registered*>(p); }

}  // namespace

std::optional<double> numberArgument(sqlite3_value* value) {
    switch (sqlite3_value_numeric_type(value)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return dialect::checkedNumber(sqlite3_value_double(value));
    default:
        throw std::runtime_error("ORA-06502: PL/SQL: numeric or value error: character to number conversion error");
    }
}

void registerScalarObjects(sqlite3* db, const std::shared_ptr<ObjectContext>& context) {
    for (const ScalarDef& def : kScalars) {
        auto* registered = new Registered{context, &def};
        // sqlite3_create_function_v2 calls destroy itself when it fails.
        if (sqlite3_create_function_v2(db, def.sqliteName, def.argumentCount, SQLITE_UTF8, registered, call,
                                       nullptr, nullptr, destroy) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot register ") + def.sqliteName + ": " + sqlite3_errmsg(db));
    }
}

}  // namespace hostdb::objects
