#pragma once
// One function per BIFF8 record type, named after the format's own record
// name. Each writes one complete record (begin, data, commit) through the
// record layer; field meanings are those of the format's documentation.
#include "platform/xls/RecordWriter.h"
#include "platform/xls/Workbook.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xls::detail {

struct MergedRange;

namespace record {

// BOF substream types.
inline constexpr std::uint16_t kGlobals = 0x0005;
inline constexpr std::uint16_t kWorksheet = 0x0010;

// Colour index meaning "automatic" (the window text colour) in FONT records.
inline constexpr std::uint16_t kAutomaticColor = 0x7FFF;

// The font every cell uses unless its style says otherwise.
inline constexpr std::string_view kDefaultFontName = "Arial";
inline constexpr std::uint16_t kDefaultFontHeight = 200;   // twips: 10 points

struct Font {
    bool bold = false;
    std::uint16_t colorIndex = kAutomaticColor;
    bool operator==(const Font&) const = default;
};

struct Xf {
    bool styleXf = false;                       // a style XF rather than a cell XF
    bool inheritAll = false;                    // style XFs 1-14: every attribute taken from Normal
    std::uint16_t font = 0;                     // FONT index
    std::uint16_t format = 0;                   // FORMAT index (0: General)
    std::uint8_t horizontalAlignment = 0;       // 0 general, 1 left, 2 centre, 3 right
    std::optional<std::uint16_t> fillColor;     // palette index of a solid fill
};

// Where a bucket of EXTSST starts: the absolute stream position of its first
// string and that string's offset within its SST or CONTINUE record.
struct SstBucket {
    std::uint32_t streamPosition;
    std::uint16_t offsetInRecord;
};

void writeBOF(RecordWriter& w, std::uint16_t substream);
void writeEOF(RecordWriter& w);

// Workbook globals.
void writeCODEPAGE(RecordWriter& w);   // 1200: texts are UTF-16
void writeWINDOW1(RecordWriter& w);
void writeDATEMODE(RecordWriter& w);   // the 1900 date system
void writeFONT(RecordWriter& w, const Font& font);
void writeFORMAT(RecordWriter& w, std::uint16_t index, std::u16string_view text);
void writeXF(RecordWriter& w, const Xf& xf);
void writeSTYLE(RecordWriter& w);      // the built-in Normal style on XF 0
void writePALETTE(RecordWriter& w, const std::array<Color, 56>& colors);
// Returns the stream position of the sheet's offset, to be patched once the
// sheet's place in the stream is known.
std::size_t writeBOUNDSHEET(RecordWriter& w, std::u16string_view name);
// Returns the buckets for EXTSST, one per `stringsPerBucket` strings.
std::vector<SstBucket> writeSST(RecordWriter& w, const std::vector<std::u16string>& strings,
                                std::uint32_t references, std::uint16_t stringsPerBucket);
void writeEXTSST(RecordWriter& w, std::uint16_t stringsPerBucket, const std::vector<SstBucket>& buckets);

// Worksheet.
void writeGUTS(RecordWriter& w, int maxRowOutlineLevel);
void writeWSBOOL(RecordWriter& w);
void writeDEFCOLWIDTH(RecordWriter& w, std::uint16_t characters);
void writeCOLINFO(RecordWriter& w, std::uint16_t firstColumn, std::uint16_t lastColumn, std::uint16_t width,
                  std::uint16_t xf);
void writeDIMENSIONS(RecordWriter& w, std::uint32_t firstRow, std::uint32_t endRow, std::uint16_t firstColumn,
                     std::uint16_t endColumn);
void writeROW(RecordWriter& w, std::uint16_t row, std::uint16_t firstColumn, std::uint16_t endColumn,
              int outlineLevel);
void writeNUMBER(RecordWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value);
void writeRK(RecordWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint32_t rk);
void writeLABELSST(RecordWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                   std::uint32_t sharedString);
void writeBOOLERR(RecordWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint8_t value,
                  bool isError);
void writeBLANK(RecordWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf);
void writeWINDOW2(RecordWriter& w, bool selected);
// As many MERGEDCELLS records as the ranges need (1026 ranges each).
void writeMERGEDCELLS(RecordWriter& w, std::span<const MergedRange> ranges);

// The RK form of a number (30 bits of integer or of the double's high bits,
// optionally divided by 100) when it reads back exactly; else none and the
// number needs a NUMBER record.
std::optional<std::uint32_t> encodeRk(double value);
double decodeRk(std::uint32_t rk);

}  // namespace record
}  // namespace xls::detail
