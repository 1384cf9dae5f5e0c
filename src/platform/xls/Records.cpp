#include "platform/xls/Records.h"

#include "platform/xls/Utf16.h"
#include "platform/xls/WorkbookData.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace xls::detail::record {

namespace {

// Record types.
constexpr std::uint16_t kBOF = 0x0809;
constexpr std::uint16_t kEOF = 0x000A;
constexpr std::uint16_t kCODEPAGE = 0x0042;
constexpr std::uint16_t kWINDOW1 = 0x003D;
constexpr std::uint16_t kDATEMODE = 0x0022;
constexpr std::uint16_t kFONT = 0x0031;
constexpr std::uint16_t kFORMAT = 0x041E;
constexpr std::uint16_t kXF = 0x00E0;
constexpr std::uint16_t kSTYLE = 0x0293;
constexpr std::uint16_t kPALETTE = 0x0092;
constexpr std::uint16_t kBOUNDSHEET = 0x0085;
constexpr std::uint16_t kSST = 0x00FC;
constexpr std::uint16_t kEXTSST = 0x00FF;
constexpr std::uint16_t kGUTS = 0x0080;
constexpr std::uint16_t kWSBOOL = 0x0081;
constexpr std::uint16_t kDEFCOLWIDTH = 0x0055;
constexpr std::uint16_t kCOLINFO = 0x007D;
constexpr std::uint16_t kDIMENSIONS = 0x0200;
constexpr std::uint16_t kROW = 0x0208;
constexpr std::uint16_t kNUMBER = 0x0203;
constexpr std::uint16_t kRK = 0x027E;
constexpr std::uint16_t kLABELSST = 0x00FD;
constexpr std::uint16_t kBOOLERR = 0x0205;
constexpr std::uint16_t kBLANK = 0x0201;
constexpr std::uint16_t kWINDOW2 = 0x023E;
constexpr std::uint16_t kMERGEDCELLS = 0x00E5;

// Palette indices of the system's window colours, the "no colour" of fills.
constexpr std::uint16_t kSystemForeground = 64;
constexpr std::uint16_t kSystemBackground = 65;

// Texts with an 8-bit length (FONT, BOUNDSHEET) or a 16-bit one (FORMAT):
// length, option byte (bit 0: two bytes per character), characters.
void shortString(RecordWriter& w, std::u16string_view text) {
    const bool compressed = fitsInOneByte(text);
    w.u8(static_cast<std::uint8_t>(text.size()));
    w.u8(compressed ? 0x00 : 0x01);
    w.characters(text, compressed);
}

void longString(RecordWriter& w, std::u16string_view text) {
    const bool compressed = fitsInOneByte(text);
    w.u16(static_cast<std::uint16_t>(text.size()));
    w.u8(compressed ? 0x00 : 0x01);
    w.characters(text, compressed);
}

void cellHeader(RecordWriter& w, std::uint16_t type, std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
    w.begin(type);
    w.u16(row);
    w.u16(column);
    w.u16(xf);
}

}  // namespace

void writeBOF(RecordWriter& w, std::uint16_t substream) {
    w.begin(kBOF);
    w.u16(0x0600);       // BIFF8
    w.u16(substream);
    w.u16(0x0DBB);       // build and year of the format's Excel 97 release
    w.u16(0x07CC);
    w.u32(0);            // file history flags
    w.u32(0x0006);       // lowest version that can read the file: BIFF8
    w.commit();
}

void writeEOF(RecordWriter& w) {
    w.begin(kEOF);
    w.commit();
}

void writeCODEPAGE(RecordWriter& w) {
    w.begin(kCODEPAGE);
    w.u16(1200);
    w.commit();
}

void writeWINDOW1(RecordWriter& w) {
    w.begin(kWINDOW1);
    w.u16(0x0000);       // window position and size, in twips
    w.u16(0x0000);
    w.u16(0x4000);
    w.u16(0x2000);
    w.u16(0x0038);       // horizontal and vertical scroll bars, sheet tabs
    w.u16(0);            // active sheet
    w.u16(0);            // first visible tab
    w.u16(1);            // selected sheets
    w.u16(600);          // tab bar width, per mille
    w.commit();
}

void writeDATEMODE(RecordWriter& w) {
    w.begin(kDATEMODE);
    w.u16(0);
    w.commit();
}

void writeFONT(RecordWriter& w, const Font& font) {
    w.begin(kFONT);
    w.u16(kDefaultFontHeight);
    // Bit 0 repeats the boldness of the weight below; some readers look only
    // at it. Not italic, struck out, outlined nor shadowed.
    w.u16(font.bold ? 0x0001 : 0x0000);
    w.u16(font.colorIndex);
    w.u16(font.bold ? 700 : 400);
    w.u16(0);                                // no super/subscript
    w.u8(0);                                 // no underline
    w.u8(2);                                 // family: swiss
    w.u8(0);                                 // ANSI character set
    w.u8(0);
    shortString(w, utf8ToUtf16(kDefaultFontName));
    w.commit();
}

void writeFORMAT(RecordWriter& w, std::uint16_t index, std::u16string_view text) {
    w.begin(kFORMAT);
    w.u16(index);
    longString(w, text);
    w.commit();
}

void writeXF(RecordWriter& w, const Xf& xf) {
    w.begin(kXF);
    w.u16(xf.font);
    w.u16(xf.format);
    // Locked; a style XF has no parent (0xFFF), a cell XF has Normal (XF 0).
    w.u16(xf.styleXf ? 0xFFF5 : 0x0001);
    w.u8(static_cast<std::uint8_t>(xf.horizontalAlignment | (2 << 4)));   // vertical: bottom
    w.u8(0);                                 // no rotation
    w.u8(0);                                 // no indent
    // Attribute groups: in a style XF a set bit means "not defined here", in
    // a cell XF it means "defined here rather than by the style".
    std::uint8_t used = 0x00;
    if (xf.styleXf && xf.inheritAll)
        used = 0xF4;
    else if (!xf.styleXf)
        used = 0xFC;
    w.u8(used);
    w.u32(0);                                // no borders
    w.u32(xf.fillColor ? (1u << 26) : 0u);   // fill pattern: solid or none
    const std::uint16_t foreground = xf.fillColor ? *xf.fillColor : kSystemForeground;
    const std::uint16_t background = xf.fillColor ? kSystemForeground : kSystemBackground;
    w.u16(static_cast<std::uint16_t>(foreground | (background << 7)));
    w.commit();
}

void writeSTYLE(RecordWriter& w) {
    w.begin(kSTYLE);
    w.u16(0x8000);       // built-in style on XF 0
    w.u8(0);             // Normal
    w.u8(0xFF);
    w.commit();
}

void writePALETTE(RecordWriter& w, const std::array<Color, 56>& colors) {
    w.begin(kPALETTE);
    w.u16(static_cast<std::uint16_t>(colors.size()));
    for (const Color& c : colors) {
        w.u8(c.red);
        w.u8(c.green);
        w.u8(c.blue);
        w.u8(0);
    }
    w.commit();
}

std::size_t writeBOUNDSHEET(RecordWriter& w, std::u16string_view name) {
    w.begin(kBOUNDSHEET);
    const std::size_t offsetPosition = w.position();
    w.u32(0);
    w.u8(0);             // visible
    w.u8(0);             // worksheet
    shortString(w, name);
    w.commit();
    return offsetPosition;
}

std::vector<SstBucket> writeSST(RecordWriter& w, const std::vector<std::u16string>& strings,
                                std::uint32_t references, std::uint16_t stringsPerBucket) {
    std::vector<SstBucket> buckets;
    w.begin(kSST);
    w.u32(references);
    w.u32(static_cast<std::uint32_t>(strings.size()));
    for (std::size_t i = 0; i < strings.size(); ++i) {
        const std::u16string& s = strings[i];
        const bool compressed = fitsInOneByte(s);
        // The header and the first character stay in one record.
        w.keepTogether(3 + (s.empty() ? 0 : (compressed ? 1 : 2)));
        if (i % stringsPerBucket == 0)
            buckets.push_back({static_cast<std::uint32_t>(w.position()),
                               static_cast<std::uint16_t>(w.positionInRecord())});
        longString(w, s);
    }
    w.commit();
    return buckets;
}

void writeEXTSST(RecordWriter& w, std::uint16_t stringsPerBucket, const std::vector<SstBucket>& buckets) {
    w.begin(kEXTSST);
    w.u16(stringsPerBucket);
    for (const SstBucket& b : buckets) {
        w.u32(b.streamPosition);
        w.u16(b.offsetInRecord);
        w.u16(0);
    }
    w.commit();
}

void writeGUTS(RecordWriter& w, int maxRowOutlineLevel) {
    w.begin(kGUTS);
    // Width of the row outline area in pixels, and the count of its levels
    // (the deepest level plus one; 0 without outline).
    const int levels = maxRowOutlineLevel > 0 ? maxRowOutlineLevel + 1 : 0;
    w.u16(static_cast<std::uint16_t>(levels * 14));
    w.u16(0);
    w.u16(static_cast<std::uint16_t>(levels));
    w.u16(0);
    w.commit();
}

void writeWSBOOL(RecordWriter& w) {
    w.begin(kWSBOOL);
    // Automatic page breaks shown, outline symbols shown, summary columns to
    // the right of their details and summary rows above them (a group's
    // caption row comes before its rows).
    w.u16(0x0001 | 0x0080 | 0x0400);
    w.commit();
}

void writeDEFCOLWIDTH(RecordWriter& w, std::uint16_t characters) {
    w.begin(kDEFCOLWIDTH);
    w.u16(characters);
    w.commit();
}

void writeCOLINFO(RecordWriter& w, std::uint16_t firstColumn, std::uint16_t lastColumn, std::uint16_t width,
                  std::uint16_t xf) {
    w.begin(kCOLINFO);
    w.u16(firstColumn);
    w.u16(lastColumn);
    w.u16(width);
    w.u16(xf);
    w.u16(0x0002);       // visible, no outline; bit 1 as the format's writers set it
    w.u16(0);
    w.commit();
}

void writeDIMENSIONS(RecordWriter& w, std::uint32_t firstRow, std::uint32_t endRow, std::uint16_t firstColumn,
                     std::uint16_t endColumn) {
    w.begin(kDIMENSIONS);
    w.u32(firstRow);
    w.u32(endRow);
    w.u16(firstColumn);
    w.u16(endColumn);
    w.u16(0);
    w.commit();
}

void writeROW(RecordWriter& w, std::uint16_t row, std::uint16_t firstColumn, std::uint16_t endColumn,
              int outlineLevel) {
    w.begin(kROW);
    w.u16(row);
    w.u16(firstColumn);
    w.u16(endColumn);
    w.u16(0x00FF);       // height: 12.75 points, the default of the default font
    w.u16(0);
    w.u16(0);
    // Outline level in bits 0-2; not collapsed (bit 4), not hidden (bit 5);
    // bit 8 is always set.
    w.u32(static_cast<std::uint32_t>(outlineLevel & 7) | 0x0100);
    w.commit();
}

void writeNUMBER(RecordWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value) {
    cellHeader(w, kNUMBER, row, column, xf);
    w.f64(value);
    w.commit();
}

void writeRK(RecordWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint32_t rk) {
    cellHeader(w, kRK, row, column, xf);
    w.u32(rk);
    w.commit();
}

void writeLABELSST(RecordWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                   std::uint32_t sharedString) {
    cellHeader(w, kLABELSST, row, column, xf);
    w.u32(sharedString);
    w.commit();
}

void writeBOOLERR(RecordWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf, std::uint8_t value,
                  bool isError) {
    cellHeader(w, kBOOLERR, row, column, xf);
    w.u8(value);
    w.u8(isError ? 1 : 0);
    w.commit();
}

void writeBLANK(RecordWriter& w, std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
    cellHeader(w, kBLANK, row, column, xf);
    w.commit();
}

void writeWINDOW2(RecordWriter& w, bool selected) {
    w.begin(kWINDOW2);
    // Grid lines, row and column headers, zeros, automatic grid colour and
    // outline symbols shown; the selected sheet is also the one displayed.
    w.u16(static_cast<std::uint16_t>(0x00B6 | (selected ? 0x0600 : 0)));
    w.u16(0);            // first visible row
    w.u16(0);            // first visible column
    w.u32(64);           // grid line colour: automatic
    w.u16(0);            // zoom of the page-break preview: default
    w.u16(0);            // zoom of the normal view: default
    w.u32(0);
    w.commit();
}

void writeMERGEDCELLS(RecordWriter& w, std::span<const MergedRange> ranges) {
    constexpr std::size_t kPerRecord = (RecordWriter::kMaxRecordData - 2) / 8;
    for (std::size_t first = 0; first < ranges.size(); first += kPerRecord) {
        const std::size_t count = std::min(kPerRecord, ranges.size() - first);
        w.begin(kMERGEDCELLS);
        w.u16(static_cast<std::uint16_t>(count));
        for (std::size_t i = first; i < first + count; ++i) {
            w.u16(ranges[i].firstRow);
            w.u16(ranges[i].lastRow);
            w.u16(ranges[i].firstColumn);
            w.u16(ranges[i].lastColumn);
        }
        w.commit();
    }
}

double decodeRk(std::uint32_t rk) {
    double value;
    if (rk & 0x2) {
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        value = std::bit_cast<double>(bits);
    }
    return (rk & 0x1) ? value / 100 : value;
}

std::optional<std::uint32_t> encodeRk(double value) {
    const auto exact = [value](std::uint32_t rk) -> std::optional<std::uint32_t> {
        if (std::bit_cast<std::uint64_t>(decodeRk(rk)) == std::bit_cast<std::uint64_t>(value))
            return rk;
        return std::nullopt;
    };
    const auto asInteger = [](double v) -> std::optional<std::uint32_t> {
        constexpr double kLimit = 1 << 29;   // 30-bit signed integers
        if (v >= -kLimit && v < kLimit && v == std::floor(v))
            return (static_cast<std::uint32_t>(static_cast<std::int32_t>(v)) << 2) | 0x2;
        return std::nullopt;
    };
    const auto asHighBits = [](double v) -> std::optional<std::uint32_t> {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        if ((bits & 0x3FFFFFFFFull) == 0)
            return static_cast<std::uint32_t>(bits >> 32);
        return std::nullopt;
    };
    if (!std::isfinite(value))
        return std::nullopt;
    if (auto rk = asInteger(value); rk && exact(*rk))
        return rk;
    if (auto rk = asHighBits(value); rk && exact(*rk))
        return rk;
    const double hundredfold = value * 100;
    if (auto rk = asInteger(hundredfold); rk && exact(*rk | 0x1))
        return *rk | 0x1;
    if (auto rk = asHighBits(hundredfold); rk && exact(*rk | 0x1))
        return *rk | 0x1;
    return std::nullopt;
}

}  // namespace xls::detail::record
