// The company's movement: stock balances, commercial availability and entry
// lots, the stock ledger, costs, entries, purchase orders and requisitions, a
// year of invoices and two past applications of prices.
#include "platform/hostdb/demo/DemoWriter.h"

#include "platform/hostdb/demo/BulkInsert.h"
#include "platform/text/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace hostdb::demo {

namespace {

bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Units of a product in a weight: pieces of about 2.5 kg for goods sold by
// weight, packages otherwise.
double unitsIn(double kilos, const ProductRec& p) {
    return std::max(1.0, std::round(kilos / (p.unit == "KG" ? 2.5 : p.kilos)));
}

// Company 1 sells most, the branches less.
int pickCompany(Random& random) {
    const double r = random.unit();
    return r < 0.6 ? 1 : r < 0.85 ? 2 : 3;
}

std::string lotNumber(double day, long seq) {
    const text::CivilDateTime d = text::decodeDateTime(day);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "L%02d%02d%02d-%05ld", d.year % 100, d.month, d.day, seq % 100000);
    return buffer;
}

const char* const kSuppliers[] = {
    "Frigorífico Boi Gordo S.A.",           "Cooperativa Agroindustrial Vale do Sol", "Laticínios Serra da Canastra Ltda",
    "Avícola Santa Luzia Ltda",             "Pescados Costa Azul Ltda",               "Indústria de Alimentos Bom Gosto S.A.",
    "Embalagens Paulista Ltda",             "Frigorífico Pampa Sul Ltda",             "Granja Três Irmãos Ltda",
};

}  // namespace

void DemoWriter::writeStock() {
    Random random = random_.fork(3);
    BulkInsert balance(db_, "KALDO_MAT.SALDO_ESTOQUE",
                       {"CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "DATA_SALDO", "PESO", "QUANTIDADE"});
    BulkInsert available(db_, "KALDO_MAT.SALDO_COMERCIAL",
                         {"CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "SEQUENCIAL_PRODUTO", "CODIGO_EMPRESA",
                          "PESO_DISPONIVEL", "QUANTIDADE_DISPONIVEL", "PESO_TRANSITO", "QUANTIDADE_TRANSITO"});
    BulkInsert lot(db_, "KALDO_PCP.LOTE_ENTRADA",
                   {"SEQUENCIAL_LOTE", "NUMERO_LOTE", "SEQUENCIAL_PRODUTO", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO",
                    "DATA_ENTRADA", "DATA_VALIDADE", "PESO", "QUANTIDADE", "CANCELADO", "EXPEDIDO"});
    BulkInsert movement(db_, "KALDO_MAT.MOVIMENTO_ESTOQUE",
                        {"SEQUENCIAL_MOVIMENTO", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL",
                         "DATA_MOVIMENTO", "TIPO_MOVIMENTO", "QUANTIDADE", "PESO", "VALOR", "HISTORICO"});
    long lotSeq = 0, movementSeq = 0;
    for (const WarehouseRec& w : warehouses_) {
        for (const MaterialRec& m : materials_) {
            const bool familyKept = w.families.empty() || contains(w.families, m.family);
            if (!familyKept || !random.chance(w.active ? 0.9 : 0.5))
                continue;
            const ProductRec& first = products_[m.products.front()];
            const double kilos = random.chance(0.05) ? 0.0 : round3(random.real(40, 2500));
            const double older = round3(random.real(40, 2500));
            balance.insert(w.company, w.code, m.code, today_ - 35, older, unitsIn(older, first));
            if (!w.active)
                continue;
            balance.insert(w.company, w.code, m.code, today_ - 1, kilos, kilos > 0 ? unitsIn(kilos, first) : 0.0);

            for (int pi : m.products) {
                const ProductRec& p = products_[pi];
                const double share = round3(kilos / static_cast<double>(m.products.size()));
                double transitKilos = 0, transitUnits = 0;
                if (random.chance(0.2)) {
                    transitKilos = round3(random.real(20, 800));
                    transitUnits = unitsIn(transitKilos, p);
                }
                available.insert(w.code, m.code, p.seq, w.company, share, share > 0 ? unitsIn(share, p) : 0.0,
                                 transitKilos, transitUnits);
                // Stock of a warehouse may also be sold by a sister company.
                const int sister = w.company == 1 && random.chance(0.15) ? 2 : w.company == 3 && random.chance(0.35) ? 1 : 0;
                if (sister)
                    available.insert(w.code, m.code, p.seq, sister, 0.0, 0.0, 0.0, 0.0);
                if (w.company == 1)
                    continue;
                // Branches keep commercial stock by entry lots.
                const int lots = random.between(0, 5);
                for (int n = 0; n < lots; ++n) {
                    const double entered = today_ - random.between(0, 45);
                    const double weight = p.unit == "KG" ? round3(random.real(8, 35)) : round3(p.kilos * random.between(10, 60));
                    const double units = p.unit == "KG" ? static_cast<double>(random.between(4, 14)) : std::round(weight / p.kilos);
                    const bool shipped = random.chance(today_ - entered > 20 ? 0.6 : 0.1);
                    ++lotSeq;
                    lot.insert(lotSeq, lotNumber(entered, lotSeq), p.seq, w.company, w.code, entered,
                               entered + random.between(20, 180), weight, units, random.chance(0.05) ? 1 : 0,
                               shipped ? 1 : 0);
                }
            }
            if (random.chance(0.3)) {
                const int moves = random.between(1, 3);
                for (int n = 0; n < moves; ++n) {
                    const bool entry = random.chance(0.45);
                    const double weight = round3(random.real(10, 400));
                    const double when = today_ - random.between(0, 6) + random.real(0.3, 0.75);
                    movement.insert(++movementSeq, w.company, w.code, m.code, when, entry ? "E" : "S",
                                    unitsIn(weight, first), weight, round2(weight / m.kilos * m.unitPrice / 1.3),
                                    entry ? "Entrada por nota de compra" : "Saída por nota de venda");
                }
            }
        }
    }
}

void DemoWriter::writePurchases() {
    Random random = random_.fork(4);
    // Costs, entries and purchases are per unit of the material.
    std::vector<double> unitCost;
    unitCost.reserve(materials_.size());
    for (const MaterialRec& m : materials_)
        unitCost.push_back(m.unitPrice / random.real(1.2, 1.4));
    const auto quantityOf = [&](const MaterialRec& m, double minKilos, double maxKilos) {
        return m.unit == "KG" ? round3(random.real(minKilos, maxKilos))
                              : static_cast<double>(random.between(10, 60) * 10);
    };

    BulkInsert cost(db_, "KALDO_MAT.CUSTO_MATERIAL", {"CODIGO_MATERIAL", "CODIGO_EMPRESA", "DATA_CUSTO", "CUSTO_MEDIO"});
    for (size_t i = 0; i < materials_.size(); ++i) {
        if (random.chance(0.05))
            continue;   // never costed yet: CUSTO_MEDIO answers NULL
        for (int company = 1; company <= 3; ++company) {
            double value = unitCost[i] * random.real(0.95, 1.05);
            for (int daysAgo : {280, 180, 90, random.between(3, 20)}) {
                cost.insert(materials_[i].code, company, today_ - daysAgo, round4(value));
                value *= random.real(0.97, 1.05);
            }
        }
    }

    std::vector<std::vector<int>> activeWarehouses(4);
    for (const WarehouseRec& w : warehouses_)
        if (w.active)
            activeWarehouses[w.company].push_back(w.code);
    const auto warehouseOf = [&](int company) {
        const auto& list = activeWarehouses[company];
        return list[random.below(list.size())];
    };

    BulkInsert entry(db_, "KALDO_MAT.ENTRADA_MATERIAL",
                     {"SEQUENCIAL_ENTRADA", "CODIGO_EMPRESA", "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "DATA_ENTRADA",
                      "NUMERO_NOTA", "QUANTIDADE", "PESO", "VALOR_UNITARIO"});
    long entrySeq = 0;
    for (size_t i = 0; i < materials_.size(); ++i) {
        if (random.chance(0.03))
            continue;   // never entered: the last entry is worth 0
        const int entries = random.between(1, 4);
        for (int n = 0; n < entries; ++n) {
            const int company = pickCompany(random);
            const MaterialRec& m = materials_[i];
            const double quantity = quantityOf(m, 200, 3000);
            entry.insert(++entrySeq, company, warehouseOf(company), m.code,
                         today_ - random.between(1, 120) + random.real(0.3, 0.7), random.between(10000, 99999),
                         m.unit == "KG" ? unitsIn(quantity, products_[m.products.front()]) : quantity,
                         m.unit == "KG" ? quantity : round3(quantity * m.kilos),
                         round4(unitCost[i] * random.real(0.93, 1.07)));
        }
    }

    BulkInsert order(db_, "KALDO_MAT.ORDEM_COMPRA",
                     {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "CODIGO_EMPRESA", "DATA_EMISSAO", "NOME_FORNECEDOR",
                      "SITUACAO"});
    BulkInsert orderItem(db_, "KALDO_MAT.ITEM_COMPRA",
                         {"ANO_ORDEM_COMPRA", "NUMERO_ORDEM_COMPRA", "SEQUENCIAL_ITEM", "CODIGO_MATERIAL", "QUANTIDADE",
                          "QUANTIDADE_RECEBIDA", "VALOR_UNITARIO", "CANCELADO"});
    // Orders numbered by issue date within each year.
    const int orders = std::max<int>(30, static_cast<int>(materials_.size() / 4));
    std::vector<int> ages;
    for (int n = 0; n < orders; ++n)
        ages.push_back(random.between(0, 200));
    std::sort(ages.begin(), ages.end(), std::greater<>());
    int lastYear = 0, number = 0;
    for (int age : ages) {
        const double issued = today_ - age;
        const int year = text::decodeDateTime(issued).year;
        number = year == lastYear ? number + 1 : 1;
        lastYear = year;
        const double r = random.unit();
        const char* status = age < 30 ? (r < 0.9 ? "A" : "C") : (r < 0.9 ? "F" : r < 0.95 ? "C" : "A");
        order.insert(year, number, pickCompany(random), issued,
                     kSuppliers[random.below(std::size(kSuppliers))], status);
        const int items = random.between(2, 8);
        for (int n = 1; n <= items; ++n) {
            const size_t m = random.below(materials_.size());
            const double quantity = quantityOf(materials_[m], 100, 3000);
            const double received = status[0] == 'F' ? quantity
                                    : status[0] == 'A' && random.chance(0.3) ? round3(quantity * random.real(0.2, 0.8))
                                                                             : 0.0;
            orderItem.insert(year, number, n, materials_[m].code, quantity, received,
                             round4(unitCost[m] * random.real(0.95, 1.05)), random.chance(0.03) ? 1 : 0);
        }
    }

    BulkInsert requisition(db_, "KALDO_MAT.SOLICITACAO_COMPRA",
                           {"ANO_SOLICITACAO", "NUMERO_SOLICITACAO", "SEQUENCIAL_ITEM", "CODIGO_EMPRESA",
                            "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "DATA_SOLICITACAO", "QUANTIDADE",
                            "QUANTIDADE_ATENDIDA", "APROVADA", "SITUACAO"});
    int requisitionNumber = 0;
    for (const MaterialRec& m : materials_) {
        if (!random.chance(0.15))
            continue;
        const int company = pickCompany(random);
        const double asked = today_ - random.between(0, 30);
        const double quantity = quantityOf(m, 50, 1500);
        const double r = random.unit();
        const char* status = r < 0.7 ? "A" : r < 0.9 ? "F" : "C";
        const double served = status[0] == 'F' ? quantity
                              : status[0] == 'A' && random.chance(0.3) ? round3(quantity * random.real(0.1, 0.6))
                                                                       : 0.0;
        requisition.insert(text::decodeDateTime(asked).year, ++requisitionNumber, 1, company, warehouseOf(company),
                           m.code, asked, quantity, served, random.chance(0.7) ? 1 : 0, status);
    }
}

void DemoWriter::writeInvoices() {
    Random random = random_.fork(5);
    BulkInsert invoice(db_, "KALDO_VEN.NOTA_FISCAL",
                       {"SEQUENCIAL_NOTA_FISCAL", "CODIGO_EMPRESA", "NUMERO_NOTA", "SERIE", "DATA_FATURAMENTO",
                        "CODIGO_ALMOXARIFADO", "CODIGO_CLIENTE", "OPERACAO_CATEGORIA", "SITUACAO_NOTA", "VALOR_TOTAL"});
    BulkInsert line(db_, "KALDO_VEN.ITEM_NOTA_FISCAL",
                    {"SEQUENCIAL_NOTA_FISCAL", "SEQUENCIAL_ITEM", "SEQUENCIAL_PRODUTO", "QUANTIDADE_PESO",
                     "QUANTIDADE_UNITARIA", "VALOR_UNITARIO", "VALOR_PRODUTO_ITEM"});
    constexpr double kLinesPerInvoice = 6.5;
    constexpr int kSellingDays = 313;   // a year without Sundays
    long invoiceSeq = 0;
    long written = 0;
    const double shares[] = {0, 0.6, 0.25, 0.15};
    for (int company = 1; company <= 3; ++company) {
        // What the company sells: the items of its main table (and a few
        // others), a few best sellers and a long tail; some never sell.
        std::vector<int> sold = companyProducts(company);
        for (int n = 0; n < static_cast<int>(sold.size() / 20); ++n)
            sold.push_back(static_cast<int>(random.below(products_.size())));
        std::vector<double> weights(sold.size());
        for (size_t i = 0; i < sold.size(); ++i)
            weights[i] = random.chance(0.12) ? 0.0 : 1.0 / std::pow(3.0 + static_cast<double>(random.below(sold.size())), 0.85);
        if (sold.empty())
            continue;
        const WeightedPick pick(weights);
        std::vector<int> warehouses;
        for (const WarehouseRec& w : warehouses_)
            if (w.active && w.company == company)
                warehouses.push_back(w.code);

        const double perDay = static_cast<double>(spec_.invoiceLines) * shares[company] / kLinesPerInvoice / kSellingDays;
        long number = 0;
        for (int daysAgo = 364; daysAgo >= 0; --daysAgo) {
            const double day = today_ - daysAgo;
            if (static_cast<long long>(day) % 7 == 1)   // 1899-12-31 was a Sunday
                continue;
            const int count = static_cast<int>(std::round(perDay * random.real(0.7, 1.3)));
            for (int n = 0; n < count; ++n) {
                const double c = random.unit();
                const char* category = c < 0.85 ? "V" : c < 0.9 ? "R" : c < 0.94 ? "D" : c < 0.97 ? "T" : "B";
                const double s = random.unit();
                const char* status = s < 0.94 ? "N" : s < 0.98 ? "C" : "R";
                const long seq = ++invoiceSeq;
                const int lines = random.between(1, 12);
                double total = 0;
                for (int l = 1; l <= lines; ++l) {
                    const ProductRec& p = products_[sold[pick.pick(random)]];
                    double kilos, units;
                    if (p.unit == "KG") {
                        kilos = round3(random.real(2, 60));
                        units = unitsIn(kilos, p);
                    } else {
                        units = random.between(1, 40);
                        kilos = round3(units * p.kilos);
                    }
                    const double unitValue = round4(p.listPrice * random.real(0.92, 1.0));
                    const double value = round2((p.unit == "KG" ? kilos : units) * unitValue);
                    total += value;
                    line.insert(seq, l, p.seq, kilos, units, unitValue, value);
                }
                written += lines;
                invoice.insert(seq, company, ++number, "1", day, warehouses[random.below(warehouses.size())],
                               random.between(1, 2500), category, status, round2(total));
            }
            if (daysAgo % 91 == 0)
                progress("notas fiscais: " + std::to_string(written) + " itens");
        }
    }
}

void DemoWriter::writeHistory() {
    Random random = random_.fork(6);
    BulkInsert header(db_, "KALDO_VEN.HISTORICO_PRECIFICACAO",
                      {"ID_HISTORICO_PRECIFICACAO", "SEQUENCIAL_TABELA_PRECO", "USUARIO", "DATA", "ATUALIZOU_TABELA_FILHA"});
    BulkInsert row(db_, "KALDO_VEN.HIST_PRECIFICACAO_PROD",
                   {"HIST_PRECIFICACAO_PROD", "ID_HISTORICO_PRECIFICACAO", "SEQUENCIAL_ITEM_PRECO", "PRECO_ANTERIOR",
                    "TIPO_BASE", "BASE_CALCULO", "MARGEM", "PRECO_CALCULADO", "PRECO_AJUSTADO"});
    BulkInsert adjustment(db_, "KALDO_VEN.AJUSTE_PRECO",
                          {"ID_AJUSTE_PRECO", "ID_TABELA_PRECO", "DATA_PROCESSAMENTO", "USUARIO_PROCESSAMENTO", "SITUACAO"});
    const TableRec& main = tables_.front();
    int rowId = 0, adjustmentId = 0;
    // Two applications to the main table, 12 and 4 days ago; the prices now
    // in the table are the ones they applied.
    const struct {
        int daysAgo;
        double time;
        int rows;
    } applications[] = {{12, (10 * 3600 + 32 * 60 + 15) / 86400.0, 8}, {4, (15 * 3600 + 47 * 60 + 40) / 86400.0, 5}};
    int id = 0;
    for (const auto& a : applications) {
        const double when = today_ - a.daysAgo + a.time;
        header.insert(++id, main.seq, "ANALISTA", when, 1);
        for (int n = 0; n < a.rows; ++n) {
            const ItemRec& item = main.items[random.below(main.items.size())];
            if (item.price <= 0)
                continue;
            const double base = products_[item.product].cost;
            const double margin = round4((item.price / base - 1) * 100);
            row.insert(++rowId, id, item.seq, round2(item.price / random.real(1.02, 1.08)), "Última Entrada", base,
                       margin, base + base * margin / 100, item.price);
        }
        // The child tables those applications repriced: the ones that follow it.
        for (const TableRec& t : tables_)
            if (t.base == 0 && t.follows && !t.cancelled)
                adjustment.insert(++adjustmentId, t.seq, when + 1.0 / 1440, "ANALISTA", 0);
    }
}

}  // namespace hostdb::demo
