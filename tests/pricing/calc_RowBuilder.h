#pragma once
// Worksheet rows for tests that need no database: a key and the fields a
// case cares about, everything else null.
#include "pricing/worksheet/Worksheet.h"

#include <initializer_list>
#include <utility>

namespace testpricing {

using pricing::WorksheetField;

inline void addRow(pricing::Worksheet& w, double key,
                   std::initializer_list<std::pair<WorksheetField, db::Value>> fields) {
    std::array<db::Value, pricing::kWorksheetFieldCount> values;
    values[pricing::index(WorksheetField::SEQUENCIAL_ITEM_PRECO)] = db::Value::number(key);
    values[pricing::index(WorksheetField::SELECIONA)] = db::Value::number(0);
    for (const auto& [f, v] : fields)
        values[pricing::index(f)] = v;
    w.appendRow(values);
}

inline db::Value num(double v) { return db::Value::number(v); }

}  // namespace testpricing
