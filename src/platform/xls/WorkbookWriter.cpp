// Lays out the Workbook stream: the workbook globals (fonts, formats, cell
// styles, palette, sheet list, shared strings) followed by one worksheet
// substream per sheet. Sheets are written first, into their own buffers, so
// that the globals know the shared-string counts and the sheets' offsets.
#include "platform/xls/Records.h"
#include "platform/xls/Utf16.h"
#include "platform/xls/WorkbookData.h"

#include <algorithm>
#include <map>

namespace xls::detail {

namespace {

// XF 0-14 are the style XFs every workbook carries, XF 15 the default cell
// XF; a workbook style n is cell XF 15 + n (style 0, the default, is XF 15).
constexpr std::uint16_t kFirstCellXf = 15;
// Custom number formats take FORMAT indices from 164 on.
constexpr std::uint16_t kFirstCustomFormat = 164;
// FONT index 4 does not exist in the format: the fifth record is index 5.
constexpr std::uint16_t kFirstCustomFont = 5;
// Streams shorter than this would go to the compound file's short-sector
// area, where some readers do not look for a workbook.
constexpr std::size_t kMinimumStreamSize = 4096;
constexpr std::size_t kRowsPerBlock = 32;

struct StyleTable {
    std::vector<record::Font> fonts;                                 // from index 5
    std::vector<std::pair<std::uint16_t, std::u16string>> formats;   // index, text
    std::vector<record::Xf> cellXfs;                                 // one per workbook style
};

StyleTable buildStyleTable(const WorkbookTables& tables) {
    StyleTable table;
    std::map<std::string, std::uint16_t> formatIndex;
    for (const Style& style : tables.styles) {
        record::Xf xf;
        const record::Font font{style.bold,
                                style.fontColor ? tables.palette.find(*style.fontColor) : record::kAutomaticColor};
        if (font != record::Font{}) {
            auto found = std::find(table.fonts.begin(), table.fonts.end(), font);
            if (found == table.fonts.end())
                found = table.fonts.insert(table.fonts.end(), font);
            xf.font = static_cast<std::uint16_t>(kFirstCustomFont + (found - table.fonts.begin()));
        }
        if (!style.numberFormat.empty() && style.numberFormat != "General") {
            auto [at, added] = formatIndex.try_emplace(
                style.numberFormat, static_cast<std::uint16_t>(kFirstCustomFormat + formatIndex.size()));
            if (added)
                table.formats.emplace_back(at->second, utf8ToUtf16(style.numberFormat));
            xf.format = at->second;
        }
        switch (style.alignment) {
        case HorizontalAlignment::General: xf.horizontalAlignment = 0; break;
        case HorizontalAlignment::Left: xf.horizontalAlignment = 1; break;
        case HorizontalAlignment::Center: xf.horizontalAlignment = 2; break;
        case HorizontalAlignment::Right: xf.horizontalAlignment = 3; break;
        }
        if (style.fillColor)
            xf.fillColor = tables.palette.find(*style.fillColor);
        table.cellXfs.push_back(xf);
    }
    return table;
}

std::uint16_t xfOf(std::uint16_t style) { return static_cast<std::uint16_t>(kFirstCellXf + style); }

void writeCell(RecordWriter& w, std::uint16_t row, const Cell& cell, std::uint32_t& sharedStringReferences) {
    const std::uint16_t xf = xfOf(cell.style);
    switch (cell.kind) {
    case CellKind::Number:
        if (const auto rk = record::encodeRk(cell.number))
            record::writeRK(w, row, cell.column, xf, *rk);
        else
            record::writeNUMBER(w, row, cell.column, xf, cell.number);
        break;
    case CellKind::Text:
        record::writeLABELSST(w, row, cell.column, xf, cell.sharedString);
        ++sharedStringReferences;
        break;
    case CellKind::Boolean:
        record::writeBOOLERR(w, row, cell.column, xf, cell.boolean ? 1 : 0, false);
        break;
    case CellKind::Error:
        record::writeBOOLERR(w, row, cell.column, xf, cell.error, true);
        break;
    case CellKind::Blank:
        record::writeBLANK(w, row, cell.column, xf);
        break;
    }
}

std::vector<std::uint8_t> writeSheet(const SheetData& sheet, bool selected, std::uint32_t& sharedStringReferences) {
    std::vector<std::uint8_t> out;
    RecordWriter w(out);
    record::writeBOF(w, record::kWorksheet);

    int maxLevel = 0;
    std::size_t firstRow = sheet.rows.size(), endRow = 0;
    int firstColumn = kMaxColumns, endColumn = 0;
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const RowData& row = sheet.rows[r];
        maxLevel = std::max<int>(maxLevel, row.outlineLevel);
        if (row.cells.empty())
            continue;
        firstRow = std::min(firstRow, r);
        endRow = r + 1;
        firstColumn = std::min<int>(firstColumn, row.cells.front().column);
        endColumn = std::max<int>(endColumn, row.cells.back().column + 1);
    }
    if (endRow == 0)
        firstRow = 0, firstColumn = 0;

    record::writeGUTS(w, maxLevel);
    record::writeWSBOOL(w);
    record::writeDEFCOLWIDTH(w, 8);
    for (const auto& [column, width] : sheet.widths)
        record::writeCOLINFO(w, column, column, width, kFirstCellXf);
    record::writeDIMENSIONS(w, static_cast<std::uint32_t>(firstRow), static_cast<std::uint32_t>(endRow),
                            static_cast<std::uint16_t>(firstColumn), static_cast<std::uint16_t>(endColumn));

    // Row blocks: the ROW records of up to 32 rows, then their cells.
    for (std::size_t block = 0; block < sheet.rows.size(); block += kRowsPerBlock) {
        const std::size_t end = std::min(sheet.rows.size(), block + kRowsPerBlock);
        for (std::size_t r = block; r < end; ++r) {
            const RowData& row = sheet.rows[r];
            if (!row.used())
                continue;
            const std::uint16_t first = row.cells.empty() ? 0 : row.cells.front().column;
            const std::uint16_t last = row.cells.empty() ? 0 : row.cells.back().column + 1;
            record::writeROW(w, static_cast<std::uint16_t>(r), first, last, row.outlineLevel);
        }
        for (std::size_t r = block; r < end; ++r)
            for (const Cell& cell : sheet.rows[r].cells)
                writeCell(w, static_cast<std::uint16_t>(r), cell, sharedStringReferences);
    }

    record::writeWINDOW2(w, selected);
    record::writeMERGEDCELLS(w, sheet.merges);
    record::writeEOF(w);
    return out;
}

void writeStyleXfs(RecordWriter& w) {
    record::Xf normal;
    normal.styleXf = true;
    record::writeXF(w, normal);
    record::Xf inherited = normal;
    inherited.inheritAll = true;
    for (int i = 1; i < kFirstCellXf; ++i)
        record::writeXF(w, inherited);
}

void patchU32(std::vector<std::uint8_t>& out, std::size_t position, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[position + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> buildWorkbookStream(const WorkbookTables& tables,
                                              const std::vector<const SheetData*>& sheets) {
    const StyleTable styles = buildStyleTable(tables);

    std::uint32_t sharedStringReferences = 0;
    std::vector<std::vector<std::uint8_t>> sheetStreams;
    for (std::size_t i = 0; i < sheets.size(); ++i)
        sheetStreams.push_back(writeSheet(*sheets[i], i == 0, sharedStringReferences));

    std::vector<std::uint8_t> out;
    RecordWriter w(out);
    record::writeBOF(w, record::kGlobals);
    record::writeCODEPAGE(w);
    record::writeWINDOW1(w);
    record::writeDATEMODE(w);

    for (int i = 0; i < 4; ++i)
        record::writeFONT(w, record::Font{});
    for (const record::Font& font : styles.fonts)
        record::writeFONT(w, font);
    if (styles.fonts.empty())
        record::writeFONT(w, record::Font{});   // readers expect at least five FONT records

    for (const auto& [index, text] : styles.formats)
        record::writeFORMAT(w, index, text);

    writeStyleXfs(w);
    for (const record::Xf& xf : styles.cellXfs)
        record::writeXF(w, xf);
    record::writeSTYLE(w);
    if (tables.palette.changed())
        record::writePALETTE(w, tables.palette.colors());

    std::vector<std::size_t> sheetOffsetPositions;
    for (const SheetData* sheet : sheets)
        sheetOffsetPositions.push_back(record::writeBOUNDSHEET(w, utf8ToUtf16(sheet->name)));

    // EXTSST indexes the strings in at most 128 buckets of at least 8.
    const std::size_t unique = tables.strings.strings.size();
    const auto perBucket = static_cast<std::uint16_t>(std::max<std::size_t>(8, (unique + 127) / 128));
    const auto buckets = record::writeSST(w, tables.strings.strings, sharedStringReferences, perBucket);
    record::writeEXTSST(w, perBucket, buckets);
    record::writeEOF(w);

    std::size_t total = out.size();
    for (const auto& s : sheetStreams)
        total += s.size();
    if (total > 0xFFFFFFFFu)
        throw XlsError("The workbook is larger than the 4 GB the format can address");
    std::size_t offset = out.size();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        patchU32(out, sheetOffsetPositions[i], static_cast<std::uint32_t>(offset));
        offset += sheetStreams[i].size();
    }
    out.reserve(std::max(total, kMinimumStreamSize));
    for (const auto& s : sheetStreams)
        out.insert(out.end(), s.begin(), s.end());
    if (out.size() < kMinimumStreamSize)
        out.resize(kMinimumStreamSize, 0);
    return out;
}

}  // namespace xls::detail
