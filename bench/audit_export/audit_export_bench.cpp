// The audit export (KORVALIS) over a tenth of the installation and over the whole one, in the
// same run: 100,000 suppliers, clients and stock items; 100,000 quotations, purchase orders and
// invoices with five items each; 1,000,000 receivable and 1,000,000 payable titles. The cost
// should grow with the records: the whole at most 12 times the tenth. Prints both times, their
// ratio and the time per output record. The eleven one-second notices are left out (a sleeper
// that does not sleep). Each size is exported several times over the same installation and its
// best time kept, so that a moment of load on the machine does not decide the ratio.
//
//   audit_export_bench [--benchmark_...]   (AUDIT_BENCH_SCALE=0.1 for a smaller whole)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "audit_bench_installation.h"
#include "exports/audit_export.h"
#include "platform/context/context.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/silent_ui.h"
#include "support/instant_sleeper.h"

namespace fs = std::filesystem;

namespace {

// Leaves the period dialog's proposal (the year 2008) as it is; reports any error.
class BenchUi : public rt::SilentUi {
  public:
    ErrorChoice errorDialog(const rt::Error& e) override {
        std::fprintf(stderr, "error: %s\n", e.summary().c_str());
        return ErrorChoice::Quit;
    }
};

struct Measure {
    double seconds = 0;
    size_t outputRecords = 0;
};

size_t recordsOf(dbf::WorkAreas& db, const char* table) {
    dbf::Table* t = db.use(std::string("C:\\KORVALIS\\") + table + ".DBF", "COUNTED");
    const size_t n = t ? t->recCount() : 0;
    db.close("COUNTED");
    return n;
}

Measure runExportOnce(const audit_bench::Installation& inst) {
    BenchUi ui;
    rt::ErrorHandler errors(ui);
    rt::NetworkError netErr;
    os::DriveTable drives;
    drives.add(os::Drive{'C', (inst.root() / "c").string(), false});
    os::System system(drives, netErr);
    dbf::WorkAreas db(system, errors, netErr);
    rt::MemVars vars;
    rt::Config config;
    Context ctx{ui, errors, vars, netErr, system, db, config};
    const fs::path old = fs::current_path();
    fs::current_path(inst.install());

    Measure m;
    const auto t0 = std::chrono::steady_clock::now();
    exports::KORVALIS(ctx);
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (const char* table : {"CADFOR", "CADCLI", "CADITE", "CADCOT", "CADPED", "CADNFE", "CADNFS",
                              "CADTR1", "CADTR2", "CADTP1", "CADTP2"})
        m.outputRecords += recordsOf(db, table);
    fs::current_path(old);
    return m;
}

// The best of several runs over the same installation (each run replaces the whole folder).
Measure runExport(const audit_bench::Installation& inst, int times) {
    Measure best;
    for (int i = 0; i < times; ++i) {
        const Measure m = runExportOnce(inst);
        std::printf("  %zu output records: %.3f s\n", m.outputRecords, m.seconds);
        if (i == 0 || m.seconds < best.seconds) best = m;
    }
    return best;
}

audit_bench::Sizes scaled(double factor) {
    return {size_t(100000 * factor), size_t(100000 * factor), size_t(1000000 * factor)};
}

void BM_AuditExport(benchmark::State& state) {
    const char* env = std::getenv("AUDIT_BENCH_SCALE");
    const double whole = env ? std::atof(env) : 1.0;
    const fs::path base = fs::temp_directory_path() / ("audit_bench_" + std::to_string(getpid()));
    testing_support::InstantSleeper noSleep;
    Measure tenth, full;
    for (auto _ : state) {
        {
            audit_bench::Installation inst(base / "tenth", scaled(whole / 10));
            tenth = runExport(inst, 5);
        }
        {
            audit_bench::Installation inst(base / "full", scaled(whole));
            full = runExport(inst, 3);
        }
        state.SetIterationTime(full.seconds);
    }
    fs::remove_all(base);
    const double ratio = full.seconds / tenth.seconds;
    state.counters["tenth_s"] = tenth.seconds;
    state.counters["full_s"] = full.seconds;
    state.counters["ratio"] = ratio;
    state.counters["us_per_record"] = 1e6 * full.seconds / double(full.outputRecords);
    std::printf(
        "audit export: tenth %.3f s (%zu records), full %.3f s (%zu records), full/tenth %.2f "
        "(at most 12), %.2f us per output record\n",
        tenth.seconds, tenth.outputRecords, full.seconds, full.outputRecords, ratio,
        1e6 * full.seconds / double(full.outputRecords));
}

BENCHMARK(BM_AuditExport)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
