// The client text export on registers of 100,000 clients and suppliers and 1,000,000 titles
// per title table, beside its floor measured in the same run: copying the same five source
// tables to fixed-width text. The half-second waits of the temporary names are left out (a
// sleeper that does not sleep). Prints export time, reference time and their ratio.
//
//   client_export_bench [--benchmark_...]      (sizes: CLIENT_EXPORT_REGISTERS,
//   CLIENT_EXPORT_TITLES)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "exports/client_text_export.h"
#include "platform/context/context.h"
#include "platform/dbf/index_definition.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/config.h"
#include "platform/runtime/silent_ui.h"
#include "support/instant_sleeper.h"

namespace fs = std::filesystem;

namespace {

// A Ui that answers the export's two questions and nothing else.
class BenchUi : public rt::SilentUi {
  public:
    rt::Date first, last;
    void message(rt::BoxKind, const std::string& text, const std::string&) override {
        lastMessage = text;
    }
    void periodo(rt::Date& i, rt::Date& f) override { i = first, f = last; }
    void dlgGet(const std::string&, const std::string&, std::string& v, const std::string&,
                bool) override {
        v = "1";
    }
    using rt::SilentUi::dlgGet;
    ErrorChoice errorDialog(const rt::Error& e) override {
        std::fprintf(stderr, "error: %s\n", e.summary().c_str());
        return ErrorChoice::Quit;
    }
    std::string lastMessage;
};

struct Field {
    const char* name;
    char type;
    int length;
    int decimals;
};

// Writes a dBase III table directly (the generator is not what is measured).
class RawTable {
  public:
    RawTable(const fs::path& path, std::vector<Field> fields, uint32_t records)
        : out_(path, std::ios::binary), fields_(std::move(fields)) {
        recordLength_ = 1;
        for (auto& f : fields_) recordLength_ += f.length;
        std::string h(32, '\0');
        h[0] = 0x03;
        h[1] = 124, h[2] = 1, h[3] = 1;
        put32(h, 4, records);
        put16(h, 8, uint32_t(32 + 32 * fields_.size() + 1));
        put16(h, 10, uint32_t(recordLength_));
        for (auto& f : fields_) {
            std::string d(32, '\0');
            d.replace(0, std::strlen(f.name), f.name);
            d[11] = f.type;
            d[16] = char(f.length);
            d[17] = char(f.decimals);
            h += d;
        }
        h += '\x0D';
        out_ << h;
        buffer_.reserve(1 << 20);
    }
    ~RawTable() {
        buffer_ += '\x1A';
        out_ << buffer_;
    }
    // One record from one text per field, already formatted; cut or padded here.
    void add(const std::vector<std::string>& values) {
        buffer_ += ' ';
        for (size_t i = 0; i < fields_.size(); ++i) {
            std::string v = values[i];
            if (fields_[i].type == 'N')
                v.insert(0, size_t(std::max(0, fields_[i].length - int(v.size()))), ' ');
            v.resize(size_t(fields_[i].length), ' ');
            buffer_ += v;
        }
        if (buffer_.size() > (1 << 20)) {
            out_ << buffer_;
            buffer_.clear();
        }
    }

  private:
    static void put16(std::string& s, size_t at, uint32_t v) {
        s[at] = char(v), s[at + 1] = char(v >> 8);
    }
    static void put32(std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
    }
    std::ofstream out_;
    std::vector<Field> fields_;
    int recordLength_;
    std::string buffer_;
};

std::string digits(long v, int width) {
    std::string s = std::to_string(v);
    return std::string(size_t(std::max(0, width - int(s.size()))), '0') + s;
}

size_t envSize(const char* name, size_t fallback) {
    const char* v = std::getenv(name);
    return v ? std::strtoul(v, nullptr, 10) : fallback;
}

class Installation {
  public:
    Installation(size_t registers, size_t titles) {
        root_ = fs::temp_directory_path() / ("client_export_bench_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        install_ = root_ / "SISTEMA";
        for (const char* d : {"BIL", "ARC", "APY"}) fs::create_directories(install_ / d);
        generate(registers, titles);
    }
    ~Installation() { fs::remove_all(root_); }
    const fs::path& root() const { return root_; }
    const fs::path& install() const { return install_; }

  private:
    void generate(size_t registers, size_t titles) {
        std::mt19937 rnd(42);
        // Codes in scrambled physical order, so that the index walk jumps around the file.
        std::vector<long> codes(registers);
        for (size_t i = 0; i < registers; ++i) codes[i] = long(i + 1);
        std::shuffle(codes.begin(), codes.end(), rnd);
        const char* states[] = {"SP", "RJ", "MG", "RS", "PR", "SC", "BA", "XX"};
        {
            RawTable t(install_ / "ARC" / "CADCLI.DBF",
                       {{"CODIGO", 'C', 6, 0},
                        {"NOME", 'C', 40, 0},
                        {"TIPOCLI", 'C', 1, 0},
                        {"ENDERECO", 'C', 40, 0},
                        {"BAIRRO", 'C', 20, 0},
                        {"ESTADO", 'C', 2, 0},
                        {"CIDADE", 'C', 20, 0},
                        {"CEP", 'C', 8, 0},
                        {"INSC", 'C', 18, 0},
                        {"CONTATO", 'C', 15, 0},
                        {"TELEX", 'C', 60, 0}},
                       uint32_t(registers));
            for (long c : codes)
                t.add({digits(c, 6), "CLIENTE " + std::to_string(c), "J",
                       "RUA " + std::to_string(c), "CENTRO", states[c % 8], "SAO PAULO", "01000000",
                       "123456789", "CONTATO", "cliente" + std::to_string(c) + "@example.com"});
        }
        {
            RawTable t(install_ / "APY" / "CADFOR.DBF",
                       {{"CODIGO", 'C', 6, 0},
                        {"NOME", 'C', 40, 0},
                        {"ENDERECO", 'C', 40, 0},
                        {"BAIRRO", 'C', 20, 0},
                        {"ESTADO", 'C', 2, 0},
                        {"CIDADE", 'C', 20, 0},
                        {"CEP", 'C', 8, 0},
                        {"CGC", 'C', 14, 0},
                        {"INSC", 'C', 18, 0}},
                       uint32_t(registers));
            for (long c : codes)
                t.add({digits(c, 6), "FORNECEDOR " + std::to_string(c), "AV " + std::to_string(c),
                       "CENTRO", states[(c + 3) % 8], "CAMPINAS", "13000000", "12345678000199",
                       "987654321"});
        }
        {
            RawTable t(install_ / "BIL" / "CADTRA.DBF",
                       {{"CODIGO", 'C', 3, 0}, {"DESCRICAO", 'C', 40, 0}}, 999);
            for (long c = 1; c <= 999; ++c)
                t.add({digits(c, 3), "TRANSPORTADORA " + std::to_string(c)});
        }
        std::uniform_int_distribution<long> code(
            1, long(registers) + long(registers) / 50);  // some missing
        std::uniform_int_distribution<int> day(0, 729);
        for (auto [file, codeField] :
             {std::pair{"ARC/CADTTR.DBF", "CODCLI"}, std::pair{"APY/CADTTP.DBF", "CODFOR"}}) {
            RawTable t(install_ / file,
                       {{"NUMTIT", 'C', 9, 0},
                        {codeField, 'C', 6, 0},
                        {"DATEMI", 'D', 8, 0},
                        {"DATVEN", 'D', 8, 0},
                        {"VALOR", 'N', 14, 2}},
                       uint32_t(titles));
            for (size_t i = 0; i < titles; ++i) {
                const rt::Date emi =
                    rt::Date::fromJulian(rt::Date::fromYmd(2023, 1, 1).julian() + day(rnd));
                const rt::Date ven = rt::Date::fromJulian(emi.julian() + 30);
                char value[32];
                std::snprintf(value, sizeof value, "%.2f", double(rnd() % 10000000) / 100.0);
                t.add(
                    {digits(long(i + 1), 9), digits(code(rnd), 6), emi.dtos(), ven.dtos(), value});
            }
        }
    }

    fs::path root_, install_;
};

// The run's objects over a drive C: whose folder is the temporary root.
struct Run {
    explicit Run(const Installation& inst, BenchUi& ui)
        : errors(ui), os(drives(inst), netErr), db(os, errors, netErr), ctx{ui,     errors, vars,
                                                                            netErr, os,     db,
                                                                            config} {}
    static os::DriveTable drives(const Installation& inst) {
        os::DriveTable t;
        t.add(os::Drive{'C', inst.root().string(), false});
        return t;
    }
    rt::ErrorHandler errors;
    rt::NetworkError netErr;
    os::System os;
    dbf::WorkAreas db;
    rt::MemVars vars;
    rt::Config config;
    Context ctx;
};

void buildCodeIndex(dbf::WorkAreas& db, const std::string& table) {
    dbf::Table* t = db.use(table, "", true);
    dbf::IndexSpec spec;
    spec.keyExpression = "CODIGO";
    spec.keyType = 'C';
    spec.keyLength = 6;
    spec.key = [](const dbf::Table& r) { return dbf::KeyValue(r.str("CODIGO")); };
    t->createIndex(table.substr(0, table.size() - 4) + ".CDX", spec);
    db.closeCurrent();
}

void BM_ClientExport(benchmark::State& state) {
    const size_t registers = envSize("CLIENT_EXPORT_REGISTERS", 100000);
    const size_t titles = envSize("CLIENT_EXPORT_TITLES", 1000000);
    Installation inst(registers, titles);
    const fs::path old = fs::current_path();
    fs::current_path(inst.install());
    testing_support::InstantSleeper noSleep;
    BenchUi ui;
    ui.first = rt::Date::fromYmd(2023, 1, 1);
    ui.last = rt::Date::fromYmd(2024, 12, 31);
    {
        Run run(inst, ui);
        buildCodeIndex(run.db, ".\\ARC\\CADCLI.DBF");
        buildCodeIndex(run.db, ".\\APY\\CADFOR.DBF");
    }
    fs::create_directories(inst.install() / "REF");

    double exportSeconds = 0, referenceSeconds = 0;
    for (auto _ : state) {
        Run run(inst, ui);
        // The floor: each source table copied to fixed-width text, in the order the export
        // walks it.
        auto t0 = std::chrono::steady_clock::now();
        for (auto [table, alias] :
             {std::pair{".\\APY\\CADTTP.DBF", "CADTTP"}, std::pair{".\\ARC\\CADTTR.DBF", "CADTTR"},
              std::pair{".\\APY\\CADFOR.DBF", "CADFOR"}, std::pair{".\\ARC\\CADCLI.DBF", "CADCLI"},
              std::pair{".\\BIL\\CADTRA.DBF", "CADTRA"}}) {
            dbf::Table* t = run.db.use(table, alias);
            t->copyToText(std::string(".\\REF\\") + alias + ".TXT");
            run.db.closeCurrent();
        }
        auto t1 = std::chrono::steady_clock::now();
        exports::GERATXTSOLMARINO(run.ctx);
        auto t2 = std::chrono::steady_clock::now();
        referenceSeconds = std::chrono::duration<double>(t1 - t0).count();
        exportSeconds = std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(exportSeconds);
        for (auto& e : fs::directory_iterator(inst.install()))
            if (e.path().filename().string().rfind("TEMP", 0) == 0) fs::remove(e.path());
    }
    state.counters["export_s"] = exportSeconds;
    state.counters["reference_s"] = referenceSeconds;
    state.counters["ratio"] = exportSeconds / referenceSeconds;
    std::printf("client export %.3f s, copy of the sources to text %.3f s, ratio %.2f\n",
                exportSeconds, referenceSeconds, exportSeconds / referenceSeconds);
    fs::current_path(old);
}

BENCHMARK(BM_ClientExport)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
