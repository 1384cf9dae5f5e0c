// Table functions of the server, as eponymous virtual tables: the arguments
// are hidden columns, so "F(a, b)" in a FROM list is a table-valued call and
// the arguments may come from tables to the left (correlated calls). A call
// runs one query over the backing tables and keeps its rows in the cursor.
#include "platform/hostdb/objects/Registration.h"

#include "platform/hostdb/engine/OraError.h"
#include "platform/text/Numbers.h"

#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace hostdb::objects {

namespace {

// The query of one call, chosen and bound from the arguments; `filter` is the
// value of the optional equality filter on a result column, or nullptr.
// Returns false when the arguments select nothing (a NULL key).
using Binder = bool (*)(ObjectContext&, sqlite3_value** args, sqlite3_value* filter, const char*& sql,
                        std::vector<std::pair<int, double>>& numbers, std::vector<std::pair<int, std::string>>& texts);

struct TableFunctionDef {
    const char* sqliteName;
    const char* oracleName;    // for the argument-count message
    const char* declaration;   // result columns, then one HIDDEN column per argument
    int resultColumns;
    int argumentCount;
    int filterColumn;          // result column usable as an extra equality filter, or -1
    Binder binder;
};

// KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL(empresa, almoxarifado,
// material, data): the material's balance in the warehouse for the company
// as it stood on that day: at most one row.
constexpr const char* kSaldoAtual =
    "SELECT CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, DATA_SALDO, PESO, QUANTIDADE"
    "  FROM KALDO_MAT.SALDO_ESTOQUE"
    " WHERE CODIGO_EMPRESA = ?1 AND CODIGO_ALMOXARIFADO = ?2 AND CODIGO_MATERIAL = ?3 AND DATA_SALDO < ?4"
    " ORDER BY DATA_SALDO DESC LIMIT 1";

bool bindSaldoAtual(ObjectContext&, sqlite3_value** args, sqlite3_value*, const char*& sql,
                    std::vector<std::pair<int, double>>& numbers, std::vector<std::pair<int, std::string>>&) {
    sql = kSaldoAtual;
    for (int i = 0; i < 4; ++i) {
        const auto v = numberArgument(args[i]);
        if (!v)
            return false;
        numbers.emplace_back(i + 1, i == 3 ? endOfDay(*v) : *v);
    }
    return true;
}

// KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL(almoxarifado,
// material, data_inicial, data_final): one row per product of the material
// and company that may be sold from the warehouse, with what it has there
// and what is in transit to it. The stand-in keeps the current availability
// only, so the dates do not narrow it.
constexpr const char* kSaldoComercial =
    "SELECT CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, SEQUENCIAL_PRODUTO, CODIGO_EMPRESA,"
    "       PESO_DISPONIVEL, QUANTIDADE_DISPONIVEL, PESO_TRANSITO, QUANTIDADE_TRANSITO"
    "  FROM KALDO_MAT.SALDO_COMERCIAL"
    " WHERE CODIGO_ALMOXARIFADO = ?1 AND CODIGO_MATERIAL = ?2"
    " ORDER BY SEQUENCIAL_PRODUTO, CODIGO_EMPRESA";

bool bindSaldoComercial(ObjectContext&, sqlite3_value** args, sqlite3_value*, const char*& sql,
                        std::vector<std::pair<int, double>>& numbers, std::vector<std::pair<int, std::string>>&) {
    sql = kSaldoComercial;
    const auto warehouse = numberArgument(args[0]);
    const auto material = numberArgument(args[1]);
    numberArgument(args[2]);
    numberArgument(args[3]);
    if (!warehouse || !material)
        return false;
    numbers.emplace_back(1, *warehouse);
    numbers.emplace_back(2, *material);
    return true;
}

// KALDO_MAT.PPL_CONTA_CORRENTE_ESTOQUE.FNC_CONTA_CORRENTE_ESTOQUE(data_inicial,
// data_final, agrupa_material, usuario, empresa, almoxarifado): the stock
// ledger of the warehouse over the days of the period, in the companies the
// user may see (one company when `empresa` is not 0). With `agrupa_material`
// 1 one row per material with its totals, otherwise one row per movement.
#define PREC_LEDGER_WHERE                                                                   \
    "  FROM KALDO_MAT.MOVIMENTO_ESTOQUE m"                                                  \
    " WHERE m.CODIGO_ALMOXARIFADO = ?1 AND m.DATA_MOVIMENTO >= ?2 AND m.DATA_MOVIMENTO < ?3" \
    "   AND (?4 = 0 OR m.CODIGO_EMPRESA = ?4)"                                              \
    "   AND m.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM KALDO.EMPRESAS_PERMITIDAS_USUARIO WHERE USUARIO = ?5)"
#define PREC_LEDGER_GROUPED                                                                         \
    "SELECT ?1, m.CODIGO_MATERIAL, NULL, NULL, NULL,"                                               \
    "       SUM(CASE m.TIPO_MOVIMENTO WHEN 'E' THEN m.QUANTIDADE ELSE 0 END),"                      \
    "       SUM(CASE m.TIPO_MOVIMENTO WHEN 'E' THEN m.PESO ELSE 0 END),"                            \
    "       SUM(CASE m.TIPO_MOVIMENTO WHEN 'E' THEN m.VALOR ELSE 0 END),"                           \
    "       SUM(CASE m.TIPO_MOVIMENTO WHEN 'S' THEN m.QUANTIDADE ELSE 0 END),"                      \
    "       SUM(CASE m.TIPO_MOVIMENTO WHEN 'S' THEN m.PESO ELSE 0 END),"                            \
    "       SUM(CASE m.TIPO_MOVIMENTO WHEN 'S' THEN m.VALOR ELSE 0 END)" PREC_LEDGER_WHERE
#define PREC_LEDGER_MOVEMENTS                                                                       \
    "SELECT m.CODIGO_ALMOXARIFADO, m.CODIGO_MATERIAL, m.SEQUENCIAL_MOVIMENTO, m.DATA_MOVIMENTO,"    \
    "       m.TIPO_MOVIMENTO,"                                                                      \
    "       CASE m.TIPO_MOVIMENTO WHEN 'E' THEN m.QUANTIDADE ELSE 0 END,"                           \
    "       CASE m.TIPO_MOVIMENTO WHEN 'E' THEN m.PESO ELSE 0 END,"                                 \
    "       CASE m.TIPO_MOVIMENTO WHEN 'E' THEN m.VALOR ELSE 0 END,"                                \
    "       CASE m.TIPO_MOVIMENTO WHEN 'S' THEN m.QUANTIDADE ELSE 0 END,"                           \
    "       CASE m.TIPO_MOVIMENTO WHEN 'S' THEN m.PESO ELSE 0 END,"                                 \
    "       CASE m.TIPO_MOVIMENTO WHEN 'S' THEN m.VALOR ELSE 0 END" PREC_LEDGER_WHERE

constexpr const char* kLedgerGrouped =
    PREC_LEDGER_GROUPED " GROUP BY m.CODIGO_MATERIAL ORDER BY m.CODIGO_MATERIAL";
constexpr const char* kLedgerGroupedOneMaterial =
    PREC_LEDGER_GROUPED " AND m.CODIGO_MATERIAL = ?6 GROUP BY m.CODIGO_MATERIAL";
constexpr const char* kLedgerMovements =
    PREC_LEDGER_MOVEMENTS " ORDER BY m.CODIGO_MATERIAL, m.DATA_MOVIMENTO, m.SEQUENCIAL_MOVIMENTO";
constexpr const char* kLedgerMovementsOneMaterial =
    PREC_LEDGER_MOVEMENTS " AND m.CODIGO_MATERIAL = ?6 ORDER BY m.DATA_MOVIMENTO, m.SEQUENCIAL_MOVIMENTO";

#undef PREC_LEDGER_WHERE
#undef PREC_LEDGER_GROUPED
#undef PREC_LEDGER_MOVEMENTS

bool bindLedger(ObjectContext&, sqlite3_value** args, sqlite3_value* filter, const char*& sql,
                std::vector<std::pair<int, double>>& numbers, std::vector<std::pair<int, std::string>>& texts) {
    const auto from = numberArgument(args[0]);
    const auto to = numberArgument(args[1]);
    const bool grouped = numberArgument(args[2]).value_or(0) == 1;
    const auto* user = reinterpret_cast<const char*>(sqlite3_value_text(args[3]));
    const auto company = numberArgument(args[4]);
    const auto warehouse = numberArgument(args[5]);
    if (!from || !to || !user || !warehouse)
        return false;
    const std::string upperUser = text::upper(user);
    numbers.emplace_back(1, *warehouse);
    numbers.emplace_back(2, std::floor(*from));
    numbers.emplace_back(3, endOfDay(*to));
    numbers.emplace_back(4, company.value_or(0));
    texts.emplace_back(5, upperUser);
    if (filter) {
        const auto material = numberArgument(filter);
        if (!material)
            return false;
        numbers.emplace_back(6, *material);
        sql = grouped ? kLedgerGroupedOneMaterial : kLedgerMovementsOneMaterial;
    } else {
        sql = grouped ? kLedgerGrouped : kLedgerMovements;
    }
    return true;
}

constexpr TableFunctionDef kTableFunctions[] = {
    {"KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_ESTOQUE_ATUAL",
     "KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_ESTOQUE_ATUAL",
     "CREATE TABLE x(CODIGO_EMPRESA NUMBER(10), CODIGO_ALMOXARIFADO NUMBER(10), CODIGO_MATERIAL NUMBER(10),"
     " DATA_SALDO DATE, PESO NUMBER(15,3), QUANTIDADE NUMBER(15,3),"
     " P_CODIGO_EMPRESA HIDDEN, P_CODIGO_ALMOXARIFADO HIDDEN, P_CODIGO_MATERIAL HIDDEN, P_DATA HIDDEN)",
     6, 4, -1, bindSaldoAtual},
    {"KALDO_MAT__PKG_SALDO_ESTOQUE__PPL_SALDO_COMERCIAL_DISPONIVEL",
     "KALDO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_COMERCIAL_DISPONIVEL",
     "CREATE TABLE x(CODIGO_ALMOXARIFADO NUMBER(10), CODIGO_MATERIAL NUMBER(10), SEQUENCIAL_PRODUTO NUMBER(10),"
     " CODIGO_EMPRESA NUMBER(10), PESO_DISPONIVEL NUMBER(15,3), QUANTIDADE_DISPONIVEL NUMBER(15,3),"
     " PESO_TRANSITO NUMBER(15,3), QUANTIDADE_TRANSITO NUMBER(15,3),"
     " P_CODIGO_ALMOXARIFADO HIDDEN, P_CODIGO_MATERIAL HIDDEN, P_DATA_INICIAL HIDDEN, P_DATA_FINAL HIDDEN)",
     8, 4, -1, bindSaldoComercial},
    {"KALDO_MAT__PPL_CONTA_CORRENTE_ESTOQUE__FNC_CONTA_CORRENTE_ESTOQUE",
     "KALDO_MAT.PPL_CONTA_CORRENTE_ESTOQUE.FNC_CONTA_CORRENTE_ESTOQUE",
     "CREATE TABLE x(CODIGO_ALMOXARIFADO NUMBER(10), CODIGO_MATERIAL NUMBER(10), SEQUENCIAL_MOVIMENTO NUMBER(10),"
     " DATA_MOVIMENTO DATE, TIPO_MOVIMENTO VARCHAR2(1),"
     " QUANTIDADE_ENTRADA NUMBER(15,3), PESO_ENTRADA NUMBER(15,3), VALOR_ENTRADA NUMBER(14,2),"
     " QUANTIDADE_SAIDA NUMBER(15,3), PESO_SAIDA NUMBER(15,3), VALOR_SAIDA NUMBER(14,2),"
     " P_DATA_INICIAL HIDDEN, P_DATA_FINAL HIDDEN, P_AGRUPA_MATERIAL HIDDEN, P_USUARIO HIDDEN,"
     " P_CODIGO_EMPRESA HIDDEN, P_CODIGO_ALMOXARIFADO HIDDEN)",
     11, 6, 1, bindLedger},
};

struct ModuleData {
    std::shared_ptr<ObjectContext> context;
    const TableFunctionDef* def;
};

struct FunctionTable : sqlite3_vtab {
    ModuleData* data;
};

// One value kept by a cursor. Cells are reused from call to call, so a
// correlated call (once per row of the outer table) allocates nothing once the
// cursor has seen its largest result.
struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double number = 0;
    std::string text;

    void assign(sqlite3_value* v) {
        type = sqlite3_value_type(v);
        switch (type) {
        case SQLITE_INTEGER: integer = sqlite3_value_int64(v); break;
        case SQLITE_FLOAT: number = sqlite3_value_double(v); break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
            text.assign(p ? p : "", static_cast<size_t>(sqlite3_value_bytes(v)));
            break;
        }
        default: break;
        }
    }

    void result(sqlite3_context* c) const {
        switch (type) {
        case SQLITE_INTEGER: return sqlite3_result_int64(c, integer);
        case SQLITE_FLOAT: return sqlite3_result_double(c, number);
        case SQLITE_TEXT: return sqlite3_result_text(c, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        case SQLITE_BLOB: return sqlite3_result_blob(c, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        default: return sqlite3_result_null(c);
        }
    }
};

struct FunctionCursor : sqlite3_vtab_cursor {
    int width = 0;              // result columns per row
    size_t rowCount = 0;
    std::vector<Cell> cells;    // rowCount rows of `width` cells, then unused ones
    std::vector<Cell> arguments;
    size_t position = 0;
    std::vector<std::pair<int, double>> numbers;
    std::vector<std::pair<int, std::string>> texts;

    void clear() {
        rowCount = 0;
        position = 0;
        numbers.clear();
        texts.clear();
    }
    Cell* appendRow() {
        const size_t needed = (rowCount + 1) * static_cast<size_t>(width);
        if (cells.size() < needed)
            cells.resize(needed);
        return &cells[rowCount++ * static_cast<size_t>(width)];
    }
};

void setError(sqlite3_vtab* table, const std::string& message) {
    sqlite3_free(table->zErrMsg);
    table->zErrMsg = sqlite3_mprintf("%s", message.c_str());
}

int xConnect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** error) {
    auto* data = static_cast<ModuleData*>(aux);
    const int rc = sqlite3_declare_vtab(db, data->def->declaration);
    if (rc != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    auto* table = new (std::nothrow) FunctionTable{};
    if (!table)
        return SQLITE_NOMEM;
    table->data = data;
    *out = table;
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* vtab) {
    auto* table = static_cast<FunctionTable*>(vtab);
    // The connection is closing (eponymous tables are disconnected only
    // then): its statements must be finalized before it can close.
    table->data->context->releaseStatements();
    delete table;
    return SQLITE_OK;
}

// Every argument must be bound by an equality the plan can use; a plan that
// cannot supply one is refused (SQLITE_CONSTRAINT) so that the planner puts
// the tables the arguments come from first.
int xBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info) {
    const TableFunctionDef& def = *static_cast<FunctionTable*>(vtab)->data->def;
    std::vector<int> argumentConstraint(def.argumentCount, -1);
    std::vector<bool> argumentMentioned(def.argumentCount, false);
    int filterConstraint = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn >= def.resultColumns && c.iColumn < def.resultColumns + def.argumentCount) {
            const int arg = c.iColumn - def.resultColumns;
            argumentMentioned[arg] = true;
            if (c.usable && c.op == SQLITE_INDEX_CONSTRAINT_EQ)
                argumentConstraint[arg] = i;
        } else if (c.iColumn == def.filterColumn && c.usable && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
            filterConstraint = i;
        }
    }
    for (int arg = 0; arg < def.argumentCount; ++arg) {
        if (!argumentMentioned[arg]) {
            setError(vtab, std::string("ORA-06553: PLS-306: wrong number or types of arguments in call to '") +
                               def.oracleName + "'");
            return SQLITE_ERROR;
        }
        if (argumentConstraint[arg] < 0)
            return SQLITE_CONSTRAINT;
    }
    for (int arg = 0; arg < def.argumentCount; ++arg) {
        auto& usage = info->aConstraintUsage[argumentConstraint[arg]];
        usage.argvIndex = arg + 1;
        usage.omit = 1;
    }
    if (filterConstraint >= 0) {
        info->aConstraintUsage[filterConstraint].argvIndex = def.argumentCount + 1;
        info->idxNum = 1;
        info->estimatedCost = 10;
        info->estimatedRows = 1;
    } else {
        info->idxNum = 0;
        info->estimatedCost = 100;
        info->estimatedRows = 10;
    }
    return SQLITE_OK;
}

int xOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    auto* cursor = new (std::nothrow) FunctionCursor{};
    if (!cursor)
        return SQLITE_NOMEM;
    *out = cursor;
    return SQLITE_OK;
}

int xClose(sqlite3_vtab_cursor* cursor) {
    delete static_cast<FunctionCursor*>(cursor);
    return SQLITE_OK;
}

int xFilter(sqlite3_vtab_cursor* base, int idxNum, const char*, int argc, sqlite3_value** argv) {
    auto* cursor = static_cast<FunctionCursor*>(base);
    auto* table = static_cast<FunctionTable*>(base->pVtab);
    const TableFunctionDef& def = *table->data->def;
    ObjectContext& context = *table->data->context;
    cursor->clear();
    if (!context.state().roleEnabled) {
        setError(table, ora::kInsufficientPrivileges);
        return SQLITE_ERROR;
    }
    if (argc < def.argumentCount) {
        setError(table, std::string("missing arguments of ") + def.oracleName);
        return SQLITE_ERROR;
    }
    try {
        cursor->width = def.resultColumns;
        cursor->arguments.resize(static_cast<size_t>(def.argumentCount));
        for (int i = 0; i < def.argumentCount; ++i)
            cursor->arguments[static_cast<size_t>(i)].assign(argv[i]);
        sqlite3_value* filter = (idxNum & 1) && argc > def.argumentCount ? argv[def.argumentCount] : nullptr;
        const char* sql = nullptr;
        if (!def.binder(context, argv, filter, sql, cursor->numbers, cursor->texts))
            return SQLITE_OK;
        Query q(context, sql);
        for (const auto& [index, value] : cursor->numbers)
            q.bind(index, value);
        for (const auto& [index, value] : cursor->texts)
            q.bind(index, value);
        while (q.step()) {
            Cell* row = cursor->appendRow();
            for (int col = 0; col < def.resultColumns; ++col)
                row[col].assign(sqlite3_column_value(q.handle(), col));
        }
    } catch (const std::bad_alloc&) {
        cursor->clear();
        return SQLITE_NOMEM;
    } catch (const std::exception& e) {
        cursor->clear();
        setError(table, e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int xNext(sqlite3_vtab_cursor* base) {
    ++static_cast<FunctionCursor*>(base)->position;
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* base) {
    auto* cursor = static_cast<FunctionCursor*>(base);
    return cursor->position >= cursor->rowCount;
}

int xColumn(sqlite3_vtab_cursor* base, sqlite3_context* c, int column) {
    auto* cursor = static_cast<FunctionCursor*>(base);
    if (column < cursor->width)
        cursor->cells[cursor->position * static_cast<size_t>(cursor->width) + static_cast<size_t>(column)].result(c);
    else if (column - cursor->width < static_cast<int>(cursor->arguments.size()))
        cursor->arguments[static_cast<size_t>(column - cursor->width)].result(c);
    else
        sqlite3_result_null(c);
    return SQLITE_OK;
}

int xRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    *rowid = static_cast<sqlite3_int64>(static_cast<FunctionCursor*>(base)->position) + 1;
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    sqlite3_module m;
    std::memset(&m, 0, sizeof m);
    m.iVersion = 1;
    m.xCreate = nullptr;  // eponymous only: no CREATE VIRTUAL TABLE
    m.xConnect = xConnect;
    m.xBestIndex = xBestIndex;
    m.xDisconnect = xDisconnect;
    m.xDestroy = xDisconnect;
    m.xOpen = xOpen;
    m.xClose = xClose;
    m.xFilter = xFilter;
    m.xNext = xNext;
    m.xEof = xEof;
    m.xColumn = xColumn;
    m.xRowid = xRowid;
    return m;
}

const sqlite3_module kModule = makeModule();

void destroyModuleData(void* p) { delete static_cast<ModuleData*>(p); }

}  // namespace

void registerTableFunctions(sqlite3* db, const std::shared_ptr<ObjectContext>& context) {
    for (const TableFunctionDef& def : kTableFunctions) {
        auto* data = new ModuleData{context, &def};
        // sqlite3_create_module_v2 calls destroyModuleData itself when it fails.
        if (sqlite3_create_module_v2(db, def.sqliteName, &kModule, data, destroyModuleData) != SQLITE_OK)
            throw std::runtime_error(std::string("cannot register ") + def.sqliteName + ": " + sqlite3_errmsg(db));
    }
    // Connect one of them now, so that a close always finds a table to
    // disconnect and releases the statement cache with it.
    sqlite3_stmt* probe = nullptr;
    const std::string sql = std::string("SELECT 1 FROM ") + kTableFunctions[0].sqliteName + "(NULL, NULL, NULL, NULL)";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &probe, nullptr);
    sqlite3_finalize(probe);
}

}  // namespace hostdb::objects
