// The accounting export's file steps for the parties, invoices, tax lines and items (SRC,
// FMVIM, FMVI2, FMVI4) on a fiscal-books installation of 200,000 parties and 1,000,000 fiscal
// records with two items each, and on one a tenth of that size, in the same run: the full size
// should take at most 12 times the tenth. Prints each step's time at both sizes and the ratio.
// The installations are written by the engine (not measured); the registers' and item tables'
// index files hold several tags with the sought order not the first, as the module keeps them.
// Each size runs several times on its installation and its best time counts: the machines
// these run on are shared, and the larger figures are the disturbed ones.
// A second benchmark times the items step on a small installation whose first invoice has
// 2,000 items, then 20,000: ten times the items should take about ten times as long.
//
//   accounting_export_bench [--benchmark_...]    (sizes: ACCOUNTING_EXPORT_PARTIES,
//   ACCOUNTING_EXPORT_FISCAL; --benchmark_filter=Items for the large invoices alone)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "accounting_export/export_state.h"
#include "accounting_export/invoice_items.h"
#include "accounting_export/invoice_references.h"
#include "accounting_export/invoice_tax_lines.h"
#include "accounting_export/invoices_file.h"
#include "accounting_export/parties_file.h"
#include "accounting_export/table_creation.h"
#include "accounting_export/tests/fiscal_books_layouts.h"
#include "platform/context/context.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/silent_ui.h"
#include "support/cdx_composer.h"
#include "support/instant_sleeper.h"

namespace fs = std::filesystem;

namespace {

// Answers the company code and stops the run on any error or box.
class BenchUi : public rt::SilentUi {
  public:
    void message(rt::BoxKind, const std::string& text, const std::string&) override {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        std::abort();
    }
    void dlgGet(const std::string&, const std::string&, double& v, const std::string&,
                bool) override {
        v = 7;
    }
    using rt::SilentUi::dlgGet;
    ErrorChoice errorDialog(const rt::Error& e) override {
        std::fprintf(stderr, "error: %s\n", e.summary().c_str());
        std::abort();
    }
};

size_t envSize(const char* name, size_t fallback) {
    const char* v = std::getenv(name);
    return v ? std::strtoul(v, nullptr, 10) : fallback;
}

std::string digits(uint64_t v, int width) {
    std::string s = std::to_string(v);
    return std::string(size_t(std::max(0, width - int(s.size()))), '0') + s;
}

// A valid CNPJ of the given eight-digit root, branch 0001.
std::string cnpj(uint64_t root) {
    std::string n = digits(root, 8) + "0001";
    for (int round = 0; round < 2; ++round) {
        int sum = 0, weight = 2;
        for (size_t i = n.size(); i-- > 0;) {
            sum += (n[i] - '0') * weight;
            weight = weight == 9 ? 2 : weight + 1;
        }
        const int r = sum % 11;
        n += char('0' + (r < 2 ? 0 : 11 - r));
    }
    return n;
}

// The run's objects over a drive C: whose folder is the temporary root.
struct Run {
    explicit Run(const fs::path& root, BenchUi& ui)
        : errors(ui), os(drives(root), netErr), db(os, errors, netErr), ctx{ui,     errors, vars,
                                                                            netErr, os,     db,
                                                                            config} {}
    static os::DriveTable drives(const fs::path& root) {
        os::DriveTable t;
        t.add(os::Drive{'C', root.string(), false});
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

class Installation {
  public:
    // `bigInvoiceItems`: the items of the first invoice (an exit), when not the usual two.
    Installation(const std::string& name, size_t parties, size_t fiscal, BenchUi& ui,
                 size_t bigInvoiceItems = 0)
        : root_(fs::temp_directory_path() /
                ("accounting_bench_" + name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(root_);
        fs::create_directories(root_ / "SISTEMA" / "TXB");
        const fs::path old = fs::current_path();
        fs::current_path(root_ / "SISTEMA");
        {
            Run run(root_, ui);
            generate(run.db, parties / 2, parties - parties / 2, fiscal, bigInvoiceItems);
        }
        fs::current_path(old);
    }
    ~Installation() { fs::remove_all(root_); }
    const fs::path& root() const { return root_; }
    fs::path install() const { return root_ / "SISTEMA"; }

  private:
    using Fill = std::function<void(dbf::Table&, size_t)>;

    // A table of `count` records filled by `fill`, left open as GEN for its index file.
    static void table(dbf::WorkAreas& db, const std::string& name,
                      const std::vector<dbf::FieldDef>& fields, size_t count, const Fill& fill) {
        db.create(".\\TXB\\" + name + ".DBF", fields);
        dbf::Table* t = db.use(".\\TXB\\" + name + ".DBF", "GEN", true);
        for (size_t i = 0; i < count; ++i) {
            t->appendBlank();
            fill(*t, i);
        }
        t->flush();
    }
    // A tag of the table's index file: its key read from each record.
    struct Tag {
        std::string name, expression;
        int length;
        std::function<std::string(const dbf::Table&)> key;
    };
    // The table's index file as the module keeps it, named after the table: its tags in
    // creation order, composed from the keys of its records. Closes the table.
    static void index(dbf::WorkAreas& db, const std::string& table, const std::vector<Tag>& tags) {
        dbf::Table& t = db.area("GEN");
        std::vector<testing_support::ComposedTag> composed;
        for (const Tag& tag : tags) composed.push_back({tag.name, tag.expression, tag.length, {}});
        for (t.goTop(); !t.eof(); t.skip())
            for (size_t i = 0; i < tags.size(); ++i)
                composed[i].entries.emplace_back(tags[i].key(t), t.recNo());
        db.close("GEN");
        testing_support::writeCdx(db.os().hostPath(".\\TXB\\" + table + ".CDX"),
                                  std::move(composed));
    }

    void generate(dbf::WorkAreas& db, size_t clients, size_t suppliers, size_t fiscal,
                  size_t bigInvoiceItems) {
        std::mt19937 rnd(2024);
        auto registerTable = [&](const std::string& name, const std::vector<std::string>& f,
                                 size_t count, uint64_t firstRoot, int numberOrder) {
            std::vector<uint64_t> roots(count);
            for (size_t i = 0; i < count; ++i) roots[i] = firstRoot + i;
            std::shuffle(roots.begin(), roots.end(), rnd);
            table(db, name, accounting_test::registerLayout(f), count,
                  [&](dbf::Table& t, size_t i) {
                      const std::string n = cnpj(roots[i]);
                      t.replace(0, "PARTE " + std::to_string(roots[i]));
                      // Half typed with separators, as people type them.
                      t.replace(1, i % 2 ? n
                                         : n.substr(0, 2) + "." + n.substr(2, 3) + "." +
                                               n.substr(5, 3) + "/" + n.substr(8, 4) + "-" +
                                               n.substr(12));
                      t.replace(2, "SP");
                      t.replace(3, "123456789");
                      t.replace(4, "RUA " + std::to_string(i));
                      t.replace(5, double(i % 9999));
                      t.replace(7, "CENTRO");
                      t.replace(8, "SAO PAULO");
                      t.replace(9, "01001000");
                      t.replace(11, "3550308");
                  });
            const int cgc = db.area("GEN").fieldIndex(f[1]);
            const Tag byName{"ZNOME", "LEFT(" + f[0] + ",10)", 10, [](const dbf::Table& t) {
                                 return std::string(t.view(0).substr(0, 10));
                             }};
            const Tag byPostalCode{"MCEP", f[9], 8,
                                   [](const dbf::Table& t) { return std::string(t.view(9)); }};
            const Tag byNumber{"ACGC", "CHRTRAN(" + f[1] + ",'./-','')", 14,
                               [cgc](const dbf::Table& t) {
                                   std::string d;
                                   for (char c : t.view(cgc))
                                       if (c >= '0' && c <= '9') d += c;
                                   return d;
                               }};
            if (numberOrder == 3)
                index(db, name, {byName, byPostalCode, byNumber});
            else
                index(db, name, {byName, byNumber, byPostalCode});
        };
        registerTable("LISCLI", accounting_test::kClientFieldNames, clients, 10000000, 3);
        registerTable("LISEMI", accounting_test::kSupplierFieldNames, suppliers, 20000000, 2);

        table(db, "TIPO10", {{"CADEMPEST", 'C', 2, 0}}, 1,
              [](dbf::Table& t, size_t) { t.replace(0, "SP"); });
        db.close("GEN");

        // Fiscal records in about the order of their dates, a few days out of it; exits to
        // clients and entries from suppliers alternate.
        const std::string company = cnpj(55555555);
        const rt::Date first = rt::Date::fromYmd(2024, 1, 1);
        std::uniform_int_distribution<int> jitter(-3, 3);
        struct Invoice {
            bool entry;
            std::string cgc, num;
        };
        std::vector<Invoice> invoices(fiscal);
        table(db, "TIPO50", accounting_test::kFiscalLayout, fiscal, [&](dbf::Table& t, size_t i) {
            Invoice& inv = invoices[i];
            inv.entry = i % 2 == 1;
            inv.cgc =
                inv.entry ? cnpj(20000000 + rnd() % suppliers) : cnpj(10000000 + rnd() % clients);
            inv.num = digits(i % 1000000, 6);
            const int day = std::clamp(int(i * 365 / fiscal) + jitter(rnd), 0, 365);
            const rt::Date d = rt::Date::fromJulian(first.julian() + day);
            const double value = double(rnd() % 1000000) / 100;
            t.replace(0, inv.entry ? "1" : "2");
            t.replace(1, inv.cgc);
            t.replace(2, inv.num);
            t.replace(3, d);
            t.replace(4, inv.entry ? "1102" : "5102");
            t.replace(5, "SP");
            t.replace(6, "1");
            t.replace(8, value);
            t.replace(9, value);
            t.replace(10, 18.0);
            t.replace(11, value * 0.18);
            t.replace(13, "OBSERVACAO");
            t.replace(14, inv.num);
            t.replace(15, d);
            t.replace(16, "NF");
            t.replace(17, inv.entry ? inv.cgc : company);
            t.replace(18, "55");
        });
        index(db, "TIPO50", {{"TIPO50", "DTOS(TOTICMDAT)+TOTICMNUM", 14, [](const dbf::Table& t) {
                                  return t.date(3).dtos() + std::string(t.view(2));
                              }}});

        // An IPI record for every other invoice.
        table(db, "TIPO51", accounting_test::kIpiLayout, fiscal / 2, [&](dbf::Table& t, size_t k) {
            const Invoice& inv = invoices[2 * k + (k % 2)];
            t.replace(0, inv.entry ? "1" : "2");
            t.replace(1, inv.entry ? inv.cgc : company);
            t.replace(2, "1");
            t.replace(4, inv.num);
            t.replace(5, inv.entry ? "1102" : "5102");
            t.replace(6, 5.0);
            t.replace(7, 100.0);
            t.replace(8, 5.0);
        });
        index(db, "TIPO51",
              {{"TIPO51", "LEFT(TOTIPISIT,1)+COMP51EMI+TOTIPISER+TOTIPISUB+TOTIPINUM", 26,
                [](const dbf::Table& t) {
                    return std::string(t.view(0).substr(0, 1)) + std::string(t.view(1)) +
                           std::string(t.view(2)) + std::string(t.view(3)) + std::string(t.view(4));
                }}});

        // Two items per invoice (the first one may have more), written with their invoice.
        const std::vector<dbf::FieldDef>& itemFields = accounting_test::kItemLayout;
        auto itemKey = [](const dbf::Table& t) {
            return std::string(t.view(0)) + std::string(t.view(1)) + std::string(t.view(2)) +
                   std::string(t.view(3).substr(0, 1));
        };
        for (bool entries : {false, true}) {
            std::vector<size_t> of;  // the invoice of each item record
            for (size_t i = 0; i < fiscal; ++i)
                if (invoices[i].entry == entries)
                    of.insert(of.end(), i == 0 && bigInvoiceItems ? bigInvoiceItems : 2, i);
            const std::string name = entries ? "TIPO50PE" : "TIPO50P";
            table(db, name, itemFields, of.size(), [&](dbf::Table& t, size_t k) {
                const Invoice& inv = invoices[of[k]];
                t.replace(0, "1");
                t.replace(2, inv.num);
                t.replace(3, entries ? "1102" : "5102");
                t.replace(4, inv.cgc);
                t.replace(5, "1.00" + std::to_string(rnd() % 5000));
                t.replace(6, double(1 + rnd() % 20));
                t.replace(7, double(rnd() % 100000) / 1000);
                t.replace(9, k % 2 ? 18.0 : 0.0);
                t.replace(11, k % 3 ? 0.0 : 1.5);
            });
            if (entries)
                index(db, name,
                      {{"APRODUTO", "CODPRO", 20,
                        [](const dbf::Table& t) { return std::string(t.view(5)); }},
                       {"ZITEM", "SERIE+SUBSERIE+NUMERO+LEFT(CFOPNF,1)+CGCEMI", 26,
                        [itemKey](const dbf::Table& t) {
                            return itemKey(t) + std::string(t.view(4));
                        }}});
            else
                index(db, name, {{name, "SERIE+SUBSERIE+NUMERO+LEFT(CFOPNF,1)", 12, itemKey}});
        }
    }

    fs::path root_;
};

// Memory on a virtual machine can cost far more at its first touch than afterwards, and freed
// memory goes back to the host within a minute: here, writing 1.5 GB into page-cache memory took
// 3 s cold and 0.25 s right after the same amount had been written and deleted. A round at full
// size writes about 2.8 GB, the tenth a tenth of that; measured cold, the hypervisor's first
// touch would count as the steps' time. A scratch file of the round's size, written and deleted
// just before each round, brings every round of both sizes to the same memory state.
void warmPageCache(const fs::path& dir, uintmax_t bytes) {
    const fs::path scratch = dir / ("accounting_bench_warm_" + std::to_string(::getpid()));
    {
        std::ofstream out(scratch, std::ios::binary);
        const std::string chunk(1 << 20, '\0');
        for (uintmax_t done = 0; done < bytes; done += chunk.size()) out << chunk;
    }
    fs::remove(scratch);
}

uintmax_t folderBytes(const fs::path& dir) {
    uintmax_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

double cpuSeconds() {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    auto sec = [](const timeval& v) { return double(v.tv_sec) + double(v.tv_usec) / 1e6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

struct StepTimes {
    double src = 0, fmvim = 0, fmvi2 = 0, fmvi4 = 0;
    std::vector<uintmax_t> lines;  // of SRC, FMVIM, FMVI2, FMVI4
    double cpu = 0;                // processor time of the four steps (user and system)
    double total() const { return src + fmvim + fmvi2 + fmvi4; }
};

StepTimes runSteps(const Installation& inst, BenchUi& ui) {
    const fs::path old = fs::current_path();
    fs::current_path(inst.install());
    Run run(inst.root(), ui);
    StepTimes t;
    accounting::ExportState state;
    state.ddataIni = rt::Date::fromYmd(2024, 1, 1);
    state.ddataFim = rt::Date::fromYmd(2024, 12, 31);
    state.suffix = *accounting::CRIARDBFMMQ(run.ctx);
    accounting::InvoiceReferences refs;
    using clock = std::chrono::steady_clock;
    auto seconds = [](clock::time_point a, clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    const double cpu0 = cpuSeconds();
    const auto t0 = clock::now();
    accounting::SRC(run.ctx, state);
    const auto t1 = clock::now();
    accounting::FMVIM(run.ctx, state, refs);
    const auto t2 = clock::now();
    accounting::FMVI2(run.ctx, state, refs);
    const auto t3 = clock::now();
    accounting::FMVI4(run.ctx, state, refs);
    const auto t4 = clock::now();
    t.cpu = cpuSeconds() - cpu0;
    t.src = seconds(t0, t1), t.fmvim = seconds(t1, t2), t.fmvi2 = seconds(t2, t3);
    t.fmvi4 = seconds(t3, t4);
    fs::current_path(old);
    // What was written, so that a fast run that wrote nothing is not taken for a result.
    auto lines = [&](const char* file, size_t width) {
        return fs::file_size(inst.install() / "MMQ" / file) / (width + 2);
    };
    t.lines = {lines("SRC.TXT", 588), lines("FMVIM007.TXT", 394), lines("FMVI2007.TXT", 90),
               lines("FMVI4007.TXT", 219)};
    return t;
}

void BM_AccountingExportSteps(benchmark::State& state) {
    const size_t parties = envSize("ACCOUNTING_EXPORT_PARTIES", 200000);
    const size_t fiscal = envSize("ACCOUNTING_EXPORT_FISCAL", 1000000);
    testing_support::InstantSleeper noSleep;
    BenchUi ui;
    StepTimes tenth, full;
    uintmax_t fullBytes = 0;
    for (auto _ : state) {
        // About 3 KB of tables, indexes and text files per fiscal record.
        auto best = [&](const Installation& inst, size_t records, int rounds) {
            StepTimes b;
            for (int round = 0; round < rounds; ++round) {
                warmPageCache(inst.root(), uintmax_t(records) * 3000);
                const StepTimes t = runSteps(inst, ui);
                std::printf("  round %d: %.3f s (processor %.3f s)\n", round + 1, t.total(), t.cpu);
                if (round == 0 || t.total() < b.total()) b = t;
            }
            return b;
        };
        {
            Installation small("tenth", parties / 10, fiscal / 10, ui);
            tenth = best(small, fiscal / 10, 5);
        }
        {
            Installation large("full", parties, fiscal, ui);
            full = best(large, fiscal, 3);
            fullBytes = folderBytes(large.root());
        }
        state.SetIterationTime(full.total());
    }
    for (const auto& [name, t] : {std::pair{"tenth", tenth}, std::pair{"full", full}})
        std::printf(
            "%-5s  SRC %.3f s  FMVIM %.3f s  FMVI2 %.3f s  FMVI4 %.3f s  total %.3f s"
            "  (lines %ju, %ju, %ju, %ju)\n",
            name, t.src, t.fmvim, t.fmvi2, t.fmvi4, t.total(), t.lines[0], t.lines[1], t.lines[2],
            t.lines[3]);
    std::printf(
        "full / tenth: %.2f (at most 12); processor time %.3f s / %.3f s = %.2f; files "
        "of the full run %.2f GB\n",
        full.total() / tenth.total(), full.cpu, tenth.cpu, full.cpu / tenth.cpu,
        double(fullBytes) / 1e9);
    state.counters["tenth_s"] = tenth.total();
    state.counters["full_s"] = full.total();
    state.counters["ratio"] = full.total() / tenth.total();
}

BENCHMARK(BM_AccountingExportSteps)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The items step on 100 fiscal records whose first invoice has 2,000 items, then 20,000, beside
// the same installation with two items to that invoice: what the large invoice adds should grow
// as its items do.
void BM_AccountingExportItemsOfALargeInvoice(benchmark::State& state) {
    testing_support::InstantSleeper noSleep;
    BenchUi ui;
    struct Figure {
        double seconds = 0;
        uintmax_t lines = 0;
    };
    Figure base, small, large;
    for (auto _ : state) {
        auto best = [&](size_t items) {
            Installation inst("items" + std::to_string(items), 100, 100, ui, items);
            Figure b;
            for (int round = 0; round < 15; ++round) {
                const StepTimes t = runSteps(inst, ui);
                if (round == 0 || t.fmvi4 < b.seconds) b.seconds = t.fmvi4;
                b.lines = t.lines[3];
            }
            return b;
        };
        base = best(0);
        small = best(2000);
        large = best(20000);
        state.SetIterationTime(large.seconds);
    }
    const double smallAdds = small.seconds - base.seconds, largeAdds = large.seconds - base.seconds;
    std::printf(
        "FMVI4: two items %.4f s (lines %ju); 2,000 items %.4f s (lines %ju); 20,000 items %.4f s "
        "(lines %ju)\n"
        "the large invoice adds %.4f s and %.4f s: 10x the items, %.2fx the time (%.2fx in all)\n",
        base.seconds, base.lines, small.seconds, small.lines, large.seconds, large.lines, smallAdds,
        largeAdds, largeAdds / smallAdds, large.seconds / small.seconds);
    state.counters["items_2000_s"] = small.seconds;
    state.counters["items_20000_s"] = large.seconds;
    state.counters["ratio"] = largeAdds / smallAdds;
}

BENCHMARK(BM_AccountingExportItemsOfALargeInvoice)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
