#include "pricing/children/ChildWriteSink.h"

#include "data/DbHelpers.h"
#include "data/Messages.h"

namespace pricing::children {

ExecutingChildWriteSink::ExecutingChildWriteSink(db::Connection& connection, data::Messages& messages,
                                                 db::CommitGroup& group)
    : connection_(connection), messages_(messages), group_(group) {}

ExecutingChildWriteSink::~ExecutingChildWriteSink() = default;

db::Statement& ExecutingChildWriteSink::statement(ChildStatement which) {
    auto& q = statements_[which];
    if (!q) {
        q = std::make_unique<db::Statement>(connection_);
        setText(*q, which);
    }
    return *q;
}

void ExecutingChildWriteSink::beginChildTable(const db::Value&) {
    rowsDecided_ = 0;
    group_.commit();
}

void ExecutingChildWriteSink::execute(const ChildWrite& w, double idAjustePreco) {
    db::Statement& q = statement(w.statement);
    if (w.kind == ChildWriteKind::AdjustmentHeader || w.kind == ChildWriteKind::AdjustmentItem)
        q.paramByName("ID_AJUSTE_PRECO").setFloat(idAjustePreco);
    for (const auto& [name, value] : w.binds)
        q.paramByName(name).setValue(value);
    q.execSQL();
}

void ExecutingChildWriteSink::executeAll(const HeldProduct& product) {
    for (const ChildWrite& w : product.writes)
        execute(w, product.idAjustePreco);
}

void ExecutingChildWriteSink::rowDecided(const ChildItemRow& row, double, const std::vector<ChildWrite>& writes,
                                         AdjustmentState& state) {
    const size_t place = rowsDecided_++;
    // The header comes first when the product opens one; it reads its key
    // from a sequence, after the products held before it are written.
    auto w = writes.begin();
    if (w != writes.end() && w->kind == ChildWriteKind::AdjustmentHeader) {
        sendHeld();
        group_.unit([&] {
            state.vid_ajuste_preco = data::ProximoSequencial(connection_, "KALDO_VEN.SQ_AJUSTE_PRECO");
            execute(*w, state.vid_ajuste_preco);
        });
        ++w;
    }
    if (w == writes.end())
        return;
    held_.push_back({std::vector<ChildWrite>(w, writes.end()), state.vid_ajuste_preco, row.CODIGO_PRODUTO.asText(), place});
    // Held only where each call is a round trip; elsewhere a batch's larger
    // savepoint costs more than the calls it saves.
    const size_t batch = group_.grouped() && connection_.session().answersByRoundTrip() ? kBatchProducts : 1;
    if (held_.size() >= batch)
        sendHeld();
}

void ExecutingChildWriteSink::sendHeld() {
    if (held_.empty())
        return;
    std::vector<HeldProduct> products;
    products.swap(held_);
    if (products.size() > 1) {
        try {
            group_.unit(
                [&] {
                    for (const HeldProduct& product : products)
                        executeAll(product);
                },
                static_cast<int>(products.size()));
            return;
        } catch (const std::exception&) {
            // Undone whole: written again product by product below, where the
            // failure stops at its own product.
        }
    }
    for (const HeldProduct& product : products) {
        try {
            group_.unit([&] { executeAll(product); });
        } catch (const std::exception& e) {
            throw ChildRowFailure(e.what(), product.codigoProduto, product.row);
        }
    }
}

void ExecutingChildWriteSink::endChildTable() { sendHeld(); }

void ExecutingChildWriteSink::childTableFailed(const std::string& message) {
    messages_.error(message);
}

}  // namespace pricing::children

namespace pricing::children {

void CollectingChildWriteSink::beginChildTable(const db::Value& childTableKey) {
    tables_.push_back({childTableKey, {}, {}, {}});
}

void CollectingChildWriteSink::childTableLeftAlone(const db::Value& childTableKey, const std::string& reason) {
    tables_.push_back({childTableKey, {}, {}, reason});
}

void CollectingChildWriteSink::rowDecided(const ChildItemRow& row, double valor, const std::vector<ChildWrite>& writes,
                                          AdjustmentState& state) {
    for (const ChildWrite& w : writes)
        if (w.kind == ChildWriteKind::AdjustmentHeader)
            state.vid_ajuste_preco = --provisionalKey_;
    tables_.back().rows.push_back({row, valor, writes});
}

void CollectingChildWriteSink::childTableFailed(const std::string& message) {
    tables_.back().failure = message;
}

}  // namespace pricing::children
