#pragma once
// What the pricing logic needs of the grid that shows the worksheet: the rows
// it admits (its filter applied, rows of collapsed groups included) in its
// order, suspending and resuming its display, remembering and restoring its
// current row, the wait text of a load, the grouping, and where the focus
// goes after a refusal. The screen implements it over its view; the CLI and
// the tests use WholeWorksheetView or FilteredWorksheetView.
#include "pricing/worksheet/Worksheet.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pricing {

// The inputs of the screen that a refusal gives the focus to.
enum class ScreenInput { Almoxarifado, NumeroTabela, Media, Margem };

// How the grid groups the worksheet (the index of cbAgrupamento).
enum class Grouping {
    FamiliaGrupo = 0,   // DESCRICAO_FAMILIA, then GRUPO_PRODUTO
    Linha = 1,          // DESCRICAO_LINHA only
};

class WorksheetView {
public:
    virtual ~WorksheetView() = default;

    // Worksheet row numbers of the rows the grid admits, in the grid's order.
    virtual std::vector<int> admittedRows() const = 0;

    // Display suspension and current-row memory nest: every suspend is
    // matched by one resume, every remember by one restore.
    virtual void suspendDisplay() = 0;
    virtual void resumeDisplay() = 0;
    virtual void rememberCurrentRow() = 0;
    virtual void restoreCurrentRow() = 0;

    // The grid locked with a wait text while a load runs.
    virtual void showWaitText(const std::string& text) = 0;
    virtual void hideWaitText() = 0;

    virtual void setGrouping(Grouping grouping) = 0;
    virtual void expandAll() = 0;
    // Fits every visible column to its content.
    virtual void fitColumns() = 0;

    virtual void focusInput(ScreenInput input) = 0;
};

// Suspends the display and remembers the current row for a bulk change;
// restores both however the change ends.
class BulkUpdate {
public:
    explicit BulkUpdate(WorksheetView& view) : view_(view) {
        view_.suspendDisplay();
        try {
            view_.rememberCurrentRow();
        } catch (...) {
            view_.resumeDisplay();
            throw;
        }
    }
    // A failure to restore is raised unless another failure is already on
    // its way out: that first one is the message the user reads.
    ~BulkUpdate() noexcept(false) {
        const bool unwinding = std::uncaught_exceptions() > unwinding_;
        try {
            view_.restoreCurrentRow();
        } catch (...) {
            view_.resumeDisplay();
            if (!unwinding)
                throw;
            return;
        }
        view_.resumeDisplay();
    }
    BulkUpdate(const BulkUpdate&) = delete;
    BulkUpdate& operator=(const BulkUpdate&) = delete;
private:
    WorksheetView& view_;
    int unwinding_ = std::uncaught_exceptions();
};

// Every row of the worksheet in load order; the current row is the
// worksheet's. Keeps what it was asked (focus, wait text, grouping,
// suspension depth) so the CLI and tests can look.
class WholeWorksheetView : public WorksheetView {
public:
    explicit WholeWorksheetView(Worksheet& worksheet) : worksheet_(worksheet) {}

    std::vector<int> admittedRows() const override;
    void suspendDisplay() override { ++suspendDepth_; }
    void resumeDisplay() override;
    void rememberCurrentRow() override { remembered_.push_back(worksheet_.currentRow()); }
    void restoreCurrentRow() override;
    void showWaitText(const std::string& text) override;
    void hideWaitText() override { waitText_.reset(); }
    void setGrouping(Grouping g) override { grouping_ = g; }
    void expandAll() override { ++expandCount_; }
    void fitColumns() override { ++fitCount_; }
    void focusInput(ScreenInput input) override { focused_ = input; }

    int suspendDepth() const { return suspendDepth_; }
    int rememberDepth() const { return static_cast<int>(remembered_.size()); }
    const std::optional<std::string>& waitText() const { return waitText_; }
    // Every wait text shown, in order.
    const std::vector<std::string>& waitTextsShown() const { return waitTextsShown_; }
    Grouping grouping() const { return grouping_; }
    int expandCount() const { return expandCount_; }
    int fitCount() const { return fitCount_; }
    std::optional<ScreenInput> focused() const { return focused_; }
    void clearFocus() { focused_.reset(); }

protected:
    Worksheet& worksheet_;

private:
    int suspendDepth_ = 0;
    std::vector<int> remembered_;
    std::optional<std::string> waitText_;
    std::vector<std::string> waitTextsShown_;
    Grouping grouping_ = Grouping::FamiliaGrupo;
    int expandCount_ = 0;
    int fitCount_ = 0;
    std::optional<ScreenInput> focused_;
};

// A grid with a filter: admits the rows the predicate accepts.
class FilteredWorksheetView : public WholeWorksheetView {
public:
    using Predicate = std::function<bool(const Worksheet&, int row)>;
    FilteredWorksheetView(Worksheet& worksheet, Predicate admits)
        : WholeWorksheetView(worksheet), admits_(std::move(admits)) {}
    std::vector<int> admittedRows() const override;
    void setFilter(Predicate admits) { admits_ = std::move(admits); }
private:
    Predicate admits_;
};

}  // namespace pricing
