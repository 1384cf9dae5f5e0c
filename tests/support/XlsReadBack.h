#pragma once
// Reads an .xls file back with an independent reader (python3-xlrd, run by
// /usr/bin/python3 through tests/support/read_xls.py) and gives the tests
// what it saw: cells with their types, values and formats, merged ranges,
// row outline levels, column widths, and checks of the raw record stream.
#include <array>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct XlsCellInfo {
    std::string type;        // text, number, date, boolean, error, blank
    std::string value;       // numbers and dates as Python's repr of the float
    std::string format;      // number format text ("General", "#,##0.000")
    bool bold = false;
    std::string fontColor;   // "RRGGBB", or "-" for automatic
    std::string fill;        // "RRGGBB" of a solid fill, or "-"
    int alignment = 0;       // 0 general, 1 left, 2 centre, 3 right
    double number() const { return std::strtod(value.c_str(), nullptr); }
};

struct XlsRowInfo {
    int outlineLevel = 0;
    bool hidden = false;
    bool collapsed = false;
};

struct XlsSheetInfo {
    std::string name;
    int rows = 0;
    int columns = 0;
    std::map<std::pair<int, int>, XlsCellInfo> cells;   // (row, column)
    std::vector<std::array<int, 4>> merged;             // first row, last row, first column, last column
    std::map<int, XlsRowInfo> rowInfo;
    std::map<int, int> columnWidths;                    // 1/256 of a character

    bool has(int row, int column) const { return cells.count({row, column}) != 0; }
    // The cell; a test failure and an empty cell when the reader saw none.
    const XlsCellInfo& cell(int row, int column) const;
};

struct XlsBookInfo {
    std::vector<XlsSheetInfo> sheets;
    std::vector<std::string> warnings;   // anything the reader complained about
    int dateMode = -1;
    int largestRecord = 0;               // data bytes of the largest record
    int sstContinues = -1;               // CONTINUE records after the SST
    std::string extsst;                  // "ok" or what is wrong with EXTSST
};

// `rows` limits the cells and row facts read, as "0-3,19999"; empty: all.
// Throws std::runtime_error with the reader's output when it fails.
XlsBookInfo readXls(const std::string& path, const std::string& rows = "");

}  // namespace testsupport
