// Compound-index benchmarks, each printed with a reference measured in the same run:
//  - 100,000 random seeks in a tag on CODIGO (C10, unique, records in scrambled order) against
//    as many std::lower_bound calls over the same keys sorted in memory (target: at most 10x);
//  - building a tag for every record on CODIGO (C10), on NOME (C20) and on VALOR (a number,
//    8-byte keys) against a std::sort of the same keys in memory (target: at most 1x): the
//    whole build, from the unsorted entries to the file written and opened.
// Keys are generated for 1,000,000 records, or read from an existing table:
//   bench_cdx_index [--table=PATH.dbf] [--records=N] [google benchmark flags]
// (the table's CODIGO, NOME and VALOR fields, or its first two character fields and its first
// numeric one; without a numeric field the VALOR build is left out).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "dbf_snapshot.h"
#include "platform/dbf/index_file.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/silent_ui.h"

namespace {

using NoUi = rt::SilentUi;

class AbortingErrors : public rt::ErrorHandler {
  public:
    AbortingErrors() : rt::ErrorHandler(ui_) {}
    rt::ErrorAction raise(const rt::Error& e) override {
        std::fprintf(stderr, "error: %s\n", e.summary().c_str());
        std::abort();
    }

  private:
    NoUi ui_;
};

struct Data {
    std::vector<dbf::KeyEntry> codigo;  // C10
    std::vector<dbf::KeyEntry> nome;    // C20
    std::vector<dbf::KeyEntry> valor;   // N, stored form
    std::vector<std::string> seekKeys;  // 100,000 codes in random order
    std::string dir;
    std::unique_ptr<dbf::IndexFile> codigoIndex;
    std::vector<std::string> sortedCodes;
};

Data& data() {
    static Data d;
    return d;
}

AbortingErrors& errors() {
    static AbortingErrors e;
    return e;
}

void generate(uint32_t records) {
    Data& d = data();
    std::mt19937 rng(42);
    std::vector<uint32_t> perm(records);
    std::iota(perm.begin(), perm.end(), 1u);
    std::shuffle(perm.begin(), perm.end(), rng);
    static const char* first[] = {"ANA",      "BRUNO",   "CARLA",  "DANIEL", "EDUARDO",
                                  "FERNANDA", "GABRIEL", "HELENA", "IGOR",   "JULIANA",
                                  "LUCAS",    "MARIA",   "PEDRO",  "RAFAEL"};
    static const char* last[] = {"SILVA",    "SOUZA",     "COSTA",   "SANTOS",
                                 "OLIVEIRA", "PEREIRA",   "LIMA",    "CARVALHO",
                                 "FERREIRA", "RODRIGUES", "ALMEIDA", "NASCIMENTO"};
    for (uint32_t r = 1; r <= records; ++r) {
        char code[16];
        std::snprintf(code, sizeof code, "%010u", perm[r - 1]);
        d.codigo.push_back({code, r});
        std::string name = std::string(first[rng() % 14]) + " " + last[rng() % 12] + " " +
                           std::to_string(rng() % 1000);
        name.resize(20, ' ');
        d.nome.push_back({name, r});
        // Amounts with two decimals: a few keys repeat, most differ only in their last bytes.
        const double amount = double(rng() % 10000000) / 100.0;
        d.valor.push_back({dbf::encodeKey(amount, 'N', 8), r});
    }
}

void readTable(const std::string& path) {
    DbfSnapshot t(path);
    const auto offsets = t.offsets();
    int codigo = -1, nome = -1, valor = -1;
    for (size_t i = 0; i < t.fields().size(); ++i) {
        if (t.fields()[i].name == "CODIGO") codigo = int(i);
        if (t.fields()[i].name == "NOME") nome = int(i);
        if (t.fields()[i].name == "VALOR") valor = int(i);
    }
    for (size_t i = 0; i < t.fields().size() && valor < 0; ++i)
        if (t.fields()[i].type == 'N' || t.fields()[i].type == 'F') valor = int(i);
    for (size_t i = 0; i < t.fields().size() && (codigo < 0 || nome < 0); ++i) {
        if (t.fields()[i].type != 'C' || int(i) == codigo || int(i) == nome) continue;
        (codigo < 0 ? codigo : nome) = int(i);
    }
    if (codigo < 0 || nome < 0) throw std::runtime_error("the table needs two character fields");
    Data& d = data();
    for (uint32_t r = 1; r <= t.recordCount(); ++r) {
        const std::string_view rec = t.record(r);
        d.codigo.push_back({std::string(rec.substr(offsets[size_t(codigo)],
                                                   size_t(t.fields()[size_t(codigo)].length))),
                            r});
        d.nome.push_back({std::string(rec.substr(offsets[size_t(nome)],
                                                 size_t(t.fields()[size_t(nome)].length))),
                          r});
        if (valor >= 0) {
            const std::string text(
                rec.substr(offsets[size_t(valor)], size_t(t.fields()[size_t(valor)].length)));
            d.valor.push_back({dbf::encodeKey(std::strtod(text.c_str(), nullptr), 'N', 8), r});
        }
    }
}

void prepare() {
    Data& d = data();
    std::mt19937 rng(7);
    for (int i = 0; i < 100000; ++i) d.seekKeys.push_back(d.codigo[rng() % d.codigo.size()].key);
    d.dir = (std::filesystem::temp_directory_path() / ("bench_cdx_" + std::to_string(getpid())))
                .string();
    std::filesystem::create_directories(d.dir);
    dbf::TagInfo tag{"CODIGO", "CODIGO", "", 'C', int(d.codigo[0].key.size()), false, true};
    d.codigoIndex = dbf::buildCdx(d.dir + "/codigo.cdx", tag, d.codigo, errors());
    for (auto& e : d.codigo) d.sortedCodes.push_back(e.key);
    std::sort(d.sortedCodes.begin(), d.sortedCodes.end());
}

void BM_SeekReference(benchmark::State& state) {
    const Data& d = data();
    size_t hits = 0;
    for (auto _ : state) {
        for (const std::string& k : d.seekKeys) {
            auto it = std::lower_bound(d.sortedCodes.begin(), d.sortedCodes.end(), k);
            hits += it != d.sortedCodes.end() && *it == k;
        }
    }
    benchmark::DoNotOptimize(hits);
}

void BM_Seek(benchmark::State& state) {
    Data& d = data();
    dbf::IndexOrder& o = d.codigoIndex->order(0);
    size_t hits = 0;
    for (auto _ : state) {
        for (const std::string& k : d.seekKeys) hits += o.seek(k);
    }
    if (hits % d.seekKeys.size() != 0) state.SkipWithError("a seek missed");
}

// One tag built from the entries of one field, against std::sort of the same keys.
struct BuildCase {
    const char* name;  // of the field and of the file
    char keyType;
    std::vector<dbf::KeyEntry> Data::*entries;
};
const BuildCase kBuilds[] = {
    {"CODIGO", 'C', &Data::codigo},
    {"NOME", 'C', &Data::nome},
    {"VALOR", 'N', &Data::valor},
};

void BM_BuildReference(benchmark::State& state, const BuildCase& c) {
    const std::vector<dbf::KeyEntry>& entries = data().*c.entries;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> keys;
        keys.reserve(entries.size());
        for (auto& e : entries) keys.push_back(e.key);
        state.ResumeTiming();
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}

void BM_Build(benchmark::State& state, const BuildCase& c) {
    const std::vector<dbf::KeyEntry>& entries = data().*c.entries;
    dbf::TagInfo tag{c.name, c.name, "", c.keyType, int(entries[0].key.size()), false, false};
    const std::string path = data().dir + "/" + c.name + ".cdx";
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<dbf::KeyEntry> copy = entries;
        state.ResumeTiming();
        auto f = dbf::buildCdx(path, tag, std::move(copy), errors());
        benchmark::DoNotOptimize(f.get());
    }
}

// Collects the time per iteration of each benchmark to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                seconds[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    std::string table;
    uint32_t records = 1000000;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--table=", 8) == 0)
            table = argv[i] + 8;
        else if (std::strncmp(argv[i], "--records=", 10) == 0)
            records = uint32_t(std::stoul(argv[i] + 10));
        else
            rest.push_back(argv[i]);
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    if (table.empty())
        generate(records);
    else
        readTable(table);
    prepare();
    benchmark::RegisterBenchmark("seek_100k/lower_bound_reference", BM_SeekReference)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("seek_100k/cdx", BM_Seek)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (const BuildCase& c : kBuilds) {
        if ((data().*c.entries).empty()) continue;
        const std::string group = std::string("build_") + c.name;
        benchmark::RegisterBenchmark((group + "/std_sort_reference").c_str(), BM_BuildReference, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
        benchmark::RegisterBenchmark((group + "/cdx").c_str(), BM_Build, c)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(3);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    auto ratio = [&](const char* what, const std::string& ours, const std::string& ref,
                     double target) {
        if (!s.count(ours) || !s.count(ref)) return;
        std::printf("%s: %.1f ms against %.1f ms: ratio %.2f (target at most %.0f) %s\n", what,
                    s[ours] * 1e3, s[ref] * 1e3, s[ours] / s[ref], target,
                    s[ours] / s[ref] <= target ? "met" : "NOT MET");
    };
    std::printf("%zu records\n", data().codigo.size());
    ratio("100,000 random seeks against std::lower_bound", "seek_100k/cdx/real_time",
          "seek_100k/lower_bound_reference/real_time", 10);
    for (const BuildCase& c : kBuilds) {
        const std::string group = std::string("build_") + c.name;
        const auto& entries = data().*c.entries;
        if (entries.empty()) continue;
        const std::string what = std::string("index on ") + c.name + " (" +
                                 (c.keyType == 'N' ? std::string("numeric")
                                                   : "C" + std::to_string(entries[0].key.size())) +
                                 ") against std::sort";
        ratio(what.c_str(), group + "/cdx/iterations:3/real_time",
              group + "/std_sort_reference/iterations:3/real_time", 1);
    }
    data().codigoIndex.reset();
    std::filesystem::remove_all(data().dir);
    return 0;
}
