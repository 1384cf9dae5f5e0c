// precificacao sql: one statement or PL/SQL block on the module's connection.
#include "CliConnection.h"
#include "CliOutput.h"
#include "Command.h"

#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"

#include <iostream>

namespace {

db::Value bindValue(const std::string& text) {
    if (text == "null" || text == "NULL")
        return db::Value();
    if (auto n = text::parseNumberInvariant(text))
        return db::Value::number(*n);
    if (auto d = text::parseDateTime(text))
        return db::Value::dateTime(*d);
    return db::Value::text(text);
}

int runSql(const cli::Args& args) {
    cli::Options options(args, {"settings"}, {}, {"bind"});
    if (options.positional().size() != 1)
        throw cli::UsageError("give exactly one statement");
    data::TGlobal_Library& library = cli::connect(options.required("settings"));
    db::Statement q(library.DBXConnection);
    q.setText(options.positional()[0]);
    for (const auto& b : options.values("bind")) {
        const size_t eq = b.find('=');
        if (eq == std::string::npos || eq == 0)
            throw cli::UsageError("--bind takes name=value, not '" + b + "'");
        q.paramByName(b.substr(0, eq)).setValue(bindValue(b.substr(eq + 1)));
    }
    try {
        q.open();
    } catch (const db::DbError& e) {
        std::cerr << e.what() << "\n";
        return 3;
    }
    if (q.fieldCount() == 0) {
        std::cout << q.rowsAffected() << "\n";
        return 0;
    }
    for (int i = 0; i < q.fieldCount(); ++i)
        std::cout << (i ? "\t" : "") << q.columns()[i].name;
    std::cout << "\n";
    for (q.first(); !q.eof(); q.next()) {
        for (int i = 0; i < q.fieldCount(); ++i)
            std::cout << (i ? "\t" : "") << cli::tsvCell(q.field(i).value());
        std::cout << "\n";
    }
    return 0;
}

}  // namespace

PREC_COMMAND("sql", "sql --settings FILE [--bind name=value]... \"STATEMENT\"", runSql);
