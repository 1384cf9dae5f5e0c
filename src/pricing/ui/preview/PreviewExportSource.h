#pragma once
// The preview as the grid export reads it: a group row per child table (its
// number, description, formula and counts) and its products under it, in the
// tree's order with its filter applied.
#include "data/export/GridExportSource.h"

class QAbstractItemModel;

namespace pricing::ui {

class PreviewTreeModel;

class PreviewExportSource final : public data::GridExportSource {
public:
    // `shown` is the model the tree shows (sorted and filtered) over `model`.
    PreviewExportSource(const PreviewTreeModel& model, const QAbstractItemModel& shown)
        : model_(model), shown_(shown) {}

    std::vector<data::ExportBand> bands() const override { return {}; }
    std::vector<data::ExportColumn> columns() const override;
    void walkRows(data::ExportRowVisitor& visitor) override;

private:
    const PreviewTreeModel& model_;
    const QAbstractItemModel& shown_;
};

}  // namespace pricing::ui
