// The dialect front end alone: tokenizer, commands, blocks and translation.
#include "FuzzTargets.h"

#include "platform/db/DbError.h"
#include "platform/hostdb/dialect/Command.h"

namespace fuzz {

namespace {

void appendSteps(std::string& out, const std::vector<hostdb::dialect::BlockStep>& steps) {
    for (const auto& step : steps) {
        out += "\n" + step.sql.sql;
        appendSteps(out, step.body);
    }
}

}  // namespace

std::string translator(std::string_view input) {
    try {
        const hostdb::dialect::Command command = hostdb::dialect::parseCommand(input);
        std::string out = command.sql.sql;
        appendSteps(out, command.block);
        return out;
    } catch (const db::DbError& e) {
        return e.what();
    }
}

}  // namespace fuzz
