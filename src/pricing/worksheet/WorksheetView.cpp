/*
 * Implements views that need no real grid: admitted rows are computed from the worksheet at each
 * call, and unmatched resumes or restores throw std::logic_error.
 */
#include "pricing/worksheet/WorksheetView.h"

#include <stdexcept>

namespace pricing {

std::vector<int> WholeWorksheetView::admittedRows() const {
    std::vector<int> rows(static_cast<size_t>(worksheet_.rowCount()));
    for (int r = 0; r < worksheet_.rowCount(); ++r)
        rows[static_cast<size_t>(r)] = r;
    return rows;
}

void WholeWorksheetView::resumeDisplay() {
    // Checked before the decrement, so an unmatched resume leaves the depth at zero.
    if (suspendDepth_ == 0)
        throw std::logic_error("display resumed more often than suspended");
    --suspendDepth_;
}

void WholeWorksheetView::restoreCurrentRow() {
    if (remembered_.empty())
        throw std::logic_error("current row restored without being remembered");
    const int row = remembered_.back();
    // Popped even if the row no longer exists, so nested remembers and restores stay paired.
    remembered_.pop_back();
    // The worksheet may have been emptied meanwhile.
    if (row >= 0 && row < worksheet_.rowCount())
        worksheet_.setCurrentRow(row);
}

void WholeWorksheetView::showWaitText(const std::string& text) {
    waitText_ = text;
    waitTextsShown_.push_back(text);
}

std::vector<int> FilteredWorksheetView::admittedRows() const {
    std::vector<int> rows;
    // An empty predicate admits every row; calling it would throw std::bad_function_call.
    for (int r = 0; r < worksheet_.rowCount(); ++r)
        if (!admits_ || admits_(worksheet_, r))
            rows.push_back(r);
    return rows;
}

}  // namespace pricing
