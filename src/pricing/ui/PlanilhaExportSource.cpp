#include "pricing/ui/PlanilhaExportSource.h"

#include "data/export/DisplayFormat.h"
#include "pricing/ui/grid/BandedGrid.h"
#include "pricing/ui/grid/GroupingProxyModel.h"
#include "pricing/ui/planilha/PlanilhaLayout.h"

#include <QTreeView>

namespace pricing::ui {

namespace {

xls::Color toXls(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

int bandOf(int column) {
    for (const GridColumn& c : planilhaLayout().columns)
        if (c.column == column)
            return c.band;
    return -1;
}

}  // namespace

std::vector<data::ExportBand> PlanilhaExportSource::bands() const {
    std::vector<data::ExportBand> out;
    int lastBand = -1;
    for (int column : grid_.shownColumns()) {
        const int band = bandOf(column);
        if (band != lastBand) {
            const GridBand& b = planilhaLayout().bands[band];
            data::ExportBand e;
            e.caption = b.caption.toStdString();
            if (b.color)
                e.headerColor = toXls(*b.color);
            out.push_back(e);
            lastBand = band;
        }
        ++out.back().columnCount;
    }
    return out;
}

std::vector<data::ExportColumn> PlanilhaExportSource::columns() const {
    std::vector<data::ExportColumn> out;
    for (int column : grid_.shownColumns()) {
        const FieldDef& def = fieldDef(static_cast<WorksheetField>(column));
        const HeaderColumnStyle style = grid_.headerOf(column)->columnStyle(column);
        data::ExportColumn e;
        e.caption = grid_.headerOf(column)->caption(column).toStdString();
        if (style.color)
            e.headerColor = toXls(*style.color);
        e.whiteBoldHeader = style.whiteText;
        e.boldHeader = style.bold && !style.whiteText;
        e.displayFormat = data::fixedDisplayFormat(def.decimals);
        e.kind = def.checkBox                  ? data::ExportColumnKind::Boolean
                 : def.type == FieldType::Text ? data::ExportColumnKind::Text
                                               : data::ExportColumnKind::Number;
        e.widthPixels = grid_.viewOf(column)->header()->sectionSize(column);
        out.push_back(e);
    }
    return out;
}

void PlanilhaExportSource::walkRows(data::ExportRowVisitor& visitor) {
    proxy_.flushPendingRefilter();
    const QVector<int> shown = grid_.shownColumns();
    std::vector<db::Value> values(static_cast<size_t>(shown.size()));
    // Depth first through the groups: every admitted row, expanded or not.
    std::vector<std::pair<QModelIndex, int>> stack{{QModelIndex(), 0}};
    while (!stack.empty()) {
        auto [parent, next] = stack.back();
        if (next >= proxy_.rowCount(parent)) {
            stack.pop_back();
            continue;
        }
        stack.back().second = next + 1;
        const QModelIndex child = proxy_.index(next, 0, parent);
        if (proxy_.isGroup(child)) {
            visitor.groupRow(child.data().toString().toStdString(),
                             child.data(GroupingProxyModel::GroupLevelRole).toInt());
            stack.push_back({child, 0});
            continue;
        }
        const int row = proxy_.mapToSourceRow(child);
        for (int i = 0; i < shown.size(); ++i)
            values[static_cast<size_t>(i)] = worksheet_.value(row, static_cast<WorksheetField>(shown[i]));
        visitor.dataRow(values);
    }
}

}  // namespace pricing::ui
