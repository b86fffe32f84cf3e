#include "bench_table_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/dbf/table.h"
#include "platform/runtime/silent_ui.h"

namespace bench {

namespace {

// Boxes and errors are printed; nothing else is ever asked of a benchmark.
class PrintingUi : public rt::SilentUi {
  public:
    void message(rt::BoxKind, const std::string& text, const std::string&) override {
        std::fprintf(stderr, "box: %s\n", text.c_str());
    }
    ErrorChoice errorDialog(const rt::Error& e) override {
        std::fprintf(stderr, "error: %s\n", e.summary().c_str());
        return ErrorChoice::Quit;
    }
};

}  // namespace

Options parseOptions(int& argc, char** argv) {
    Options o;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--records=", 0) == 0)
            o.records = uint32_t(std::strtoul(a.c_str() + 10, nullptr, 10));
        else if (a.rfind("--table=", 0) == 0)
            o.table = std::filesystem::absolute(a.substr(8)).string();
        else
            argv[out++] = argv[i];
    }
    argc = out;
    return o;
}

Engine::Engine() {
    char tmpl[] = "/tmp/bench_table_XXXXXX";
    if (!mkdtemp(tmpl)) throw std::runtime_error("no temporary folder");
    dir_ = tmpl;
    std::filesystem::current_path(dir_);
    ui_ = std::make_unique<PrintingUi>();
    errors_ = std::make_unique<rt::ErrorHandler>(*ui_);
    os::DriveTable drives;
    drives.add(os::Drive{'C', dir_, false});
    sys_ = std::make_unique<os::System>(drives, netErr_);
    db_ = std::make_unique<dbf::WorkAreas>(*sys_, *errors_, netErr_);
}

Engine::~Engine() {
    db_.reset();
    std::error_code ec;
    std::filesystem::current_path("/", ec);
    std::filesystem::remove_all(dir_, ec);
}

std::string codeOf(uint32_t i, uint32_t records) {
    // A multiplicative permutation of 0..records-1: unique codes in scrambled order.
    uint64_t n = records;
    uint64_t v = (uint64_t(i - 1) * 2654435761ull) % n;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%010llu", static_cast<unsigned long long>(v));
    return buf;
}

void generateTable(Engine& e, const std::string& name, uint32_t records) {
    e.db().create(e.path(name), {{"CODIGO", 'C', 10, 0},
                                 {"NOME", 'C', 20, 0},
                                 {"CIDADE", 'C', 20, 0},
                                 {"VALOR", 'N', 12, 2},
                                 {"DATA", 'D', 8, 0},
                                 {"QTD", 'N', 6, 0}});
    dbf::Table* t = e.db().use(e.path(name), "GEN", true);
    const char* cities[] = {"SAO PAULO", "RIO DE JANEIRO", "CURITIBA", "RECIFE", "MANAUS"};
    uint32_t seed = 12345;
    for (uint32_t i = 1; i <= records; ++i) {
        t->appendBlank();
        t->replace("CODIGO", codeOf(i, records));
        seed = seed * 1103515245u + 12345u;
        char nome[21];
        std::snprintf(nome, sizeof nome, "CLIENTE %08u", seed % 100000000u);
        t->replace("NOME", std::string(nome));
        t->replace("CIDADE", std::string(cities[i % 5]));
        t->replace("VALOR", double(seed % 10000000) / 100.0);
        t->replace("DATA", rt::Date::fromYmd(2000 + int(i % 25), 1 + int(i % 12), 1 + int(i % 28)));
        t->replace("QTD", double(i % 1000));
    }
    dbf::IndexSpec spec;
    spec.keyExpression = "CODIGO";
    spec.keyType = 'C';
    spec.keyLength = 10;
    spec.key = [](const dbf::Table& r) { return dbf::KeyValue(r.str("CODIGO")); };
    t->createIndex(e.path(name.substr(0, name.find('.')) + ".CDX"), spec);
    e.db().closeAll();
}

std::string prepareTable(Engine& e, const Options& o, const std::string& name) {
    if (o.table.empty()) {
        generateTable(e, name, o.records);
    } else {
        namespace fs = std::filesystem;
        fs::copy_file(o.table, fs::path(e.dir()) / name);
        for (const char* ext : {".cdx", ".CDX", ".fpt", ".FPT"}) {
            fs::path side = fs::path(o.table).replace_extension(ext);
            if (fs::exists(side))
                fs::copy_file(
                    side,
                    fs::path(e.dir()) / (name.substr(0, name.find('.')) +
                                         (ext[1] == 'c' || ext[1] == 'C' ? ".CDX" : ".FPT")),
                    fs::copy_options::overwrite_existing);
        }
    }
    return e.path(name);
}

std::map<std::string, double>& timings() {
    static std::map<std::string, double> t;
    return t;
}

void printRatio(const std::string& what, const std::string& engine, const std::string& reference,
                double target) {
    auto& t = timings();
    if (!t.count(engine) || !t.count(reference)) return;
    double ratio = t[engine] / t[reference];
    std::printf("%-44s %9.1f ms  reference %9.1f ms  ratio %5.2f  (target <= %g) %s\n",
                what.c_str(), t[engine] * 1e3, t[reference] * 1e3, ratio, target,
                ratio <= target ? "met" : "NOT MET");
}

long residentKb() {
    long pages = 0, resident = 0, shared = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (f) {
        if (std::fscanf(f, "%ld %ld %ld", &pages, &resident, &shared) != 3) resident = shared = 0;
        std::fclose(f);
    }
    return (resident - shared) * (sysconf(_SC_PAGESIZE) / 1024);
}

uint64_t sequentialRead(const std::string& hostPath) {
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    unsigned char head[12];
    if (fd < 0 || ::pread(fd, head, 12, 0) != 12) throw std::runtime_error("short table");
    const size_t headerLen = size_t(head[8] | head[9] << 8),
                 recLen = size_t(head[10] | head[11] << 8);
    std::vector<char> buf((1 << 20) / recLen * recLen);
    ::lseek(fd, off_t(headerLen), SEEK_SET);
    uint64_t sum = 0;
    ssize_t n;
    while ((n = ::read(fd, buf.data(), buf.size())) > 0)
        for (size_t at = 0; at + recLen <= size_t(n); at += recLen) sum += uint8_t(buf[at + 1]);
    ::close(fd);
    return sum;
}

void rawCopy(const std::string& from, const std::string& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> buf(1 << 20);
    ssize_t n;
    while ((n = ::read(in, buf.data(), buf.size())) > 0) {
        if (::write(out, buf.data(), size_t(n)) != n) break;
    }
    ::close(in);
    ::close(out);
}

}  // namespace bench
