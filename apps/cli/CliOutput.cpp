#include "CliOutput.h"

#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"

namespace cli {

std::string tsvCell(const db::Value& v) {
    switch (v.kind()) {
    case db::ValueKind::Null: return "";
    case db::ValueKind::Integer:
    case db::ValueKind::Double: return text::formatNumberInvariant(v.asDouble());
    case db::ValueKind::DateTime: return text::formatDateTime(v.asDateTime());
    case db::ValueKind::Text: break;
    }
    std::string s = v.asText();
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return s;
}

}  // namespace cli
