// Backs up an installation of about 1 GB of tables made by the engine (a few large tables with
// memos and deleted records, many small ones) with the exit-time backup, and times it beside a
// plain recursive copy of the same data directories made in the same run.
//
//   bench_backup [work folder] [megabytes]
//
// Without a folder a temporary one is used and removed afterwards; a given folder keeps the
// generated installation, so that later runs skip the generation.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "maintenance/backup.h"
#include "platform/context/context.h"
#include "platform/runtime/silent_ui.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The exit-time backup shows nothing; a Ui that is never asked anything suffices.
class ReportingUi : public rt::SilentUi {
  public:
    ErrorChoice errorDialog(const rt::Error& e) override {
        std::fprintf(stderr, "error: %s\n", e.summary().c_str());
        return ErrorChoice::Quit;
    }
};

const char* const kModules[] = {"BIL", "STK", "BNK", "APY", "ARC", "LDG", "TXB", "PAY", "FXA"};

struct Env {
    ReportingUi ui;
    rt::ErrorHandler errors{ui};
    rt::MemVars vars;
    rt::NetworkError netErr;
    rt::Config config;
    std::unique_ptr<os::System> system;
    std::unique_ptr<dbf::WorkAreas> db;
    std::unique_ptr<Context> ctx;

    Env(const std::string& inst, const std::string& cDrive) {
        os::DriveTable drives;
        drives.add({'C', cDrive, false});
        drives.add({'Z', "/", false});
        drives.setRootLetter('Z');
        system = std::make_unique<os::System>(drives, netErr);
        db = std::make_unique<dbf::WorkAreas>(*system, errors, netErr);
        ctx = std::make_unique<Context>(Context{ui, errors, vars, netErr, *system, *db, config});
        fs::current_path(inst);
        system->changeDir(system->systemPath(inst).value());
    }
};

// One table: `records` records of about 150 bytes, a memo on most of them when `memo`, every
// tenth record deleted.
void makeTable(Env& env, const std::string& path, long records, bool memo, unsigned seed) {
    std::vector<dbf::FieldDef> fields{{"CODIGO", 'N', 8, 0},  {"NOME", 'C', 60, 0},
                                      {"CIDADE", 'C', 40, 0}, {"VALOR", 'N', 12, 2},
                                      {"DATA", 'D', 8, 0},    {"ATIVO", 'L', 1, 0}};
    if (memo) fields.push_back({"OBS", 'M', 10, 0});
    env.db->create(path, fields);
    dbf::Table* t = env.db->use(path, "GEN", true);
    if (!t) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    std::string note;
    for (long i = 1; i <= records; ++i) {
        t->appendBlank();
        t->replace("CODIGO", double(i));
        t->replace("NOME", "Cliente numero " + std::to_string(i * 7 + seed));
        t->replace("CIDADE", i % 2 ? "Sao Paulo" : "Rio de Janeiro");
        t->replace("VALOR", double(i % 100000) / 100.0);
        t->replace("DATA", rt::Date::fromYmd(2000 + int(i % 25), 1 + int(i % 12), 1 + int(i % 28)));
        t->replace("ATIVO", i % 3 != 0);
        if (memo && i % 4 != 0) {
            note.assign(40 + (i * 37 + seed) % 200, char('a' + i % 26));
            t->replaceMemo("OBS", note);
        }
        if (i % 10 == 0) t->deleteRecord();
    }
    env.db->close("GEN");
}

uint64_t folderBytes(const fs::path& dir) {
    uint64_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

void generate(Env& env, const fs::path& inst, long megabytes) {
    // Four large tables with memos take about 70% of the size; the rest is spread over many
    // small tables in every module directory.
    const double scale = megabytes / 1024.0;
    const long large = long(720000 * scale);
    for (int i = 0; i < 4; ++i) {
        fs::create_directories(inst / kModules[i]);
        makeTable(env, std::string(".\\") + kModules[i] + "\\GRANDE" + std::to_string(i) + ".DBF",
                  large, true, i);
    }
    const int small = 240;
    const long smallRecords = long(6700 * scale) + 10;
    for (int i = 0; i < small; ++i) {
        const char* module = kModules[i % 9];
        fs::create_directories(inst / module);
        makeTable(env, std::string(".\\") + module + "\\TAB" + std::to_string(i) + ".DBF",
                  smallRecords, i % 3 == 0, i);
    }
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    const bool temporary = argc < 2;
    fs::path work = temporary
                        ? fs::temp_directory_path() / ("bench_backup_" + std::to_string(getpid()))
                        : fs::path(argv[1]);
    const long megabytes = argc > 2 ? std::atol(argv[2]) : 1024;
    work = fs::absolute(work);
    const fs::path inst = work / "inst", cDrive = work / "c", plain = work / "plain";
    fs::create_directories(inst);
    fs::create_directories(cDrive);
    Env env(inst.string(), cDrive.string());

    if (!fs::exists(inst / "BIL")) {
        const auto t0 = Clock::now();
        generate(env, inst, megabytes);
        std::printf("generated %.0f MB in %.1f s\n", folderBytes(inst) / 1048576.0,
                    seconds(Clock::now() - t0));
    }
    const double sourceMb = folderBytes(inst) / 1048576.0;

    double bestCopy = 1e9, bestBackup = 1e9;
    for (int round = 0; round < 2; ++round) {
        fs::remove_all(plain);
        fs::create_directories(plain);
        auto t0 = Clock::now();
        for (const char* m : kModules)
            if (fs::exists(inst / m)) fs::copy(inst / m, plain / m, fs::copy_options::recursive);
        bestCopy = std::min(bestCopy, seconds(Clock::now() - t0));

        fs::remove_all(cDrive / "BACKUPVD");
        t0 = Clock::now();
        maintenance::BACKUPVD2(*env.ctx);
        bestBackup = std::min(bestBackup, seconds(Clock::now() - t0));
    }
    const double copied = folderBytes(cDrive / "BACKUPVD") / 1048576.0;
    std::printf("installation %.0f MB, backup wrote %.0f MB (deleted records left out)\n", sourceMb,
                copied);
    std::printf("plain recursive copy: %.2f s\n", bestCopy);
    std::printf("exit-time backup:     %.2f s\n", bestBackup);
    std::printf("ratio backup / copy:  %.2f (target at most 3)\n", bestBackup / bestCopy);

    fs::remove_all(plain);
    fs::remove_all(cDrive);
    if (temporary) {
        fs::current_path("/");
        fs::remove_all(work);
    }
    return 0;
}
