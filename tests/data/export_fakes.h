#pragma once
// Fakes for the grid export tests: a grid given as bands, columns and rows,
// and a save dialog that answers from a script.
#include "data/export/ExportFileChooser.h"
#include "data/export/GridExportSource.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace exporttest {

struct GridRow {
    std::optional<std::pair<std::string, int>> group;   // caption and level of a group row
    std::vector<db::Value> values;                      // a data row

    static GridRow groupRow(std::string caption, int level) { return {std::make_pair(std::move(caption), level), {}}; }
    static GridRow dataRow(std::vector<db::Value> values) { return {std::nullopt, std::move(values)}; }
};

class ScriptedGrid : public data::GridExportSource {
public:
    std::vector<data::ExportBand> bandList;
    std::vector<data::ExportColumn> columnList;
    std::vector<GridRow> rows;

    std::vector<data::ExportBand> bands() const override { return bandList; }
    std::vector<data::ExportColumn> columns() const override { return columnList; }
    void walkRows(data::ExportRowVisitor& visitor) override {
        for (const GridRow& r : rows) {
            if (r.group)
                visitor.groupRow(r.group->first, r.group->second);
            else
                visitor.dataRow(r.values);
        }
    }
};

class ScriptedChooser : public data::ExportFileChooser {
public:
    explicit ScriptedChooser(std::string answer) : answer(std::move(answer)) {}
    std::string chooseSaveFile(const data::SaveFileDialogOptions& options) override {
        asked.push_back(options);
        return answer;
    }
    std::string answer;
    std::vector<data::SaveFileDialogOptions> asked;
};

}  // namespace exporttest
