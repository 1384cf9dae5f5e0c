// The dialect front end alone: tokenizer, commands, blocks and translation.
#include "FuzzTargets.h"

#include "platform/db/DbError.h"
#include "platform/dialect/Command.h"

namespace fuzz {

namespace {

void appendSteps(std::string& out, const std::vector<dialect::BlockStep>& steps) {
    for (const auto& step : steps) {
        out += "\n" + step.sql.sql;
        appendSteps(out, step.body);
    }
}

}  // namespace

std::string translator(std::string_view input) {
    try {
        const dialect::Command command = dialect::parseCommand(input);
        std::string out = command.sql.sql;
        appendSteps(out, command.block);
        return out;
    } catch (const db::DbError& e) {
        return e.what();
    }
}

}  // namespace fuzz
