// precificacao history: the applications of prices of a period with their
// product rows, as the history page lists them.
#include "CliConnection.h"
#include "CliPricing.h"
#include "CliOutput.h"
#include "Command.h"

#include "platform/text/DateTime.h"
#include "platform/text/Numbers.h"
#include "pricing/history/HistoryCommands.h"

#include <cstdio>
#include <iostream>

namespace {

namespace history = pricing::history;

double parseDay(const std::string& option, const std::string& value) {
    int d = 0, m = 0, y = 0;
    char end = 0;
    if (std::sscanf(value.c_str(), "%d/%d/%d%c", &d, &m, &y, &end) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        throw cli::UsageError("--" + option + " takes a date DD/MM/YYYY, not '" + value + "'");
    const double days = text::encodeDate(y, m, d);
    const text::CivilDateTime back = text::decodeDateTime(days);
    if (back.day != d || back.month != m || back.year != y)
        throw cli::UsageError("--" + option + ": '" + value + "' is not a date");
    return days;
}

int runHistory(const cli::Args& args) {
    cli::Options options(args, {"settings", "from", "to"}, {});
    if (!options.positional().empty())
        throw cli::UsageError("unexpected argument '" + options.positional()[0] + "'");
    const double from = parseDay("from", options.required("from"));
    const double to = parseDay("to", options.required("to"));

    data::TGlobal_Library& library = cli::connect(options.required("settings"));
    cli::PricingMessages messages(false);
    pricing::PricingContext ctx(library.DBXConnection, messages);
    ctx.inputs.Data = from;
    ctx.inputs.DataFinal = to;
    history::HistoryList list(library.DBXConnection);
    history::WholeHistoryView view(list);
    if (!history::LocalizaHistorico(ctx, list, view))
        return 1;

    // Each entry, then its product rows, in the pages' column order.
    std::cout << "ENTRY\tID_HISTORICO_PRECIFICACAO\tTabela Base\tDescrição\tUsuário\tData\tAtualizou Tabelas Filhas\n";
    std::cout << "PRODUCT\tID_HISTORICO_PRECIFICACAO\tProduto\tDescrição\tPreço Anterior\tTipo Base\tBase Cálculo\t"
                 "Margem\tPreço Calculado\tPreço Ajustado\n";
    for (int entry = 0; entry < static_cast<int>(list.entries().size()); ++entry) {
        const auto& e = list.entries()[static_cast<size_t>(entry)];
        std::cout << "ENTRY\t" << cli::tsvCell(e.ID_HISTORICO_PRECIFICACAO) << "\t" << cli::tsvCell(e.NUMERO_TABELA) << "\t"
                  << cli::tsvCell(e.TABELA_PRECO_DESCRICAO) << "\t" << cli::tsvCell(e.USUARIO) << "\t" << cli::tsvCell(e.DATA) << "\t"
                  << cli::tsvCell(e.ATUALIZOU_TABELA_FILHA_STR) << "\n";
        for (int i : list.productRows(entry)) {
            const auto& p = list.products()[static_cast<size_t>(i)];
            std::cout << "PRODUCT\t" << cli::tsvCell(p.ID_HISTORICO_PRECIFICACAO) << "\t" << cli::tsvCell(p.CODIGO_PRODUTO) << "\t"
                      << cli::tsvCell(p.DESCRICAO_PRODUTO) << "\t" << cli::tsvCell(p.PRECO_ANTERIOR) << "\t" << cli::tsvCell(p.TIPO_BASE)
                      << "\t" << cli::tsvCell(p.BASE_CALCULO) << "\t" << cli::tsvCell(p.MARGEM) << "\t" << cli::tsvCell(p.PRECO_CALCULADO)
                      << "\t" << cli::tsvCell(p.PRECO_AJUSTADO) << "\n";
        }
    }
    return 0;
}

}  // namespace

PREC_COMMAND("history", "history --settings FILE --from DD/MM/YYYY --to DD/MM/YYYY", runHistory);
