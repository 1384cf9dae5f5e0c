// precificacao worksheet: resolves a warehouse and a reference table as the
// pricing screen does, loads the worksheet and prints every row.
#include "CliConnection.h"
#include "CliPricing.h"
#include "CliOutput.h"
#include "Command.h"

#include "platform/text/Numbers.h"
#include "pricing/PricingContext.h"

#include <cstdio>
#include <iostream>

namespace {

using pricing::WorksheetField;

std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string jsonValue(const db::Value& v) {
    if (v.isNull())
        return "null";
    if (v.kind() == db::ValueKind::Text)
        return jsonString(v.asText());
    return text::formatNumberInvariant(v.asDouble());
}

void printTsv(const pricing::Worksheet& w) {
    const auto& fields = pricing::worksheetFields();
    for (size_t i = 0; i < fields.size(); ++i)
        std::cout << (i ? "\t" : "") << fields[i].name;
    std::cout << "\n";
    for (int r = 0; r < w.rowCount(); ++r) {
        for (size_t i = 0; i < fields.size(); ++i)
            std::cout << (i ? "\t" : "") << cli::tsvCell(w.value(r, fields[i].field));
        std::cout << "\n";
    }
}

void printJson(const pricing::Worksheet& w) {
    const auto& fields = pricing::worksheetFields();
    std::cout << "[";
    for (int r = 0; r < w.rowCount(); ++r) {
        std::cout << (r ? ",\n " : "\n ") << "{";
        for (size_t i = 0; i < fields.size(); ++i)
            std::cout << (i ? ", " : "") << jsonString(std::string(fields[i].name)) << ": "
                      << jsonValue(w.value(r, fields[i].field));
        std::cout << "}";
    }
    std::cout << (w.rowCount() ? "\n]\n" : "]\n");
}

int runWorksheet(const cli::Args& args) {
    cli::Options options(args, {"settings", "warehouse", "table", "months", "base", "format"}, {});
    if (!options.positional().empty())
        throw cli::UsageError("unexpected argument '" + options.positional()[0] + "'");
    const std::string format = options.value("format", "tsv");
    if (format != "tsv" && format != "json")
        throw cli::UsageError("--format takes tsv or json, not '" + format + "'");
    const cli::WorksheetLoadOptions load = cli::parseWorksheetLoad(options);

    data::TGlobal_Library& library = cli::connect(load.settings);
    cli::PricingMessages messages(/*confirm=*/false, /*yesOption=*/false);
    pricing::PricingContext ctx(library.DBXConnection, messages);
    if (!cli::loadWorksheet(ctx, load))
        return 1;

    if (format == "json")
        printJson(ctx.MemPlanilha);
    else
        printTsv(ctx.MemPlanilha);
    return 0;
}

}  // namespace

PREC_COMMAND("worksheet",
             "worksheet --settings FILE --warehouse W --table N [--months M] [--base 0|1|2|3] [--format tsv|json]",
             runWorksheet);
