#pragma once
// The worksheet logic's view of the screen's grid: the rows the grid admits
// (its filter applied, collapsed groups included) in its order, display
// suspension, the current row kept across bulk walks, the wait text (with a
// busy cursor for as long as it shows), the grouping and where the focus
// goes after a refusal.
#include "pricing/worksheet/WorksheetView.h"

#include <functional>
#include <vector>

namespace pricing::ui {

class BandedGrid;
class GroupingProxyModel;

class PlanilhaView final : public WorksheetView {
public:
    // Worksheet rows are the proxy's source rows.
    PlanilhaView(Worksheet& worksheet, BandedGrid& grid, GroupingProxyModel& proxy,
                 std::function<void(ScreenInput)> focus);
    ~PlanilhaView() override;

    std::vector<int> admittedRows() const override;
    void suspendDisplay() override;
    void resumeDisplay() override;
    void rememberCurrentRow() override;
    void restoreCurrentRow() override;
    void showWaitText(const std::string& text) override;
    void hideWaitText() override;
    void setGrouping(Grouping grouping) override;
    void expandAll() override;
    void fitColumns() override;
    void focusInput(ScreenInput input) override;

private:
    struct Remembered {
        int row;
        int column;
    };
    Worksheet& worksheet_;
    BandedGrid& grid_;
    GroupingProxyModel& proxy_;
    std::function<void(ScreenInput)> focus_;
    std::vector<Remembered> remembered_;
    int busyCursors_ = 0;
};

}  // namespace pricing::ui
