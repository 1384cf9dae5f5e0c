// The workbook writer driven by a small program: each operation is a byte
// followed by its operands (integers of 1 to 4 bytes, doubles of 8, texts
// with a length byte). The workbook's stream is built at the end, and the
// file written when the low half of the first byte is 1.
#include "FuzzTargets.h"

#include "platform/xls/Workbook.h"

#include <unistd.h>

#include <cstring>
#include <vector>

namespace fuzz {

namespace {

class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}
    bool done() const { return pos_ >= in_.size(); }
    unsigned byte() { return pos_ < in_.size() ? static_cast<unsigned char>(in_[pos_++]) : 0; }
    // Rows and columns: mostly small, now and then any 32-bit value.
    int index() {
        const unsigned b = byte();
        if (b < 0xf0)
            return static_cast<int>(b * 256 + byte());
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | byte();
        return static_cast<int>(v);
    }
    double real() {
        unsigned char b[8] = {};
        for (auto& c : b)
            c = static_cast<unsigned char>(byte());
        double d;
        std::memcpy(&d, b, sizeof d);
        return d;
    }
    std::uint32_t colour() {
        std::uint32_t v = 0;
        for (int i = 0; i < 3; ++i)
            v = v << 8 | byte();
        return v;
    }
    std::string text() {
        const size_t n = std::min<size_t>(byte() * 4, in_.size() - std::min(pos_, in_.size()));
        std::string s(in_.substr(pos_, n));
        pos_ += n;
        return s;
    }

private:
    std::string_view in_;
    size_t pos_ = 0;
};

}  // namespace

std::string xls(std::string_view input) {
    Reader r(input);
    const bool save = (r.byte() & 0x0f) == 1;
    xls::Workbook book;
    std::vector<xls::Sheet*> sheets{&book.addSheet("Planilha")};
    std::vector<xls::StyleId> styles{xls::StyleId{}};
    std::string refusals;
    int operations = 0;
    while (!r.done() && operations++ < 1024) {
        const unsigned op = r.byte();
        xls::Sheet& sheet = *sheets[r.byte() % sheets.size()];
        const xls::StyleId style = styles[r.byte() % styles.size()];
        try {
            switch (op % 11) {
            case 0: {
                const int row = r.index(), column = r.index();
                sheet.setNumber(row, column, r.real(), style);
                break;
            }
            case 1: {
                const int row = r.index(), column = r.index();
                sheet.setText(row, column, r.text(), style);
                break;
            }
            case 2: {
                const int row = r.index(), column = r.index();
                sheet.setBoolean(row, column, r.byte() & 1, style);
                break;
            }
            case 3: {
                const int row = r.index(), column = r.index();
                sheet.setDate(row, column, r.real(), style);
                break;
            }
            case 4: {
                const int row = r.index(), column = r.index();
                sheet.setBlank(row, column, style);
                break;
            }
            case 5: {
                const int column = r.index();
                sheet.setColumnWidth(column, r.real());
                break;
            }
            case 6: {
                const int row = r.index();
                sheet.setRowOutlineLevel(row, static_cast<int>(r.byte()) - 8);
                break;
            }
            case 7: {
                const int r1 = r.index(), c1 = r.index(), r2 = r.index(), c2 = r.index();
                sheet.mergeCells(r1, c1, r2, c2);
                break;
            }
            case 8: {
                xls::Style s;
                const unsigned flags = r.byte();
                s.bold = flags & 1;
                if (flags & 2)
                    s.fontColor = xls::Color::rgb(r.colour());
                if (flags & 4)
                    s.fillColor = xls::Color::rgb(r.colour());
                if (flags & 8)
                    s.numberFormat = r.text();
                s.alignment = static_cast<xls::HorizontalAlignment>((flags >> 4) % 4);
                styles.push_back(book.addStyle(s));
                break;
            }
            case 9: sheets.push_back(&book.addSheet(r.text())); break;
            default: {
                const int row = r.index(), column = r.index();
                // Long texts, up to just beyond what a cell holds.
                sheet.setText(row, column, std::string(r.byte() * 129, 'x'), style);
                break;
            }
            }
        } catch (const xls::XlsError& e) {
            refusals += std::string(e.what()) + "\n";
        }
    }
    const std::vector<std::uint8_t> stream = book.workbookStream();
    std::string out = refusals + std::to_string(sheets.size()) + " sheets, " + std::to_string(styles.size()) +
                      " styles, stream of " + std::to_string(stream.size()) + " bytes";
    if (save) {
        const std::string file = "/tmp/prec-fuzz-" + std::to_string(getpid()) + ".xls";
        try {
            book.save(file);
            out += ", saved";
        } catch (const xls::XlsError& e) {
            out += std::string(", not saved: ") + e.what();
        }
        unlink(file.c_str());
    }
    return out;
}

}  // namespace fuzz
