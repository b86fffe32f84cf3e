// Record-order work of the table engine against references measured in the same run: copies
// to a table and to a fixed-width text file against a raw copy of the file's bytes, a walk
// reading one field against a sequential read of every record, appends against buffered
// writes of the same bytes. Resident memory growth is reported so that it can be compared
// between tables of different sizes (--records=1000000 and --records=4000000).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "bench_table_support.h"
#include "platform/dbf/table.h"

namespace {

bench::Options options;
std::unique_ptr<bench::Engine> engine;
std::string tablePath;  // system path
std::string tableHost;  // host path

void record(benchmark::State& state, const std::string& name, double total) {
    bench::timings()[name] = total / double(state.iterations());
}

void BM_RawCopy(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        bench::rawCopy(tableHost, engine->dir() + "/RAW.DBF");
        total += w.seconds();
    }
    record(state, "raw copy", total);
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(tableHost)));
}

void BM_CopyToTable(benchmark::State& state) {
    double total = 0;
    long growth = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        dbf::Table* t = engine->db().use(tablePath, "SRC");
        long before = bench::residentKb();
        t->copyTo(engine->path("COPIA.DBF"));
        growth = std::max(growth, bench::residentKb() - before);
        engine->db().closeAll();
        total += w.seconds();
    }
    record(state, "copy to table", total);
    state.counters["rss_growth_kb"] = double(growth);
}

void BM_CopyToText(benchmark::State& state) {
    double total = 0;
    long growth = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        dbf::Table* t = engine->db().use(tablePath, "SRC");
        long before = bench::residentKb();
        t->copyToText(engine->path("COPIA.TXT"));
        growth = std::max(growth, bench::residentKb() - before);
        engine->db().closeAll();
        total += w.seconds();
    }
    record(state, "copy to text", total);
    state.counters["rss_growth_kb"] = double(growth);
}

void BM_SequentialRead(benchmark::State& state) {
    double total = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        benchmark::DoNotOptimize(bench::sequentialRead(tableHost));
        total += w.seconds();
    }
    record(state, "sequential read", total);
}

void BM_WalkRecordOrder(benchmark::State& state) {
    double total = 0;
    long growth = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        dbf::Table* t = engine->db().use(tablePath, "SRC");
        long before = bench::residentKb();
        size_t sum = 0;
        for (t->goTop(); !t->eof(); t->skip()) sum += t->view("NOME").size();
        benchmark::DoNotOptimize(sum);
        growth = std::max(growth, bench::residentKb() - before);
        engine->db().closeAll();
        total += w.seconds();
    }
    record(state, "walk in record order", total);
    state.counters["rss_growth_kb"] = double(growth);
}

// The bytes of the generated records, written through stdio's buffer.
void BM_BufferedWrites(benchmark::State& state) {
    const uint32_t n = options.records;
    double total = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        FILE* f = std::fopen((engine->dir() + "/BUF.DBF").c_str(), "wb");
        char header[32 + 6 * 32 + 1] = {};
        std::fwrite(header, 1, sizeof header, f);
        char rec[77];
        for (uint32_t i = 1; i <= n; ++i) {
            std::memset(rec, ' ', sizeof rec);
            std::string code = bench::codeOf(i, n);
            std::memcpy(rec + 1, code.data(), 10);
            std::snprintf(rec + 11, 21, "CLIENTE %08u", i);
            rec[31] = ' ';
            std::fwrite(rec, 1, sizeof rec, f);
        }
        std::fputc(0x1A, f);
        std::fclose(f);
        total += w.seconds();
    }
    record(state, "buffered writes", total);
}

void BM_Append(benchmark::State& state) {
    const uint32_t n = options.records;
    double total = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        auto& db = engine->db();
        db.create(engine->path("APP.DBF"), {{"CODIGO", 'C', 10, 0},
                                            {"NOME", 'C', 20, 0},
                                            {"CIDADE", 'C', 20, 0},
                                            {"VALOR", 'N', 12, 2},
                                            {"DATA", 'D', 8, 0},
                                            {"QTD", 'N', 6, 0}});
        dbf::Table* t = db.use(engine->path("APP.DBF"), "APP", true);
        const rt::Date day = rt::Date::fromYmd(2020, 5, 17);
        char nome[21];
        for (uint32_t i = 1; i <= n; ++i) {
            t->appendBlank();
            t->replace("CODIGO", bench::codeOf(i, n));
            std::snprintf(nome, sizeof nome, "CLIENTE %08u", i);
            t->replace("NOME", std::string(nome));
            t->replace("CIDADE", std::string("CURITIBA"));
            t->replace("VALOR", double(i % 100000) / 100.0);
            t->replace("DATA", day);
            t->replace("QTD", double(i % 1000));
        }
        db.closeAll();
        total += w.seconds();
    }
    record(state, "append with all fields assigned", total);
}

}  // namespace

int main(int argc, char** argv) {
    options = bench::parseOptions(argc, argv);
    engine = std::make_unique<bench::Engine>();
    tablePath = bench::prepareTable(*engine, options, "BENCH.DBF");
    tableHost = engine->dir() + "/BENCH.DBF";
    std::printf("table %s: %ju bytes\n",
                options.table.empty() ? "generated" : options.table.c_str(),
                uintmax_t(std::filesystem::file_size(tableHost)));

    auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("raw_copy", BM_RawCopy)->Unit(ms)->Iterations(5);
    benchmark::RegisterBenchmark("copy_to_table", BM_CopyToTable)->Unit(ms)->Iterations(5);
    benchmark::RegisterBenchmark("copy_to_text", BM_CopyToText)->Unit(ms)->Iterations(5);
    benchmark::RegisterBenchmark("sequential_read", BM_SequentialRead)->Unit(ms)->Iterations(5);
    benchmark::RegisterBenchmark("walk_record_order", BM_WalkRecordOrder)->Unit(ms)->Iterations(5);
    if (options.table.empty()) {
        benchmark::RegisterBenchmark("buffered_writes", BM_BufferedWrites)->Unit(ms)->Iterations(3);
        benchmark::RegisterBenchmark("append", BM_Append)->Unit(ms)->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n");
    bench::printRatio("copy to table / raw copy", "copy to table", "raw copy", 3);
    bench::printRatio("copy to fixed-width text / raw copy", "copy to text", "raw copy", 3);
    bench::printRatio("walk in record order / sequential read", "walk in record order",
                      "sequential read", 3);
    bench::printRatio("append 1 record at a time / buffered writes",
                      "append with all fields assigned", "buffered writes", 3);
    engine.reset();
    return 0;
}
