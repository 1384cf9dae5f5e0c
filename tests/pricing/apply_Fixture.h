#pragma once
// A private copy of the small demo database, on the stand-in or on the
// server, connected as the module connects, with a small family of price
// tables of the tests' own on top: a reference table, three child tables and
// a grandchild, for a company of their own whose sales switches the tests set.
// The tests of ApplyFixture are TEST_P, instantiated with
// INSTANTIATE_ON_BACKENDS: every test runs on both backends.
#include "data/GlobalLibrary.h"
#include "platform/db/RecordingDriver.h"
#include "platform/db/Statement.h"
#include "pricing/PricingContext.h"
#include "support/DemoDb.h"
#include "support/OnBackends.h"
#include "support/ScriptedMessages.h"
#include "support/Sql.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace applytest {

using Row = std::vector<db::Value>;

// Statements for the tests' own reading and writing of the database.
using testsupport::exec;
using testsupport::scalar;
inline std::vector<Row> rows(db::Connection& c, const std::string& sql, const db::BindList& binds = {}) {
    return testsupport::queryRows(c, sql, binds);
}
inline db::Value num(double v) { return db::Value::number(v); }

inline constexpr double kEmpresa = 99;

struct Product {
    double sequencial;   // SEQUENCIAL_PRODUTO
    double codigo;       // CODIGO_PRODUTO
};

// The tests' price tables. Keys are filled in by the fixture.
struct PriceTables {
    double ref = 0, c1 = 0, c2 = 0, c3 = 0, grandchild = 0;
    std::vector<Product> p;                       // six products of the demo
    std::vector<double> refItems;                 // SEQUENCIAL_ITEM_PRECO of p0..p4 in ref
};

class ApplyDatabase {
public:
    ApplyDatabase() = default;
    ~ApplyDatabase();
    ApplyDatabase(const ApplyDatabase&) = delete;
    ApplyDatabase& operator=(const ApplyDatabase&) = delete;

    // Makes the copy on `backend`, connects and adds the price tables.
    void open(testsupport::Backend backend);

    // Connects (again) through `driver` when given, else through the
    // module's own driver.
    void connect(std::shared_ptr<db::Driver> driver = nullptr);
    db::Connection& conn() { return library_->DBXConnection; }

    // Company kEmpresa's switches, all the same value.
    void setSwitches(int insere, int exclui, int attributes);

    // The price of an item, or null when it is gone.
    db::Value price(double sequencialTabela, const Product& product);
    db::Value itemColumn(double sequencialTabela, const Product& product, const std::string& column);

    // The pricing context of a screen on the reference table (company
    // kEmpresa, formulas valid) whose worksheet was loaded for it, with the
    // fixture's messages or `messages`.
    std::unique_ptr<pricing::PricingContext> context(data::Messages* messages = nullptr);

    // A trigger on the server's own item table, as a DBA could have put
    // there, that rejects any change to one item.
    void failServerUpdateOf(double item);

    testsupport::Backend backend() const { return demo_.backend; }

    testsupport::DemoCopy demo_;
    std::unique_ptr<data::TGlobal_Library> library_;
    testsupport::ScriptedMessages messages_;
    PriceTables t_;

private:
    void createPriceTables();
    bool driverOverridden_ = false;
};

using ApplyFixture = testsupport::OnBackends<ApplyDatabase>;

// The module's own driver (the stand-in or the server, as the settings say)
// seen through a recording driver.
std::shared_ptr<db::RecordingDriver> recordingDriver();

}  // namespace applytest
