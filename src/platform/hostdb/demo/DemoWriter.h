#pragma once
// The demo generator's work: the records it invents, kept in memory while the
// owners' files are filled, so that every part (stock, purchases, invoices,
// history) refers to rows that exist. One connection with the four owners'
// files attached, bulk inserts in one transaction.
#include "platform/hostdb/DemoData.h"
#include "platform/hostdb/demo/Random.h"
#include "platform/hostdb/schema/SqliteHandle.h"

#include <optional>
#include <string>
#include <vector>

namespace hostdb::demo {

struct ScaleSpec {
    int catalogueCopies;     // times the base items are multiplied by brand and qualifier
    int mainChildTables;     // child tables of the main reference table
    long invoiceLines;
};
ScaleSpec scaleSpec(DemoScale scale);

struct WarehouseRec {
    int code;
    int company;
    const char* name;
    bool active;
    std::vector<int> families;   // empty: every family is kept there
};

struct MaterialRec {
    int code;
    int family;
    int group;
    std::string description;
    std::string type;
    bool blocked;
    std::string unit;            // the unit its products are sold in
    double kilos;                // weight of one unit
    double unitPrice;            // list price of one unit
    std::vector<int> products;   // indexes into products
};

struct ProductRec {
    int seq;
    int code;
    std::string description;
    std::string unit;
    double kilos;                // weight of one unit sold
    int material;                // index into materials
    int family;
    int group;
    int line;                    // SEQUENCIAL_LINHA
    std::optional<int> principal;
    double listPrice;            // price of one unit sold
    double cost;                 // cost of one unit sold
};

struct ItemRec {
    int seq;
    int product;                 // index into products
    double price;
    std::optional<int> condition;
    std::optional<double> margin;
};

struct TableRec {
    int seq;
    int company;
    int number;
    std::string description;
    std::string priceType;
    int base = -1;               // index into tables
    bool follows = false;        // ATUALIZA_CONFORME_TABELA_BASE
    int type = 1;
    bool cancelled = false;
    bool formulaValid = true;
    std::string formula;
    double commission = 0, margin = 0, investment = 0, contractFee = 0, paymentTerm = 0, taxes = 0;
    double freightKg = 0, freightTon = 0, kilometres = 0;
    double factor = 1;           // roughly what the formula does to the base price
    std::vector<ItemRec> items;
};

class DemoWriter {
public:
    DemoWriter(const std::string& folder, const DemoOptions& options, double today);
    void write();

private:
    void progress(const std::string& line) const;
    void writeCompanies();
    void writeCatalogue();
    void writePriceTables();
    void writeTable(TableRec& table);
    void writeStock();
    void writePurchases();
    void writeInvoices();
    void writeHistory();

    int addTable(TableRec table);
    std::vector<int> companyProducts(int company) const;

    const DemoOptions& options_;
    ScaleSpec spec_;
    double today_;
    Random random_;
    sqlite::Database db_;
    std::vector<WarehouseRec> warehouses_;
    std::vector<MaterialRec> materials_;
    std::vector<ProductRec> products_;
    std::vector<TableRec> tables_;
    int nextItemSeq_ = 1;
};

}  // namespace hostdb::demo
