#include "common/UpdateFlags.h"

#include "platform/db/DbError.h"

#include <strings.h>

namespace common {

TDataSetFields::TDataSetFields(const std::vector<db::ColumnInfo>& columns) {
    for (const auto& c : columns)
        fields_.push_back({c.name});
}

TFieldFlags& TDataSetFields::FieldByName(const std::string& name) {
    for (auto& f : fields_)
        if (strcasecmp(f.FieldName.c_str(), name.c_str()) == 0)
            return f;
    throw db::DbError("Campo '" + name + "' não encontrado");
}

}  // namespace common
