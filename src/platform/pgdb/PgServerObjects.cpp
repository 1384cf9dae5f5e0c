#include "platform/pgdb/PgServerObjects.h"

#include "platform/dialect/ServerObjects.h"
#include "platform/pgdb/PgSession.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string_view>

namespace pgdb {

namespace {

constexpr const char* kSchema = "kaldo_sys";

// One function of kaldo_sys. The bodies are single SQL statements wherever
// they can be, declared STABLE when they only read (they then read with the
// calling statement's snapshot), and neither STRICT nor SECURITY DEFINER, so
// that the planner inlines a table function into the calling statement as a
// lateral subquery whose conditions reach the indexes. (A scalar function
// that reads a table is never inlined; its plan is kept for the statement.)
// Parameters are named p_...: in an SQL function a column of the same name
// would hide them.
struct FunctionDef {
    const char* oracleName;   // the stand-in's object, or nullptr for a helper
    const char* name;         // helpers only: the name in kaldo_sys
    const char* parameters;   // "p_a numeric, p_b timestamp"
    const char* returns;      // "numeric", "void", "TABLE(...)"
    const char* attributes;   // "LANGUAGE sql STABLE"
    const char* body;
};

// A scalar server function returns its value as one row of one column, and
// the dialect calls it as a subquery, (SELECT * FROM f(...)): the planner
// then folds the body into the calling statement, where a function that
// returns a value would start an executor of its own at every call.
constexpr const char* kScalarRow = "TABLE(valor numeric)";

// The movements of the ledger's warehouse, period and companies (after a
// first condition on the grouping).
#define PG_LEDGER_WHERE                                                                                \
    " AND m.codigo_almoxarifado = kaldo_sys.ora_number(p_almoxarifado)"                                \
    " AND m.data_movimento >= date_trunc('day', p_data_inicial)"                                       \
    " AND m.data_movimento < date_trunc('day', p_data_final) + interval '1 day'"                       \
    " AND (coalesce(kaldo_sys.ora_number(p_empresa), 0) = 0 OR m.codigo_empresa = p_empresa)"          \
    " AND m.codigo_empresa IN (SELECT u.codigo_empresa FROM kaldo.empresas_permitidas_usuario u"      \
    " WHERE u.usuario = upper(p_usuario))"

// Arguments are numbers as the host's NUMBER holds them: what lies beyond
// its range is its overflow error. Dates compared "up to that day" count the
// whole day whatever its time: the stored date comes before the next day.
constexpr FunctionDef kFunctions[] = {
    // Raises `message` as the server's error, for the value `culprit`. The
    // planner evaluates a STABLE function of constants ahead of time when it
    // estimates a condition, whatever branch it sits in: taking the value
    // that fails keeps it from being called for a value that does not.
    {nullptr, "ora_raise", "p_message text, p_culprit numeric", "numeric", "LANGUAGE plpgsql STABLE PARALLEL SAFE",
     "BEGIN RAISE EXCEPTION USING MESSAGE = p_message; END"},
    // A NUMBER argument: NULL stays NULL.
    {nullptr, "ora_number", "p_value numeric", "numeric", "LANGUAGE sql STABLE PARALLEL SAFE",
     "SELECT CASE WHEN p_value IS NULL OR abs(p_value) < 1e126 THEN p_value"
     " ELSE kaldo_sys.ora_raise('ORA-01426: numeric overflow', p_value) END"},

    // KALDO.PKG_KALDO.GET_EMPRESA: the session's current company, a whole number.
    {"KALDO.PKG_KALDO.GET_EMPRESA", nullptr, "", kScalarRow, "LANGUAGE sql STABLE PARALLEL SAFE ROWS 1",
     "SELECT round(coalesce(nullif(current_setting('kaldo.empresa', true), ''), '0')::numeric)"},
    // KALDO.PKG_KALDO.SET_EMPRESA(empresa): sets it for the rest of the
    // session (NULL sets 0).
    {"KALDO.PKG_KALDO.SET_EMPRESA", nullptr, "p_empresa numeric", "void", "LANGUAGE sql VOLATILE",
     "SELECT set_config('kaldo.empresa', coalesce(kaldo_sys.ora_number(p_empresa), 0)::text, false)"},
    // KALDO.SET_NLS_PARAMETERS: dates read and written in ISO form with the
    // day before the month in ambiguous input, and the session marked.
    {"KALDO.SET_NLS_PARAMETERS", nullptr, "", "void", "LANGUAGE sql VOLATILE",
     "SELECT set_config('datestyle', 'ISO, DMY', false); SELECT set_config('kaldo.nls_set', 'on', false)"},

    // KALDO_MAT.CUSTO_MEDIO(material, data, empresa): the weighted average
    // cost of the latest date up to that day; NULL without one.
    {"KALDO_MAT.CUSTO_MEDIO", nullptr, "p_material numeric, p_data timestamp, p_empresa numeric", kScalarRow,
     "LANGUAGE sql STABLE PARALLEL SAFE ROWS 1",
     "SELECT (SELECT c.custo_medio FROM kaldo_mat.custo_material c"
     " WHERE c.codigo_material = kaldo_sys.ora_number(p_material)"
     " AND c.codigo_empresa = kaldo_sys.ora_number(p_empresa)"
     " AND c.data_custo < date_trunc('day', p_data) + interval '1 day'"
     " ORDER BY c.data_custo DESC LIMIT 1)"},
    // KALDO_MAT.VALOR_ULTIMA_COMPRA(material, data_hora): the unit value of the
    // latest entry up to that moment, in any company; 0 without one.
    {"KALDO_MAT.VALOR_ULTIMA_COMPRA", nullptr, "p_material numeric, p_momento timestamp", kScalarRow,
     "LANGUAGE sql STABLE PARALLEL SAFE ROWS 1",
     "SELECT CASE WHEN kaldo_sys.ora_number(p_material) IS NULL OR p_momento IS NULL THEN NULL"
     " ELSE coalesce((SELECT e.valor_unitario FROM kaldo_mat.entrada_material e"
     " WHERE e.codigo_material = p_material AND e.data_entrada <= p_momento"
     " ORDER BY e.data_entrada DESC, e.sequencial_entrada DESC LIMIT 1), 0) END"},
    // KALDO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO(material,
    // almoxarifado, empresa, data, somente_aprovadas, numero_excluido): what is
    // still to be served on the open requisitions issued up to that day; a
    // non-zero fifth argument counts approved ones only, a non-zero sixth
    // leaves that requisition number out.
    {"KALDO_MAT.PKG_SOLICITACAO_COMPRA.QUANTIDADE_SOLICITACAO", nullptr,
     "p_material numeric, p_almoxarifado numeric, p_empresa numeric, p_data timestamp,"
     " p_somente_aprovadas numeric, p_numero_excluido numeric",
     kScalarRow, "LANGUAGE sql STABLE PARALLEL SAFE ROWS 1",
     "SELECT CASE WHEN kaldo_sys.ora_number(p_material) IS NULL OR kaldo_sys.ora_number(p_almoxarifado) IS NULL"
     " OR kaldo_sys.ora_number(p_empresa) IS NULL OR p_data IS NULL THEN NULL"
     " ELSE (SELECT coalesce(sum(greatest(coalesce(s.quantidade, 0) - coalesce(s.quantidade_atendida, 0), 0)), 0)"
     " FROM kaldo_mat.solicitacao_compra s"
     " WHERE s.codigo_material = p_material AND s.codigo_almoxarifado = p_almoxarifado"
     " AND s.codigo_empresa = p_empresa"
     " AND s.data_solicitacao < date_trunc('day', p_data) + interval '1 day' AND s.situacao = 'A'"
     " AND (coalesce(kaldo_sys.ora_number(p_somente_aprovadas), 0) = 0 OR s.aprovada = 1)"
     " AND (coalesce(kaldo_sys.ora_number(p_numero_excluido), 0) = 0"
     " OR s.numero_solicitacao <> p_numero_excluido)) END"},
    // KALDO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE(material, empresa): what
    // is not yet received on the company's open purchase orders.
    {"KALDO_MAT.PKG_ORDEM_COMPRA.QUANTIDADE_PENDENTE", nullptr, "p_material numeric, p_empresa numeric", kScalarRow,
     "LANGUAGE sql STABLE PARALLEL SAFE ROWS 1",
     "SELECT CASE WHEN kaldo_sys.ora_number(p_material) IS NULL OR kaldo_sys.ora_number(p_empresa) IS NULL"
     " THEN NULL"
     " ELSE (SELECT coalesce(sum(greatest(coalesce(i.quantidade, 0) - coalesce(i.quantidade_recebida, 0), 0)), 0)"
     " FROM kaldo_mat.item_compra i JOIN kaldo_mat.ordem_compra o"
     " ON o.ano_ordem_compra = i.ano_ordem_compra AND o.numero_ordem_compra = i.numero_ordem_compra"
     " WHERE i.codigo_material = p_material AND o.codigo_empresa = p_empresa AND o.situacao = 'A'"
     " AND coalesce(i.cancelado, 0) = 0) END"},

    // KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL(empresa, almoxarifado,
    // material, data): the balance as it stood on that day, at most one row.
    {"KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL", nullptr,
     "p_empresa numeric, p_almoxarifado numeric, p_material numeric, p_data timestamp",
     "TABLE(codigo_empresa numeric, codigo_almoxarifado numeric, codigo_material numeric,"
     " data_saldo timestamp(0), peso numeric, quantidade numeric)",
     "LANGUAGE sql STABLE PARALLEL SAFE ROWS 1",
     "SELECT s.codigo_empresa, s.codigo_almoxarifado, s.codigo_material, s.data_saldo, s.peso, s.quantidade"
     " FROM kaldo_mat.saldo_estoque s"
     " WHERE s.codigo_empresa = kaldo_sys.ora_number(p_empresa)"
     " AND s.codigo_almoxarifado = kaldo_sys.ora_number(p_almoxarifado)"
     " AND s.codigo_material = kaldo_sys.ora_number(p_material)"
     " AND s.data_saldo < date_trunc('day', p_data) + interval '1 day'"
     " ORDER BY s.data_saldo DESC LIMIT 1"},
    // KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL(almoxarifado,
    // material, data_inicial, data_final): one row per product of the material
    // that a company may sell from the warehouse. Only the current
    // availability is kept, so the dates do not narrow it.
    {"KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL", nullptr,
     "p_almoxarifado numeric, p_material numeric, p_data_inicial timestamp, p_data_final timestamp",
     "TABLE(codigo_almoxarifado numeric, codigo_material numeric, sequencial_produto numeric,"
     " codigo_empresa numeric, peso_disponivel numeric, quantidade_disponivel numeric,"
     " peso_transito numeric, quantidade_transito numeric)",
     "LANGUAGE sql STABLE PARALLEL SAFE ROWS 2",
     "SELECT s.codigo_almoxarifado, s.codigo_material, s.sequencial_produto, s.codigo_empresa,"
     " s.peso_disponivel, s.quantidade_disponivel, s.peso_transito, s.quantidade_transito"
     " FROM kaldo_mat.saldo_comercial s"
     " WHERE s.codigo_almoxarifado = kaldo_sys.ora_number(p_almoxarifado)"
     " AND s.codigo_material = kaldo_sys.ora_number(p_material)"
     " ORDER BY s.sequencial_produto, s.codigo_empresa"},
    // KALDO_MAT.PPL_CONTA_CORRENTE_ESTOQUE.FNC_CONTA_CORRENTE_ESTOQUE(data_inicial,
    // data_final, agrupa_material, usuario, empresa, almoxarifado): the stock
    // ledger of the warehouse over the days of the period in the companies
    // the user may see (only `empresa` unless it is 0 or NULL); with
    // agrupa_material 1 one row of totals per material, otherwise one row per
    // movement.
    {"KALDO_MAT.PPL_CONTA_CORRENTE_ESTOQUE.FNC_CONTA_CORRENTE_ESTOQUE", nullptr,
     "p_data_inicial timestamp, p_data_final timestamp, p_agrupa_material numeric, p_usuario text,"
     " p_empresa numeric, p_almoxarifado numeric",
     "TABLE(codigo_almoxarifado numeric, codigo_material numeric, sequencial_movimento numeric,"
     " data_movimento timestamp(0), tipo_movimento varchar, quantidade_entrada numeric, peso_entrada numeric,"
     " valor_entrada numeric, quantidade_saida numeric, peso_saida numeric, valor_saida numeric)",
     "LANGUAGE sql STABLE PARALLEL SAFE",
     "SELECT l.* FROM ("
     "SELECT p_almoxarifado AS codigo_almoxarifado, m.codigo_material, NULL::numeric AS sequencial_movimento,"
     " NULL::timestamp(0) AS data_movimento, NULL::varchar AS tipo_movimento,"
     " sum(CASE m.tipo_movimento WHEN 'E' THEN m.quantidade ELSE 0 END) AS quantidade_entrada,"
     " sum(CASE m.tipo_movimento WHEN 'E' THEN m.peso ELSE 0 END) AS peso_entrada,"
     " sum(CASE m.tipo_movimento WHEN 'E' THEN m.valor ELSE 0 END) AS valor_entrada,"
     " sum(CASE m.tipo_movimento WHEN 'S' THEN m.quantidade ELSE 0 END) AS quantidade_saida,"
     " sum(CASE m.tipo_movimento WHEN 'S' THEN m.peso ELSE 0 END) AS peso_saida,"
     " sum(CASE m.tipo_movimento WHEN 'S' THEN m.valor ELSE 0 END) AS valor_saida"
     " FROM kaldo_mat.movimento_estoque m"
     " WHERE coalesce(kaldo_sys.ora_number(p_agrupa_material), 0) = 1"
     PG_LEDGER_WHERE
     " GROUP BY m.codigo_material"
     " UNION ALL "
     "SELECT m.codigo_almoxarifado, m.codigo_material, m.sequencial_movimento, m.data_movimento,"
     " m.tipo_movimento,"
     " CASE m.tipo_movimento WHEN 'E' THEN m.quantidade ELSE 0 END,"
     " CASE m.tipo_movimento WHEN 'E' THEN m.peso ELSE 0 END,"
     " CASE m.tipo_movimento WHEN 'E' THEN m.valor ELSE 0 END,"
     " CASE m.tipo_movimento WHEN 'S' THEN m.quantidade ELSE 0 END,"
     " CASE m.tipo_movimento WHEN 'S' THEN m.peso ELSE 0 END,"
     " CASE m.tipo_movimento WHEN 'S' THEN m.valor ELSE 0 END"
     " FROM kaldo_mat.movimento_estoque m"
     " WHERE coalesce(kaldo_sys.ora_number(p_agrupa_material), 0) <> 1"
     PG_LEDGER_WHERE
     ") l ORDER BY l.codigo_material, l.data_movimento, l.sequencial_movimento"},
};

#undef PG_LEDGER_WHERE

// The name in kaldo_sys, without the schema.
std::string functionName(const FunctionDef& def) {
    if (!def.oracleName)
        return def.name;
    const dialect::ServerObject* object = dialect::findServerObject(def.oracleName);
    if (!object)
        throw std::logic_error(std::string("no server object ") + def.oracleName);
    return serverObjectFunction(*object).substr(std::string_view(kSchema).size() + 1);
}

// "p_a numeric, p_b timestamp" -> "numeric, timestamp": the signature that
// names the function in GRANT and REVOKE.
std::string argumentTypes(std::string_view parameters) {
    std::string out;
    while (!parameters.empty()) {
        const size_t comma = parameters.find(',');
        std::string_view one = parameters.substr(0, comma);
        while (!one.empty() && one.front() == ' ')
            one.remove_prefix(1);
        if (!out.empty())
            out += ", ";
        out += one.substr(one.find(' ') + 1);
        parameters = comma == std::string_view::npos ? std::string_view() : parameters.substr(comma + 1);
    }
    return out;
}

}  // namespace

std::string serverObjectFunction(const dialect::ServerObject& object) { return dialect::postgresName(object); }

std::vector<std::string> serverObjectStatements() {
    for (const dialect::ServerObject& object : dialect::serverObjects()) {
        bool defined = false;
        for (const FunctionDef& def : kFunctions)
            defined = defined || (def.oracleName && std::string_view(def.oracleName) == object.oracleName);
        if (!defined)
            throw std::logic_error(std::string("no PostgreSQL function for ") + object.oracleName);
    }
    std::vector<std::string> out{std::string("CREATE SCHEMA IF NOT EXISTS ") + kSchema,
                                 std::string("GRANT USAGE ON SCHEMA ") + kSchema + " TO kaldo_user"};
    for (const FunctionDef& def : kFunctions) {
        const std::string name = std::string(kSchema) + "." + functionName(def);
        const std::string signature = name + "(" + argumentTypes(def.parameters) + ")";
        // A function installed earlier may return another type, which
        // CREATE OR REPLACE cannot change.
        out.push_back("DROP FUNCTION IF EXISTS " + signature);
        out.push_back("CREATE FUNCTION " + name + "(" + def.parameters + ") RETURNS " + def.returns + " " +
                      def.attributes + " AS $body$ " + def.body + " $body$");
        // Functions are open to every role by default; these only to the
        // role that guards the tables, as on the host.
        out.push_back("REVOKE ALL ON FUNCTION " + signature + " FROM PUBLIC");
        out.push_back("GRANT EXECUTE ON FUNCTION " + signature + " TO kaldo_user");
    }
    return out;
}

void installServerObjects(PgSession& admin) {
    for (const std::string& statement : serverObjectStatements())
        admin.run(statement);
}

}  // namespace pgdb
