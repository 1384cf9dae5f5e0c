// Grid export to .xls against its lower bound: the same cells written as a
// plain CSV file. A synthetic grid shaped like the large worksheet: 20,000
// item rows of 35 columns (numbers, a few texts, a check box) under family
// and group rows. Both writes end with the data flushed to the disk, as the
// export's save does. Prints the ratio of the two at the end.
//
//   scripts/build bench_xls && build/bench/bench_xls
#include "data/export/GridWorkbook.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr int kItems = 20000;
constexpr int kNumberColumns = 31;   // + check box, code, description, unit = 35
constexpr int kFamilies = 20;
constexpr int kGroupsPerFamily = 6;

struct Row {
    std::string groupCaption;
    int groupLevel = -1;   // -1: a data row
    std::vector<db::Value> values;
};

class SyntheticGrid : public data::GridExportSource {
public:
    SyntheticGrid() {
        const char* families[] = {"CARNES", "LATICÍNIOS", "BEBIDAS", "MERCEARIA", "CONGELADOS"};
        const char* units[] = {"KG", "UN", "CX"};
        std::mt19937 random(7);
        std::uniform_real_distribution<double> amount(0, 5000);
        std::uniform_int_distribution<int> cents(0, 999999);
        const int perGroup = kItems / (kFamilies * kGroupsPerFamily);
        int item = 0;
        for (int f = 0; f < kFamilies; ++f) {
            rows.push_back({"Família: " + std::string(families[f % 5]) + " " + std::to_string(f), 0, {}});
            for (int g = 0; g < kGroupsPerFamily; ++g) {
                rows.push_back({"Grupo: SUBGRUPO " + std::to_string(f * 10 + g), 1, {}});
                const int count = (f == kFamilies - 1 && g == kGroupsPerFamily - 1) ? kItems - item : perGroup;
                for (int i = 0; i < count; ++i, ++item) {
                    Row r;
                    r.values.push_back(db::Value::number(item % 7 == 0 ? 1 : 0));
                    r.values.push_back(db::Value::number(100000 + item));
                    r.values.push_back(db::Value::text("PRODUTO " + std::to_string(item) + " – Família nº " +
                                                       std::to_string(f)));
                    r.values.push_back(db::Value::text(units[item % 3]));
                    for (int c = 0; c < kNumberColumns; ++c)
                        r.values.push_back(db::Value::number(c % 3 == 0 ? cents(random) / 100.0 : amount(random)));
                    rows.push_back(std::move(r));
                }
            }
        }
        for (int b = 0; b < 5; ++b) {
            data::ExportBand band;
            band.caption = "Banda " + std::to_string(b);
            band.headerColor = xls::Color::rgb(0x9FCFFF + b * 0x101010);
            band.columnCount = b == 0 ? 4 : kNumberColumns / 4 + (b <= kNumberColumns % 4 ? 1 : 0);
            bandList.push_back(band);
        }
        columnList.push_back(column("", data::ExportColumnKind::Boolean, ""));
        columnList.push_back(column("Código", data::ExportColumnKind::Number, ""));
        columnList.push_back(column("Descrição", data::ExportColumnKind::Text, ""));
        columnList.push_back(column("Unid.", data::ExportColumnKind::Text, ""));
        for (int c = 0; c < kNumberColumns; ++c)
            columnList.push_back(column("Coluna " + std::to_string(c), data::ExportColumnKind::Number,
                                        c % 2 ? ",0.000;-,0.000" : ",0.0000;-,0.0000"));
    }

    std::vector<data::ExportBand> bands() const override { return bandList; }
    std::vector<data::ExportColumn> columns() const override { return columnList; }
    void walkRows(data::ExportRowVisitor& visitor) override {
        for (const Row& r : rows) {
            if (r.groupLevel >= 0)
                visitor.groupRow(r.groupCaption, r.groupLevel);
            else
                visitor.dataRow(r.values);
        }
    }

    std::vector<Row> rows;

private:
    static data::ExportColumn column(std::string caption, data::ExportColumnKind kind, std::string format) {
        data::ExportColumn c;
        c.caption = std::move(caption);
        c.kind = kind;
        c.displayFormat = std::move(format);
        c.widthPixels = 80;
        return c;
    }
    std::vector<data::ExportBand> bandList;
    std::vector<data::ExportColumn> columnList;
};

SyntheticGrid& grid() {
    static SyntheticGrid g;
    return g;
}

// The lower bound: every cell as CSV text (numbers in their shortest
// round-trip form), written through one buffered stream and flushed to disk.
void writeCsv(SyntheticGrid& g, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot create " + path);
    std::string line;
    char number[32];
    for (const Row& r : g.rows) {
        line.clear();
        if (r.groupLevel >= 0) {
            line += '"' + r.groupCaption + '"';
        } else {
            for (std::size_t c = 0; c < r.values.size(); ++c) {
                if (c)
                    line += ';';
                const db::Value& v = r.values[c];
                if (v.kind() == db::ValueKind::Text) {
                    line += '"';
                    line += v.asText();
                    line += '"';
                } else {
                    const auto end = std::to_chars(number, number + sizeof number, v.asDouble()).ptr;
                    line.append(number, end);
                }
            }
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), f);
    }
    const bool ok = std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    if (std::fclose(f) != 0 || !ok)
        throw std::runtime_error("cannot write " + path);
}

void BM_ExportXls(benchmark::State& state) {
    testsupport::TempDir dir;
    const std::string path = dir.file("planilha.xls");
    SyntheticGrid& g = grid();
    for (auto _ : state)
        data::writeGridWorkbook(g, path);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    state.counters["bytes"] = static_cast<double>(std::ftell(f));
    std::fclose(f);
}

void BM_WriteCsvLowerBound(benchmark::State& state) {
    testsupport::TempDir dir;
    const std::string path = dir.file("planilha.csv");
    SyntheticGrid& g = grid();
    for (auto _ : state)
        writeCsv(g, path);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    state.counters["bytes"] = static_cast<double>(std::ftell(f));
    std::fclose(f);
}

BENCHMARK(BM_ExportXls)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WriteCsvLowerBound)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Remembers the mean time of each benchmark to print their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                seconds[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    grid();   // build the synthetic grid outside the timings
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto xls = reporter.seconds.find("BM_ExportXls");
    const auto csv = reporter.seconds.find("BM_WriteCsvLowerBound");
    if (xls != reporter.seconds.end() && csv != reporter.seconds.end())
        std::printf("export .xls / CSV lower bound: %.2fx (target: within 5x)\n", xls->second / csv->second);
    benchmark::Shutdown();
    return 0;
}
