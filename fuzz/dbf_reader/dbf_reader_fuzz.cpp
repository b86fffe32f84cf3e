// Feeds arbitrary bytes to the table reader as a table and its memo file, then reads every
// field of every record, walks both ways and copies the table: damaged files must end in a
// reported error, never a crash, a hang or a read outside the files.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_scratch.h"
#include "platform/dbf/table.h"
#include "platform/dbf/work_areas.h"

namespace {

void readAll(dbf::Table& t) {
    for (const dbf::FieldDef& f : t.fields()) {
        (void)t.str(f.name);
        (void)t.num(f.name);
        (void)t.date(f.name);
        (void)t.logical(f.name);
        (void)t.isBlank(f.name);
        if (f.type == 'M' || f.type == 'G' || f.type == 'P') (void)t.memo(f.name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* s = new fuzz_support::ScratchSystem("fuzz_dbf_");
    if (size < 4) return 0;
    size_t n =
        size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
    data += 4;
    size -= 4;
    if (n > size) n = size;
    fuzz_support::putFile(s->dir + "/T.DBF", data, n);
    std::filesystem::remove(s->dir + "/T.FPT");
    if (size > n) fuzz_support::putFile(s->dir + "/T.FPT", data + n, size - n);
    try {
        dbf::WorkAreas db(*s->sys, s->errors, s->netErr);
        if (dbf::Table* t = db.use("C:\\T.DBF", "T", true)) {
            int visited = 0;
            for (t->goTop(); !t->eof() && visited < 2000; t->skip(), ++visited) readAll(*t);
            t->goBottom();
            t->skip(-1);
            readAll(*t);
            t->goTo(t->recCount() / 2 + 1);
            readAll(*t);
            t->copyTo("C:\\C.DBF");
            t->copyToText("C:\\C.TXT");
            if (t->recCount() < 50 && t->appendBlank()) {
                for (const dbf::FieldDef& f : t->fields()) {
                    if (f.type == 'N')
                        t->replace(f.name, 12.345);
                    else if (f.type == 'C')
                        t->replace(f.name, std::string("fuzz"));
                    else if (f.type == 'M')
                        t->replaceMemo(f.name, std::string("memo"));
                }
            }
        }
        db.closeAll();
    } catch (const rt::ProgramExit&) {
        // An error that allows only Quit (a write error): the run would end here.
    }
    return 0;
}
