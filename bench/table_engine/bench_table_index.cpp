// Index work of the table engine against references measured in the same run: a walk in index
// order reading one field against a sequential read of every record, random seeks (shared and
// exclusive use) against std::lower_bound over the same keys sorted in memory, exclusive seeks
// against shared ones, and an index built through the table from the table file on NOME (C20)
// and on CODIGO (C10) for every record against std::sort of the same keys in memory. Seeks are
// timed once the table is open and a first pass over the keys has read what they need, as the
// reference's keys are in memory; the first pass is shown beside them (first_pass_ms). Run it
// with --records=100000 and --records=1000000 for the growth from a tenth to the whole.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "bench_table_support.h"
#include "platform/dbf/table.h"

namespace {

constexpr int kSeeks = 100000;

bench::Options options;
std::unique_ptr<bench::Engine> engine;
std::string tablePath;
std::string tableHost;
std::vector<std::string> codes;   // CODIGO of every record, in record order
std::vector<std::string> names;   // NOME of every record
std::vector<std::string> probes;  // the codes the seeks look for

void record(benchmark::State& state, const std::string& name, double total) {
    bench::timings()[name] = total / double(state.iterations());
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

void BM_WalkIndexOrder(benchmark::State& state) {
    double total = 0;
    long growth = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        dbf::Table* t = engine->db().use(tablePath, "SRC");
        t->setOrder(1);
        long before = bench::residentKb();
        size_t sum = 0;
        for (t->goTop(); !t->eof(); t->skip()) sum += t->view("NOME").size();
        benchmark::DoNotOptimize(sum);
        growth = std::max(growth, bench::residentKb() - before);
        engine->db().closeAll();
        total += w.seconds();
    }
    record(state, "walk in index order", total);
    state.counters["rss_growth_kb"] = double(growth);
}

void BM_LowerBound(benchmark::State& state) {
    std::vector<std::string> sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    double total = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        size_t hits = 0;
        for (const auto& p : probes)
            hits += std::lower_bound(sorted.begin(), sorted.end(), p) != sorted.end();
        benchmark::DoNotOptimize(hits);
        total += w.seconds();
    }
    record(state, "lower_bound", total);
}

void BM_Seek(benchmark::State& state, bool exclusive) {
    dbf::Table* t = engine->db().use(tablePath, "SRC", exclusive);
    t->setOrder(1);
    bench::Stopwatch first;
    size_t warm = 0;
    for (const auto& p : probes) warm += t->seek(p);
    state.counters["first_pass_ms"] = first.seconds() * 1e3;
    if (warm != probes.size()) state.SkipWithError("a seek found nothing");
    double total = 0;
    size_t found = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        for (const auto& p : probes) found += t->seek(p);
        total += w.seconds();
    }
    engine->db().closeAll();
    if (found != probes.size() * size_t(state.iterations()))
        state.SkipWithError("a seek found nothing");
    record(state, exclusive ? "exclusive seeks" : "seeks", total);
}

// The keys of one field of every record, sorted in memory, against the index built on that
// field through the table.
struct BuildCase {
    const char* field;
    int length;
    std::vector<std::string>* keys;
    const char* file;
};
const BuildCase kBuilds[] = {{"NOME", 20, &names, "NOMES.CDX"},
                             {"CODIGO", 10, &codes, "CODIGOS.CDX"}};

void BM_SortKeys(benchmark::State& state, const BuildCase& c) {
    double total = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        std::vector<std::string> keys = *c.keys;
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
        total += w.seconds();
    }
    record(state, std::string("std::sort of ") + c.field, total);
}

void BM_IndexOn(benchmark::State& state, const BuildCase& c) {
    double total = 0;
    for (auto _ : state) {
        bench::Stopwatch w;
        dbf::Table* t = engine->db().use(tablePath, "SRC", true);
        dbf::IndexSpec spec;
        spec.keyExpression = c.field;
        spec.keyType = 'C';
        spec.keyLength = c.length;
        spec.key = [field = std::string(c.field)](const dbf::Table& r) {
            return dbf::KeyValue(r.str(field));
        };
        t->createIndex(engine->path(c.file), spec);
        engine->db().closeAll();
        total += w.seconds();
    }
    record(state, std::string("index on ") + c.field, total);
}

}  // namespace

int main(int argc, char** argv) {
    options = bench::parseOptions(argc, argv);
    engine = std::make_unique<bench::Engine>();
    tablePath = bench::prepareTable(*engine, options, "BENCH.DBF");
    tableHost = engine->dir() + "/BENCH.DBF";
    {
        dbf::Table* t = engine->db().use(tablePath, "SRC");
        if (!t || t->orderCount() == 0) {
            std::fprintf(stderr, "the table needs its index (CODIGO as the first order)\n");
            return 1;
        }
        for (t->goTop(); !t->eof(); t->skip()) {
            codes.push_back(t->str("CODIGO"));
            names.push_back(t->str("NOME"));
        }
        engine->db().closeAll();
    }
    std::mt19937 rng(42);
    std::uniform_int_distribution<size_t> pick(0, codes.size() - 1);
    for (int i = 0; i < kSeeks; ++i) probes.push_back(codes[pick(rng)]);
    std::printf("table %s: %zu records\n",
                options.table.empty() ? "generated" : options.table.c_str(), codes.size());

    auto ms = benchmark::kMillisecond;
    benchmark::RegisterBenchmark("sequential_read", BM_SequentialRead)->Unit(ms)->Iterations(5);
    benchmark::RegisterBenchmark("walk_index_order", BM_WalkIndexOrder)->Unit(ms)->Iterations(5);
    benchmark::RegisterBenchmark("lower_bound_100k", BM_LowerBound)->Unit(ms)->Iterations(5);
    benchmark::RegisterBenchmark("seek_100k", BM_Seek, false)->Unit(ms)->Iterations(5);
    benchmark::RegisterBenchmark("seek_100k_exclusive", BM_Seek, true)->Unit(ms)->Iterations(5);
    for (const BuildCase& c : kBuilds) {
        const std::string field = c.field;
        benchmark::RegisterBenchmark(("sort_keys/" + field).c_str(), BM_SortKeys, c)
            ->Unit(ms)
            ->Iterations(3);
        benchmark::RegisterBenchmark(("index_on/" + field).c_str(), BM_IndexOn, c)
            ->Unit(ms)
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n");
    bench::printRatio("walk in index order / sequential read", "walk in index order",
                      "sequential read", 3);
    bench::printRatio("100,000 seeks / std::lower_bound", "seeks", "lower_bound", 10);
    bench::printRatio("exclusive seeks / shared seeks", "exclusive seeks", "seeks", 1);
    for (const BuildCase& c : kBuilds)
        bench::printRatio(std::string("index on ") + c.field + " / std::sort",
                          std::string("index on ") + c.field,
                          std::string("std::sort of ") + c.field, 0.5);
    engine.reset();
    return 0;
}
