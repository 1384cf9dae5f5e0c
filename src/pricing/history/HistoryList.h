#pragma once
// The pricing history as the history page lists it: the applications of a
// period (Q_Historico) with the user's marks, and their product rows
// (Q_HistoricoProduto). The rows live in memory; marks are never written back.
#include "platform/db/Statement.h"

#include <string>
#include <vector>

namespace pricing::history {

struct HistoryEntry {
    int SELECIONA = 0;   // the user's mark: 1 ticked, 0 not
    db::Value ID_HISTORICO_PRECIFICACAO, USUARIO, DATA, ATUALIZOU_TABELA_FILHA, SEQUENCIAL_TABELA_PRECO,
        ATUALIZOU_TABELA_FILHA_STR, TABELA_PRECO_DESCRICAO, NUMERO_TABELA;
};

struct HistoryProduct {
    db::Value ID_HISTORICO_PRECIFICACAO, HIST_PRECIFICACAO_PROD, PRECO_ANTERIOR, TIPO_BASE, BASE_CALCULO, MARGEM,
        PRECO_CALCULADO, PRECO_AJUSTADO, SEQUENCIAL_ITEM_PRECO, CODIGO_PRODUTO, DESCRICAO_PRODUTO;
};

// Told when the lists are reloaded or an entry changes; the page's models
// listen here.
class HistoryObserver {
public:
    virtual ~HistoryObserver() = default;
    virtual void historyAboutToReset() {}
    virtual void historyReset() {}
    virtual void historyEntryChanged(int /*entry*/) {}
};

class HistoryList {
public:
    explicit HistoryList(db::Connection& connection);
    HistoryList(const HistoryList&) = delete;
    HistoryList& operator=(const HistoryList&) = delete;

    // Reopens Q_Historico for the days dataIni..dataFim (times cut off),
    // then, as after every opening of it, Q_HistoricoProduto for the same
    // days. Every mark starts cleared. On failure the lists keep their
    // previous content.
    void open(double dataIni, double dataFim);
    bool isOpen() const { return open_; }

    const std::vector<HistoryEntry>& entries() const { return entries_; }
    const std::vector<HistoryProduct>& products() const { return products_; }
    bool isEmpty() const { return entries_.empty(); }
    // Positions in products() of the rows of entry `entry`, in list order.
    const std::vector<int>& productRows(int entry) const { return productRows_.at(static_cast<size_t>(entry)); }

    void setMark(int entry, bool ticked);

    // The current entry (-1 when there is none).
    int currentEntry() const { return current_; }
    void setCurrentEntry(int entry);
    // Makes the entry whose key reads as `keyText` current; false, and the
    // current entry unchanged, when there is none.
    bool locate(const std::string& keyText);

    // Display updates of the page's lists, suspended during bulk walks.
    void disableControls() { ++controlsDisabled_; }
    void enableControls() { if (controlsDisabled_ > 0) --controlsDisabled_; }
    bool controlsDisabled() const { return controlsDisabled_ > 0; }

    void addObserver(HistoryObserver* o);
    void removeObserver(HistoryObserver* o);

    db::Statement Q_Historico;
    db::Statement Q_HistoricoProduto;

private:
    std::vector<HistoryEntry> entries_;
    std::vector<HistoryProduct> products_;
    std::vector<std::vector<int>> productRows_;   // per entry
    int current_ = -1;
    bool open_ = false;
    int controlsDisabled_ = 0;
    std::vector<HistoryObserver*> observers_;
};

// What the history logic needs of the page's entry list: the entries it
// admits (its filter applied) in its order, collapsing the expanded entries,
// and where the focus goes after a refusal. The screen implements it over its
// grid; the CLI and the tests use WholeHistoryView.
class HistoryView {
public:
    virtual ~HistoryView() = default;
    // Positions in HistoryList::entries(), in the list's order.
    virtual std::vector<int> admittedEntries() const = 0;
    virtual void collapseAll() = 0;
    // The focus to the first day of the period (Data).
    virtual void focusData() = 0;
};

// Every entry in list order; remembers what it was asked.
class WholeHistoryView : public HistoryView {
public:
    explicit WholeHistoryView(const HistoryList& list) : list_(list) {}
    std::vector<int> admittedEntries() const override;
    void collapseAll() override { ++collapseCount; }
    void focusData() override { ++focusDataCount; }
    int collapseCount = 0;
    int focusDataCount = 0;
protected:
    const HistoryList& list_;
};

}  // namespace pricing::history
