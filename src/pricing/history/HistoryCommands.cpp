#include "pricing/history/HistoryCommands.h"

#include "pricing/OperationCommits.h"
#include "pricing/children/ScreenRepricing.h"
#include "pricing/history/HistoryStatements.h"

#include <cmath>

namespace pricing::history {

namespace {

// Suspends the list's display and remembers its current entry; restores
// both however the walk ends.
class HistoryWalk {
public:
    explicit HistoryWalk(HistoryList& list) : list_(list), remembered_(list.currentEntry()) {
        list_.disableControls();
    }
    ~HistoryWalk() {
        list_.setCurrentEntry(remembered_);
        list_.enableControls();
    }
    HistoryWalk(const HistoryWalk&) = delete;
    HistoryWalk& operator=(const HistoryWalk&) = delete;
private:
    HistoryList& list_;
    int remembered_;
};

// Locates an admitted entry again by its key; true when it is marked.
bool marcada(HistoryList& list, int entry) {
    const std::string key = list.entries()[static_cast<size_t>(entry)].ID_HISTORICO_PRECIFICACAO.asText();
    return list.locate(key) && list.entries()[static_cast<size_t>(list.currentEntry())].SELECIONA == 1;
}

}  // namespace

bool LocalizaHistorico(PricingContext& ctx, HistoryList& list, HistoryView& view) {
    if (ctx.inputs.Data == 0 || ctx.inputs.DataFinal == 0) {
        ctx.messages.warning("Data Inicial e Data Final não podem ser nulas!");
        view.focusData();
        return false;
    }
    if (std::floor(ctx.inputs.DataFinal) < std::floor(ctx.inputs.Data)) {
        ctx.messages.warning("Data inicial não pode ser maior que a final!");
        view.focusData();
        return false;
    }
    list.open(ctx.inputs.Data, ctx.inputs.DataFinal);
    return true;
}

int ContaHistoricosSelecionados(HistoryList& list, HistoryView& view) {
    HistoryWalk walk(list);
    int count = 0;
    for (int entry : view.admittedEntries())
        if (marcada(list, entry))
            ++count;
    return count;
}

bool btnDesfazerAtualizacaoClick(PricingContext& ctx, HistoryList& list, HistoryView& view,
                                 children::ChildPriceEvaluator& evaluator, Progress& progress,
                                 std::optional<double> empresa) {
    if (list.isEmpty())
        return false;
    const int marks = ContaHistoricosSelecionados(list, view);
    if (marks == 0) {
        ctx.messages.warning("Não foi selecionado um registro.");
        return false;
    }
    if (marks > 1) {
        ctx.messages.warning("É permitido selecionar apenas um registro para desfazer a atualização .");
        return false;
    }
    if (!ctx.messages.confirm("Deseja desfazer o Processo de Atualização do Registro Selecionado?"))
        return false;
    progress.working();

    view.collapseAll();
    {
        HistoryWalk walk(list);
        OperationCommits commits(ctx.connection);
        for (int entry : view.admittedEntries()) {
            if (!marcada(list, entry))
                continue;
            const HistoryEntry current = list.entries()[static_cast<size_t>(list.currentEntry())];
            // The entry's own table, whatever the screen has chosen since.
            const children::TabelaReprecificada tabela =
                children::TabelaPorChave(ctx.connection, current.SEQUENCIAL_TABELA_PRECO, empresa);
            {
                db::Statement desfaz(ctx.connection);
                desfaz.setLines(desfazerLines());
                desfaz.paramByName("ID_HISTORICO_PRECIFICACAO").setFloat(current.ID_HISTORICO_PRECIFICACAO.asDouble());
                commits.group().unit([&] { desfaz.execSQL(); });
            }
            children::AtualizaTabelasFilhas(ctx, evaluator, tabela, &progress, commits.group());
        }
        commits.finish();
    }
    LocalizaHistorico(ctx, list, view);
    ctx.messages.information(kDesfazerConcluido);
    return true;
}

std::optional<double> DataDoHistorico(db::Connection& connection, double idHistorico) {
    db::Statement q(connection);
    q.addLine("SELECT TRUNC(DATA) DATA FROM KALDO_VEN.HISTORICO_PRECIFICACAO ");
    q.addLine(" WHERE ID_HISTORICO_PRECIFICACAO = :ID_HISTORICO_PRECIFICACAO");
    q.paramByName("ID_HISTORICO_PRECIFICACAO").setFloat(idHistorico);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.fieldByName("DATA").asDateTime();
}

}  // namespace pricing::history
