#pragma once
// Where the decisions of a child-table repricing go. The repricing executes
// them (ExecutingChildWriteSink); a preview collects them instead.
#include "platform/db/CommitGroup.h"
#include "pricing/children/ChildItemDecision.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace data {
class Messages;
}

namespace pricing::children {

class ChildWriteSink {
public:
    virtual ~ChildWriteSink() = default;
    // A child table is about to be repriced (its key from the child-table
    // statement).
    virtual void beginChildTable(const db::Value& childTableKey) = 0;
    // One product of the current child table, with its evaluated price and
    // the writes decided for it, in order. A sink that carries out an
    // adjustment header sets state.vid_ajuste_preco to the header's key and
    // binds that key into the adjustment items.
    virtual void rowDecided(const ChildItemRow& row, double valor, const std::vector<ChildWrite>& writes,
                            AdjustmentState& state) = 0;
    // The current child table failed; `message` is the text the user reads
    // ("Falha no preço do produto de código ...").
    virtual void childTableFailed(const std::string& message) = 0;
    // A direct child table that is not repriced (cancelled, or not following
    // its base), in its place among the others; `reason` is the text the
    // user reads. Nothing is written for it.
    virtual void childTableLeftAlone(const db::Value&, const std::string&) {}
    // The current child table's rows are all decided (or its repricing
    // stopped): writes a sink still holds are carried out now. Throws
    // ChildRowFailure when one of them fails.
    virtual void endChildTable() {}
};

// The writes of a row failed after the row was passed on: a sink that sends
// several products' writes together reports the failure at a later call. The
// products before it are written, it and those after it are not.
class ChildRowFailure : public std::runtime_error {
public:
    ChildRowFailure(const std::string& message, std::string codigoProduto, size_t rowsBefore)
        : std::runtime_error(message), codigoProduto(std::move(codigoProduto)), rowsBefore(rowsBefore) {}
    std::string codigoProduto;   // the failed row's product
    size_t rowsBefore;           // rows of the child table decided before it
};

// Executes the writes on the connection, in the operation's commit group: a
// child table's adjustment header is one unit, the other writes of one
// product (adjustment item, insertion or update, deletion) another, so a
// product's writes are kept all or none. In a group on a server that answers
// each call by a round trip, the products' writes are held and sent up to
// kBatchProducts products at a time as one unit, one round trip; when such a unit fails it is
// undone whole and its products are written again one unit each, so that
// the failure stops at its own product as before (ChildRowFailure). With the
// group off each write commits by itself (the blocks carry their COMMIT, the
// deletion is committed by the connection's automatic commit) as it is
// decided. Each statement is prepared on first use and rebound for every
// later write of the operation. A failure is shown as an error box.
class ExecutingChildWriteSink final : public ChildWriteSink {
public:
    ExecutingChildWriteSink(db::Connection& connection, data::Messages& messages, db::CommitGroup& group);
    ~ExecutingChildWriteSink() override;

    // Commits the group before the child table's statement is read, so that
    // no lock is held while it is.
    void beginChildTable(const db::Value&) override;
    void rowDecided(const ChildItemRow& row, double valor, const std::vector<ChildWrite>& writes,
                    AdjustmentState& state) override;
    void childTableFailed(const std::string& message) override;
    void endChildTable() override;

    static constexpr size_t kBatchProducts = 100;

private:
    // One product's writes, held until the batch is sent.
    struct HeldProduct {
        std::vector<ChildWrite> writes;
        double idAjustePreco = 0;
        std::string codigoProduto;
        size_t row = 0;   // its row's place in the child table
    };

    db::Statement& statement(ChildStatement which);
    void execute(const ChildWrite& write, double idAjustePreco);
    void executeAll(const HeldProduct& product);
    // Sends the held products; throws ChildRowFailure for the one that fails.
    void sendHeld();

    db::Connection& connection_;
    data::Messages& messages_;
    db::CommitGroup& group_;
    std::map<ChildStatement, std::unique_ptr<db::Statement>> statements_;
    std::vector<HeldProduct> held_;
    size_t rowsDecided_ = 0;   // of the current child table
};

}  // namespace pricing::children

namespace pricing::children {

// Keeps every decision instead of carrying it out: what a repricing would do
// to each child table, for a preview. Takes no sequence value: an adjustment
// header gets a provisional key (negative, never a real one).
class CollectingChildWriteSink final : public ChildWriteSink {
public:
    struct Row {
        ChildItemRow row;
        double valor = 0;
        std::vector<ChildWrite> writes;
    };
    struct Table {
        db::Value key;
        std::vector<Row> rows;
        std::string failure;     // the message the repricing would show; empty when none
        std::string leftAlone;   // why it is not repriced; empty when it is
    };

    void beginChildTable(const db::Value& childTableKey) override;
    void rowDecided(const ChildItemRow& row, double valor, const std::vector<ChildWrite>& writes,
                    AdjustmentState& state) override;
    void childTableFailed(const std::string& message) override;
    void childTableLeftAlone(const db::Value& childTableKey, const std::string& reason) override;

    const std::vector<Table>& tables() const { return tables_; }

private:
    std::vector<Table> tables_;
    double provisionalKey_ = 0;
};

}  // namespace pricing::children
