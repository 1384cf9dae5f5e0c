#include "platform/dialect/Translator.h"

#include "platform/dialect/Emitter.h"

namespace dialect {

Translation translateSql(std::span<const Token> tokens, const RecordScope& records, SqlTarget target) {
    Translation tr;
    detail::Emitter(tokens, records, tr, target).statement();
    return tr;
}

Translation translateCall(const ServerObject& procedure, std::span<const Token> arguments,
                          const RecordScope& records, SqlTarget target) {
    Translation tr;
    detail::Emitter(arguments, records, tr, target).call(procedure);
    return tr;
}

}  // namespace dialect
