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

void ExecutingChildWriteSink::beginChildTable(const db::Value&) { group_.commit(); }

void ExecutingChildWriteSink::rowDecided(const ChildItemRow&, double, const std::vector<ChildWrite>& writes,
                                         AdjustmentState& state) {
    const auto execute = [&](const ChildWrite& w) {
        db::Statement& q = statement(w.statement);
        if (w.kind == ChildWriteKind::AdjustmentHeader) {
            state.vid_ajuste_preco = data::ProximoSequencial(connection_, "KALDO_VEN.SQ_AJUSTE_PRECO");
            q.paramByName("ID_AJUSTE_PRECO").setFloat(state.vid_ajuste_preco);
        } else if (w.kind == ChildWriteKind::AdjustmentItem) {
            q.paramByName("ID_AJUSTE_PRECO").setFloat(state.vid_ajuste_preco);
        }
        for (const auto& [name, value] : w.binds)
            q.paramByName(name).setValue(value);
        q.execSQL();
    };
    // The header comes first when the product opens one.
    auto w = writes.begin();
    if (w != writes.end() && w->kind == ChildWriteKind::AdjustmentHeader) {
        group_.unit([&] { execute(*w); });
        ++w;
    }
    if (w != writes.end())
        group_.unit([&] {
            for (auto product = w; product != writes.end(); ++product)
                execute(*product);
        });
}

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
