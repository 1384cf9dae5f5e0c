#include "platform/dialect/BlockRunner.h"

#include "platform/dialect/DialectError.h"

#include <strings.h>

namespace dialect {

std::int64_t runSteps(BlockTarget& target, const std::vector<BlockStep>& steps, const db::BindList& binds,
                      std::vector<LoopFrame>& frames) {
    using Kind = BlockStep::Kind;
    std::int64_t changed = 0;
    for (const auto& step : steps) {
        switch (step.kind) {
        case Kind::Statement:
            if (step.sql.kind == StatementKind::Query)
                target.query(step.sql, binds, frames);
            else
                changed += target.execute(step.sql, binds, frames);
            break;
        case Kind::Commit:
            target.commitInBlock();
            break;
        case Kind::Rollback:
            target.rollbackInBlock();
            break;
        case Kind::Loop: {
            const Rows rows = target.query(step.sql, binds, frames);
            frames.push_back({step.record, &rows, 0});
            for (size_t r = 0; r < rows.rows.size(); ++r) {
                frames.back().row = r;
                changed += runSteps(target, step.body, binds, frames);
            }
            frames.pop_back();
            break;
        }
        }
    }
    return changed;
}

const db::Value& slotValue(const BindSlot& slot, const db::BindList& binds, const std::vector<LoopFrame>& frames) {
    if (slot.kind == SlotKind::Named) {
        for (const auto& [name, v] : binds) {
            const char* n = name.c_str();
            if (*n == ':')
                ++n;
            if (strcasecmp(n, slot.name.c_str()) == 0)
                return v;
        }
        raise(ora::kNotAllBound);
    }
    const LoopFrame* frame = nullptr;
    for (auto it = frames.rbegin(); it != frames.rend() && !frame; ++it)
        if (it->record == slot.name)
            frame = &*it;
    if (frame)
        for (size_t i = 0; i < frame->rows->columns.size(); ++i)
            if (strcasecmp(frame->rows->columns[i].name.c_str(), slot.field.c_str()) == 0)
                return frame->rows->rows[frame->row][i];
    raise("ORA-06550: PLS-00302: component '" + slot.field + "' must be declared");
}

}  // namespace dialect
