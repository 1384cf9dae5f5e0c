// precificacao preview: what applying prices to the same selection as
// `precificacao apply` would do to every direct child table, as tab-separated
// lines: one per child table, then one per product of it. Writes nothing.
#include "CliConnection.h"
#include "CliPricing.h"
#include "Command.h"

#include "platform/text/Numbers.h"
#include "pricing/children/FormulaPriceEvaluator.h"
#include "pricing/preview/ChildTablesPreview.h"

#include <iostream>

namespace {

std::string optional(const std::optional<double>& v, int decimals) {
    return v ? text::formatFixedInvariant(*v, decimals) : std::string();
}

// Tabs and line ends inside a field would break the line.
std::string field(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n')
            c = ' ';
    return s;
}

void printPreview(const pricing::PreviaFilhas& previa, std::ostream& out) {
    out << "#TABELA\tNUMERO\tDESCRICAO\tFORMULA\tATUALIZADOS\tINSERIDOS\tEXCLUIDOS\tINALTERADOS\tFALHAS\t"
           "MENOR_VARIACAO\tMEDIA_VARIACAO\tMAIOR_VARIACAO\tFALHA\tNAO_REPRECIFICADA\n";
    out << "#PRODUTO\tCODIGO\tDESCRICAO\tPRECO_ATUAL\tPRECO_NOVO\tVARIACAO\tACAO\tSITUACAO\tMARCAS\n";
    for (const auto& t : previa.tabelas) {
        out << "TABELA\t" << t.numeroTabela << '\t' << field(t.descricao) << '\t' << field(t.formulaLinha) << '\t'
            << t.atualizados << '\t' << t.inseridos << '\t' << t.excluidos << '\t' << t.inalterados << '\t'
            << t.falhas << '\t' << optional(t.menorVariacao, 2) << '\t' << optional(t.mediaVariacao, 2) << '\t'
            << optional(t.maiorVariacao, 2) << '\t' << field(t.falha) << '\t' << field(t.naoReprecificada) << '\n';
        for (const auto& p : t.produtos) {
            std::string marcas;
            if (p.abaixoDoCusto)
                marcas = "ABAIXO_DO_CUSTO";
            if (p.alemDoLimite)
                marcas += (marcas.empty() ? "" : ",") + std::string("ALEM_DO_LIMITE");
            out << "PRODUTO\t" << p.codigoProduto << '\t' << field(p.descricao) << '\t' << optional(p.precoAtual, 4)
                << '\t' << optional(p.precoNovo, 4) << '\t' << optional(p.variacao, 2) << '\t'
                << pricing::textoAcao(p.acao) << '\t' << (p.situacao ? std::to_string(*p.situacao) : "") << '\t'
                << marcas << '\n';
        }
    }
}

int runPreview(const cli::Args& args) {
    std::vector<std::string> valued = cli::selectionValuedOptions();
    valued.push_back("threshold");
    cli::Options options(args, valued, cli::selectionFlags());
    const cli::Selection selection = cli::parseSelection(options);
    const double threshold = options.number("threshold", pricing::kLimiteVariacaoPadrao);
    if (!(threshold >= 0))
        throw cli::UsageError("--threshold takes a percentage not below 0");

    data::TGlobal_Library& library = cli::connect(selection.load.settings);
    cli::PricingMessages messages(false);
    pricing::PricingContext ctx(library.DBXConnection, messages);
    if (!cli::prepareSelection(ctx, selection))
        return 1;

    pricing::children::FormulaPriceEvaluator evaluator;
    const auto previa = pricing::PreVisualizaFilhas(ctx, evaluator, threshold);
    if (!previa)
        return 1;
    printPreview(*previa, std::cout);
    return 0;
}

}  // namespace

PREC_COMMAND("preview",
             "preview --settings FILE --warehouse W --table N [--months M] [--base 0|1|2|3] (--all | --products "
             "CODE,CODE...) [--margin P] [--recalculate] [--prices FILE.tsv] "
             "[--round STEP [--ending E] [--direction nearest|up|down]] [--threshold PERCENT]",
             runPreview);
