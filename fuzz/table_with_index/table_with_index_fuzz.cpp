// Feeds arbitrary bytes to the table engine as a table with its same-named compound index and
// memo file, opened as a module table is: every order walked both ways and sought, fields and
// memos read, and (when the input asks) records appended, assigned and deleted with every
// order the engine can keep current, then the files opened again and walked. Damaged files
// must end in a reported error, never a crash, a hang or a read outside the files.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_scratch.h"
#include "platform/dbf/table.h"
#include "platform/dbf/work_areas.h"

namespace {

constexpr int kMaxSteps = 2000;
constexpr int kMaxOrders = 8;

uint32_t le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void readRecord(dbf::Table& t) {
    for (const dbf::FieldDef& f : t.fields()) {
        (void)t.str(f.name);
        (void)t.num(f.name);
        (void)t.date(f.name);
        (void)t.logical(f.name);
        if (f.type == 'M' || f.type == 'G' || f.type == 'P' || f.type == 'W') (void)t.memo(f.name);
    }
}

// A seek argument of each kind, taken from the input.
void seekAll(dbf::Table& t, const std::string& probe) {
    t.seek(dbf::KeyValue{probe});
    t.seek(dbf::KeyValue{std::string()});
    double number = 0;
    for (size_t i = 0; i < probe.size() && i < 6; ++i) number = number * 256 + uint8_t(probe[i]);
    t.seek(dbf::KeyValue{number});
    t.seek(dbf::KeyValue{rt::Date::fromJulian(int64_t(number) % 5373484)});
    if (!t.eof()) readRecord(t);
}

void walkEveryOrder(dbf::Table& t, const std::string& probe) {
    const int orders = std::min(t.orderCount(), kMaxOrders);
    for (int order = 0; order <= orders; ++order) {
        t.setOrder(order);
        int steps = 0;
        for (t.goTop(); !t.eof() && steps < kMaxSteps; t.skip(), ++steps) readRecord(t);
        steps = 0;
        for (t.goBottom(); !t.bof() && steps < kMaxSteps; t.skip(-1), ++steps) readRecord(t);
        seekAll(t, probe);
    }
}

void change(dbf::Table& t, bool shared) {
    if (t.recCount() >= 50) return;
    for (int i = 0; i < 3; ++i) {
        if (!t.appendBlank()) return;
        for (const dbf::FieldDef& f : t.fields()) {
            if (f.type == 'N' || f.type == 'F')
                t.replace(f.name, 12.5 * (i + 1));
            else if (f.type == 'C')
                t.replace(f.name, std::string(i % 2 ? "fuzz" : "ZZZ"));
            else if (f.type == 'D')
                t.replace(f.name, rt::Date::fromYmd(2024, 2, 29 - i));
            else if (f.type == 'L')
                t.replace(f.name, i == 1);
            else if (f.type == 'M')
                t.replaceMemo(f.name, std::string(100 * i, 'm'));
        }
    }
    t.goTop();
    if (!t.eof() && (!shared || t.lockRecord())) {
        t.deleteRecord();
        if (shared) t.unlock();
    }
    t.flush();
}

struct Setup {
    fuzz_support::ScratchSystem scratch{"fuzz_twi_"};
    std::string dbf = scratch.dir + "/T.DBF";
    std::string cdx = scratch.dir + "/T.CDX";
    std::string fpt = scratch.dir + "/T.FPT";
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* s = new Setup();
    if (size < 9) return 0;
    const bool shared = data[0] & 1;
    const bool write = data[0] & 2;
    size_t dbfSize = le32(data + 1), cdxSize = le32(data + 5);
    data += 9;
    size -= 9;
    dbfSize = std::min(dbfSize, size);
    cdxSize = std::min(cdxSize, size - dbfSize);
    const size_t fptSize = size - dbfSize - cdxSize;
    fuzz_support::putFile(s->dbf, data, dbfSize);
    std::error_code ec;
    std::filesystem::remove(s->cdx, ec);
    std::filesystem::remove(s->fpt, ec);
    if (cdxSize) fuzz_support::putFile(s->cdx, data + dbfSize, cdxSize);
    if (fptSize) fuzz_support::putFile(s->fpt, data + dbfSize + cdxSize, fptSize);
    const std::string probe(reinterpret_cast<const char*>(data), std::min<size_t>(size, 10));

    try {
        dbf::WorkAreas db(*s->scratch.sys, s->scratch.errors, s->scratch.netErr);
        if (dbf::Table* t = db.use("C:\\T.DBF", "T", !shared)) {
            walkEveryOrder(*t, probe);
            if (write) {
                change(*t, shared);
                walkEveryOrder(*t, probe);
            }
        }
        db.closeAll();
        // What the engine wrote, it reads again.
        if (write)
            if (dbf::Table* t = db.use("C:\\T.DBF", "T", !shared)) walkEveryOrder(*t, probe);
        db.closeAll();
    } catch (const rt::ProgramExit&) {
        // An error that allows only Quit (a write error): the run would end here.
    }
    return 0;
}
