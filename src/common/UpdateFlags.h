#pragma once
// The per-field marks a dataset uses when it writes edited rows back: in
// update (the field goes into the SET list), in where (into the WHERE
// clause), in key (part of the row's key), and whether a value is required.
#include "platform/db/Driver.h"

#include <QFlags>

#include <string>
#include <vector>

namespace common {

enum class UpdateFlag : unsigned { InUpdate = 0x1, InWhere = 0x2, InKey = 0x4 };
Q_DECLARE_FLAGS(UpdateFlags, UpdateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(UpdateFlags)

struct TFieldFlags {
    std::string FieldName;
    UpdateFlags ProviderFlags = UpdateFlag::InUpdate | UpdateFlag::InWhere;
    bool Required = false;
};

// The fields of a dataset with their marks, in column order.
class TDataSetFields {
public:
    TDataSetFields() = default;
    // One field per column, with the default marks (in update, in where).
    explicit TDataSetFields(const std::vector<db::ColumnInfo>& columns);

    void add(TFieldFlags field) { fields_.push_back(std::move(field)); }
    // By name without regard to case; throws db::DbError "Field 'X' not found".
    TFieldFlags& FieldByName(const std::string& name);
    std::vector<TFieldFlags>& Fields() { return fields_; }
    const std::vector<TFieldFlags>& Fields() const { return fields_; }

private:
    std::vector<TFieldFlags> fields_;
};

}  // namespace common
