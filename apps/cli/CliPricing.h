#pragma once
// What the pricing commands of the CLI show the user: messages printed on
// stderr with their kind, confirmations answered from an option, and the
// progress of the child tables printed on stderr.
#include "Command.h"

#include "data/Messages.h"
#include "pricing/PricingContext.h"
#include "pricing/Progress.h"
#include "pricing/rounding/RegraArredondamento.h"

#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cli {

class PricingMessages : public data::Messages {
public:
    // `confirm` answers every confirmation; `yesOption`: the command has
    // --yes to choose that, and the answer line says so.
    explicit PricingMessages(bool confirm, bool yesOption = true) : confirm_(confirm), yesOption_(yesOption) {}
    bool present(data::MessageKind kind, const std::string& text, const std::string&) override {
        static const char* const kinds[] = {"warning", "information", "confirmation", "error"};
        std::string line = text;
        for (char& c : line)
            if (c == '\r' || c == '\n')
                c = ' ';
        std::cerr << kinds[static_cast<int>(kind)] << ": " << line << "\n";
        if (kind == data::MessageKind::Confirmation) {
            if (yesOption_)
                std::cerr << (confirm_ ? "  answered Yes (--yes)\n" : "  answered No (pass --yes to go on)\n");
            else
                std::cerr << (confirm_ ? "  answered Yes\n" : "  answered No\n");
            return confirm_;
        }
        return true;
    }
private:
    bool confirm_;
    bool yesOption_;
};

class StderrProgress : public pricing::Progress {
public:
    void start(int max) override {
        max_ = max;
        position_ = 0;
        std::cerr << "child tables: 0/" << max_ << "\n";
    }
    void advance() override { std::cerr << "child tables: " << ++position_ << "/" << max_ << "\n"; }
    void finish() override {}
private:
    int max_ = 0;
    int position_ = 0;
};

// What loads a worksheet: --settings FILE --warehouse W --table N
// [--months M] [--base B] (M a whole number of months, at least 1, 3 by
// default; B the base code 0 to 3, 1 by default).
struct WorksheetLoadOptions {
    std::string settings, warehouse, table;
    double months = 3, base = 1;
};
// Reads and checks them; UsageError for a bad one.
WorksheetLoadOptions parseWorksheetLoad(const Options& options);
// Resolves the warehouse and the table and loads the worksheet, as the screen
// does; false when a step refused (its message shown).
bool loadWorksheet(pricing::PricingContext& ctx, const WorksheetLoadOptions& load);

// The worksheet and the rows that apply and preview work on: the load
// options, then (--all | --products CODES) [--margin P] [--recalculate]
// [--prices FILE.tsv] [--round STEP [--ending E] [--direction
// nearest|up|down]].
struct Selection {
    WorksheetLoadOptions load;
    bool all = false;
    std::set<double> products;
    std::optional<double> margin;
    bool recalculate = false;
    std::map<double, double> prices;   // CODIGO_PRODUTO -> adjusted price
    // The rounding rule of the screen's "Arredondamento"; applied to the
    // adjusted prices of the selected rows once they are priced.
    std::optional<pricing::RegraArredondamento> arredondamento;
};

std::vector<std::string> selectionValuedOptions();
std::vector<std::string> selectionFlags();
// Reads and checks the selection options; UsageError for a bad one.
Selection parseSelection(const Options& options);
// Loads the worksheet as the screen does and selects and prices the rows.
// False when a step refused (its message shown); UsageError for a product
// code that has no row.
bool prepareSelection(pricing::PricingContext& ctx, const Selection& selection);

}  // namespace cli
