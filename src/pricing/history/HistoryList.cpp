#include "pricing/history/HistoryList.h"

#include "pricing/history/HistoryStatements.h"

#include <algorithm>
#include <map>

namespace pricing::history {

namespace {

template <class Row, size_t N>
std::vector<Row> copyRows(const db::Statement& q, const std::pair<const char*, db::Value Row::*> (&columns)[N]) {
    int index[N];
    for (size_t c = 0; c < N; ++c) {
        index[c] = q.fieldIndex(columns[c].first);
        if (index[c] < 0)
            q.fieldByName(columns[c].first);   // fails with the data-access layer's message
    }
    std::vector<Row> rows;
    rows.reserve(static_cast<size_t>(q.recordCount()));
    for (long r = 0; r < q.recordCount(); ++r) {
        Row row;
        for (size_t c = 0; c < N; ++c)
            row.*(columns[c].second) = q.row(r)[static_cast<size_t>(index[c])];
        rows.push_back(std::move(row));
    }
    return rows;
}

const std::pair<const char*, db::Value HistoryEntry::*> kEntryColumns[] = {
    {"ID_HISTORICO_PRECIFICACAO", &HistoryEntry::ID_HISTORICO_PRECIFICACAO},
    {"USUARIO", &HistoryEntry::USUARIO},
    {"DATA", &HistoryEntry::DATA},
    {"ATUALIZOU_TABELA_FILHA", &HistoryEntry::ATUALIZOU_TABELA_FILHA},
    {"SEQUENCIAL_TABELA_PRECO", &HistoryEntry::SEQUENCIAL_TABELA_PRECO},
    {"ATUALIZOU_TABELA_FILHA_STR", &HistoryEntry::ATUALIZOU_TABELA_FILHA_STR},
    {"TABELA_PRECO_DESCRICAO", &HistoryEntry::TABELA_PRECO_DESCRICAO},
    {"NUMERO_TABELA", &HistoryEntry::NUMERO_TABELA},
};

const std::pair<const char*, db::Value HistoryProduct::*> kProductColumns[] = {
    {"ID_HISTORICO_PRECIFICACAO", &HistoryProduct::ID_HISTORICO_PRECIFICACAO},
    {"HIST_PRECIFICACAO_PROD", &HistoryProduct::HIST_PRECIFICACAO_PROD},
    {"PRECO_ANTERIOR", &HistoryProduct::PRECO_ANTERIOR},
    {"TIPO_BASE", &HistoryProduct::TIPO_BASE},
    {"BASE_CALCULO", &HistoryProduct::BASE_CALCULO},
    {"MARGEM", &HistoryProduct::MARGEM},
    {"PRECO_CALCULADO", &HistoryProduct::PRECO_CALCULADO},
    {"PRECO_AJUSTADO", &HistoryProduct::PRECO_AJUSTADO},
    {"SEQUENCIAL_ITEM_PRECO", &HistoryProduct::SEQUENCIAL_ITEM_PRECO},
    {"CODIGO_PRODUTO", &HistoryProduct::CODIGO_PRODUTO},
    {"DESCRICAO_PRODUTO", &HistoryProduct::DESCRICAO_PRODUTO},
};

// Each entry's product rows, found in one pass over the products.
std::vector<std::vector<int>> groupProducts(const std::vector<HistoryEntry>& entries,
                                            const std::vector<HistoryProduct>& products) {
    std::vector<std::vector<int>> rows(entries.size());
    std::map<std::string, size_t> entryOfKey;
    for (size_t e = 0; e < entries.size(); ++e)
        entryOfKey.emplace(entries[e].ID_HISTORICO_PRECIFICACAO.asText(), e);
    for (size_t p = 0; p < products.size(); ++p) {
        const auto it = entryOfKey.find(products[p].ID_HISTORICO_PRECIFICACAO.asText());
        if (it != entryOfKey.end())
            rows[it->second].push_back(static_cast<int>(p));
    }
    return rows;
}

}  // namespace

HistoryList::HistoryList(db::Connection& connection) : Q_Historico(connection), Q_HistoricoProduto(connection) {
    Q_Historico.setLines(historicoLines());
    Q_HistoricoProduto.setLines(historicoProdutoLines());
}

void HistoryList::open(double dataIni, double dataFim) {
    Q_Historico.close();
    Q_Historico.paramByName("DATAINI").setDate(dataIni);
    Q_Historico.paramByName("DATAFIM").setDate(dataFim);
    Q_Historico.open();
    auto entries = copyRows<HistoryEntry>(Q_Historico, kEntryColumns);

    // Q_HistoricoAfterOpen: the product rows of the same days.
    Q_HistoricoProduto.close();
    Q_HistoricoProduto.paramByName("DATAINI").setDate(dataIni);
    Q_HistoricoProduto.paramByName("DATAFIM").setDate(dataFim);
    Q_HistoricoProduto.open();
    auto products = copyRows<HistoryProduct>(Q_HistoricoProduto, kProductColumns);

    for (auto* o : observers_)
        o->historyAboutToReset();
    productRows_ = groupProducts(entries, products);
    entries_ = std::move(entries);
    products_ = std::move(products);
    current_ = entries_.empty() ? -1 : 0;
    open_ = true;
    for (auto* o : observers_)
        o->historyReset();
}

void HistoryList::setMark(int entry, bool ticked) {
    entries_.at(static_cast<size_t>(entry)).SELECIONA = ticked ? 1 : 0;
    for (auto* o : observers_)
        o->historyEntryChanged(entry);
}

void HistoryList::setCurrentEntry(int entry) {
    if (entry >= -1 && entry < static_cast<int>(entries_.size()))
        current_ = entry;
}

bool HistoryList::locate(const std::string& keyText) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].ID_HISTORICO_PRECIFICACAO.asText() == keyText) {
            current_ = static_cast<int>(i);
            return true;
        }
    return false;
}

void HistoryList::addObserver(HistoryObserver* o) { observers_.push_back(o); }

void HistoryList::removeObserver(HistoryObserver* o) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

std::vector<int> WholeHistoryView::admittedEntries() const {
    std::vector<int> all(list_.entries().size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<int>(i);
    return all;
}

}  // namespace pricing::history
