// Every input that ever crashed a fuzzed entry point is kept under
// fuzz/regressions/<entry>/ and replayed here with the answer it must give.
#include "FuzzTargets.h"

#include "support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct Regression {
    const char* entry;   // the folder under fuzz/regressions
    const char* file;
    std::string answer;
};

void PrintTo(const Regression& r, std::ostream* os) { *os << r.entry << "/" << r.file; }

const std::map<std::string, std::function<std::string(std::string_view)>>& entries() {
    static const std::map<std::string, std::function<std::string(std::string_view)>> all = {
        {"formula", fuzz::formula},   {"translator", fuzz::translator}, {"statement", fuzz::statement},
        {"formats", fuzz::formats},   {"numedit", fuzz::numedit},       {"settings", fuzz::settings},
        {"xls", fuzz::xls},
    };
    return all;
}

fs::path regressionsFolder() { return fs::path(PREC_SOURCE_DIR) / "fuzz" / "regressions"; }

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::string kOverflow = "ORA-01426: numeric overflow";
const std::string kYear = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
const std::string kBadModel = "ORA-01481: invalid number format model";
const std::string kInvalidNumber = "ORA-01722: invalid number";

const Regression kRegressions[] = {
    {"formats", "infinity-in-number-model", kOverflow},
    {"formats", "fill-mode-model-without-digits", kBadModel},
    {"formats", "point-model-without-digits", kBadModel},
    {"formats", "add-months-far-back", "-913106"},
    {"formats", "add-months-beyond-integers", "ORA-01839: date not valid for month specified"},
    {"formats", "day-of-week-of-huge-day", kYear},
    {"formats", "day-of-year-of-huge-day", kYear},
    {"formats", "week-start-of-huge-day", kYear},
    {"formats", "absurd-year-in-date-literal", kYear},
    {"formats", "client-text-of-infinite-date", "Data fora do intervalo do calendário: inf dias"},
    {"statement", "to-char-of-infinite-literal", kOverflow},
    {"statement", "to-char-fill-mode-only", kBadModel},
    {"statement", "to-char-point-only", kBadModel},
    {"statement", "add-months-far-back", "30/12/-601\n"},
    {"statement", "add-months-beyond-integers", "ORA-01839: date not valid for month specified"},
    {"statement", "day-of-week-of-huge-number", kOverflow},
    {"statement", "date-literal-absurd-year", kYear},
    {"statement", "blank-text-as-date", kInvalidNumber},
    {"statement", "blank-substr-length", kInvalidNumber},
    {"statement", "huge-negative-pad-width", "\n"},
    {"statement", "huge-substr-position", "\n"},
    {"statement", "text-beyond-integer-in-number-column",
     "ORA-01790: expression must have same datatype as corresponding expression"},
    {"xls", "refusal-of-the-last-integer-row",
     "Row 2147483648 is beyond the 65,536 rows that an Excel 97-2003 sheet can hold\n"
     "1 sheets, 1 styles, stream of 4096 bytes"},
};

class Regressions : public ::testing::TestWithParam<Regression> {
protected:
    // Some entries set the separators; the tests after them find them as they were.
    testsupport::LocaleGuard locale{text::formatSettings()};
};

TEST_P(Regressions, GiveTheirAnswer) {
    const Regression& r = GetParam();
    const fs::path file = regressionsFolder() / r.entry / r.file;
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(entries().at(r.entry)(contents(file)), r.answer);
}

INSTANTIATE_TEST_SUITE_P(Kept, Regressions, ::testing::ValuesIn(kRegressions), [](const auto& info) {
    std::string name = std::string(info.param.entry) + "_" + info.param.file;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

TEST(RegressionFiles, EachHasItsAnswer) {
    std::set<std::string> listed;
    for (const Regression& r : kRegressions)
        listed.insert(std::string(r.entry) + "/" + r.file);
    for (const auto& folder : fs::directory_iterator(regressionsFolder())) {
        ASSERT_TRUE(entries().count(folder.path().filename().string())) << "no entry point " << folder.path();
        for (const auto& file : fs::directory_iterator(folder.path()))
            EXPECT_TRUE(listed.count(folder.path().filename().string() + "/" + file.path().filename().string()))
                << file.path() << " is kept without the answer it must give";
    }
}

}  // namespace
