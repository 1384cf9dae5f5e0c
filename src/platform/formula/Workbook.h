#pragma once
// A workbook used only to evaluate formulas: worksheets of cells holding
// numbers, texts or formulas, and defined names bound to cells, so that a
// formula may read other cells by name. Never loaded, saved or shown.
//
// Calculation is explicit (recalculate) and remembers whether anything
// changed since the last one, so repeated recalculations cost nothing.
// Compiled formulas are kept by their text: setting the same formula on
// many rows parses it once.
#include "platform/formula/Formula.h"
#include "platform/formula/Value.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace formula {

// A workbook operation that cannot be done; the message is for the user.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A cell: worksheet index, column from 0 ("A"), row from 1 as written in "B8".
struct CellAddress {
    int sheet = 0;
    int column = 0;
    int row = 1;
};

constexpr std::uint32_t fontBlue = 0x0000FF;   // font colours as 0xRRGGBB

class Workbook {
public:
    Workbook();   // one worksheet, "Sheet1"

    int sheetCount() const { return static_cast<int>(sheets_.size()); }
    const std::string& sheetName(int sheet) const;

    // Empties every cell of a worksheet: values, formulas, texts and colours.
    void clearSheet(int sheet);

    // Index of a defined name (without regard to case), or -1.
    int findName(std::string_view name) const;
    // Defines `name` for the cell of `reference`, an absolute reference such
    // as "Sheet1!$B$8". Throws WorkbookError for a name already defined, an
    // invalid name or reference, or an unknown worksheet.
    int addName(const std::string& name, const std::string& reference);
    const std::string& nameReference(int index) const;
    CellAddress nameCell(int index) const;

    void setCellText(CellAddress cell, std::string text);
    void setCellFontColor(CellAddress cell, std::uint32_t rgb);
    // Font colour set on a cell; nullopt when none was set.
    std::optional<std::uint32_t> cellFontColor(CellAddress cell) const;
    // What a cell shows: its number or text, or its formula's last result.
    Value cellValue(CellAddress cell) const;
    // The formula text of a cell; empty when it holds none.
    std::string cellFormula(CellAddress cell) const;

    // Throw WorkbookError when `name` is not defined.
    void setNameValue(std::string_view name, double value);
    // Throws SyntaxError, leaving the cell as it was, when `formulaText` is
    // not a valid formula.
    void setNameFormula(std::string_view name, std::string_view formulaText);

    // Calculates every formula, unless nothing changed since the last time.
    void recalculate();
    // The value of a name's cell, calculated if needed.
    Value nameValue(std::string_view name);
    // The name's cell read as a number: a number as it is, a text read in the
    // locale's number format (0 when it is not a number). Throws
    // WorkbookError for an empty cell, a truth value or an error value, with
    // a message for the user that names the unknown names behind a #NAME?.
    double nameAsNumber(std::string_view name);

    // Work done so far, for tests and benchmarks.
    struct Statistics {
        size_t compilations = 0;        // formula texts parsed
        size_t calculations = 0;        // recalculations that did work
        size_t formulaEvaluations = 0;  // formula cells evaluated
    };
    const Statistics& statistics() const { return statistics_; }

private:
    struct Cell {
        enum class Content { Empty, Constant, Formula } content = Content::Empty;
        Value value;          // the constant, or the formula's last result
        Formula formula;
        std::optional<std::uint32_t> fontColor;
        std::uint64_t pass = 0;   // calculation pass that computed `value`
        bool evaluating = false;
        bool circular = false;
    };
    struct Name {
        std::string name;
        std::string reference;
        CellAddress cell;
    };
    struct CachedFormula {
        Formula formula;
        std::string error;   // the SyntaxError's detail when not a formula
        int errorPosition = 0;
    };

    static std::uint64_t key(CellAddress c);
    CellAddress checkedAddress(CellAddress c) const;
    const Name& requireName(std::string_view name) const;
    Formula compiled(std::string_view text);
    Value referenceValue(const Reference& r, int sheet, int depth);
    const Value& calculate(Cell& cell, int sheet, int depth);
    void unknownNames(const Cell& cell, std::vector<std::string>& names, std::vector<std::string>& functions,
                      int depth) const;

    std::vector<std::string> sheets_;
    std::vector<Name> names_;
    std::unordered_map<std::uint64_t, Cell> cells_;
    std::unordered_map<std::string, CachedFormula> cache_;
    bool dirty_ = false;
    std::uint64_t pass_ = 0;
    Statistics statistics_;
};

}  // namespace formula
