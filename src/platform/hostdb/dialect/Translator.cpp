/*
 * Both functions run a new Emitter over the tokens, and it fills the Translation they return.
 */
#include "platform/hostdb/dialect/Translator.h"

#include "platform/hostdb/dialect/Emitter.h"

namespace hostdb::dialect {

Translation translateSql(std::span<const Token> tokens, const RecordScope& records, SqlTarget target) {
    Translation tr;
    detail::Emitter(tokens, records, tr, target).statement();
    return tr;
}

// Here the tokens are the arguments alone; the procedure comes separately, already resolved.
Translation translateCall(const ServerObject& procedure, std::span<const Token> arguments,
                          const RecordScope& records, SqlTarget target) {
    Translation tr;
    detail::Emitter(arguments, records, tr, target).call(procedure);
    return tr;
}

}  // namespace hostdb::dialect
