#pragma once
// The worksheet grid as the grid export reads it: its bands and shown
// columns with their headers, formats and widths, and every admitted row in
// the grid's order under its group rows, all groups expanded.
#include "data/export/GridExportSource.h"
#include "pricing/worksheet/Worksheet.h"

namespace pricing::ui {

class BandedGrid;
class GroupingProxyModel;

class PlanilhaExportSource final : public data::GridExportSource {
public:
    PlanilhaExportSource(const Worksheet& worksheet, BandedGrid& grid, GroupingProxyModel& proxy)
        : worksheet_(worksheet), grid_(grid), proxy_(proxy) {}

    std::vector<data::ExportBand> bands() const override;
    std::vector<data::ExportColumn> columns() const override;
    void walkRows(data::ExportRowVisitor& visitor) override;

private:
    const Worksheet& worksheet_;
    BandedGrid& grid_;
    GroupingProxyModel& proxy_;
};

}  // namespace pricing::ui
