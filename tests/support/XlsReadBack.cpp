#include "support/XlsReadBack.h"

#include "support/RunCommand.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> f;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        f.push_back(unescape(line.substr(start, tab - start)));
        if (tab == std::string::npos)
            return f;
        start = tab + 1;
    }
}

}  // namespace

const XlsCellInfo& XlsSheetInfo::cell(int row, int column) const {
    static const XlsCellInfo none;
    const auto found = cells.find({row, column});
    if (found == cells.end()) {
        ADD_FAILURE() << "no cell at row " << row << ", column " << column << " of sheet " << name;
        return none;
    }
    return found->second;
}

XlsBookInfo readXls(const std::string& path, const std::string& rows) {
    const CommandOutcome reader = runCommand("/usr/bin/python3 " + shellQuoted(PREC_SOURCE_DIR "/tests/support/read_xls.py") +
                                             " " + shellQuoted(path) + " " + shellQuoted(rows));
    if (reader.status != 0)
        throw std::runtime_error("the xlrd reader failed on " + path + ":\n" + reader.out);
    const std::string& output = reader.out;

    XlsBookInfo book;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        const auto f = fields(line);
        const std::string& kind = f[0];
        if (kind == "book") {
            book.dateMode = std::stoi(f[2]);
        } else if (kind == "sheet") {
            XlsSheetInfo sheet;
            sheet.name = f[2];
            sheet.rows = std::stoi(f[3]);
            sheet.columns = std::stoi(f[4]);
            book.sheets.push_back(std::move(sheet));
        } else if (kind == "cell") {
            XlsCellInfo c{f[4], f[5], f[6], f[7] == "1", f[8], f[9], std::stoi(f[10])};
            book.sheets.at(std::stoi(f[1])).cells[{std::stoi(f[2]), std::stoi(f[3])}] = c;
        } else if (kind == "merge") {
            book.sheets.at(std::stoi(f[1])).merged.push_back(
                {std::stoi(f[2]), std::stoi(f[3]), std::stoi(f[4]), std::stoi(f[5])});
        } else if (kind == "row") {
            book.sheets.at(std::stoi(f[1])).rowInfo[std::stoi(f[2])] = {std::stoi(f[3]), f[4] == "1", f[5] == "1"};
        } else if (kind == "col") {
            book.sheets.at(std::stoi(f[1])).columnWidths[std::stoi(f[2])] = std::stoi(f[3]);
        } else if (kind == "stream") {
            book.largestRecord = std::stoi(f[1]);
        } else if (kind == "sst") {
            book.sstContinues = std::stoi(f[1]);
            book.extsst = f[2];
        } else if (kind == "warning") {
            book.warnings.push_back(f[1]);
        } else {
            throw std::runtime_error("unexpected line from the xlrd reader: " + line);
        }
    }
    return book;
}

}  // namespace testsupport
