// Feeds arbitrary bytes to the table reader as a table and its memo file, then reads every
// field of every record, walks both ways and copies the table: damaged files must end in a
// reported error, never a crash, a hang or a read outside the files.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/dbf/table.h"
#include "platform/dbf/work_areas.h"
#include "platform/os/system.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/network_error.h"
#include "platform/runtime/silent_ui.h"

namespace {

class DefaultingUi : public rt::SilentUi {
  public:
    ErrorChoice errorDialog(const rt::Error&) override { return ErrorChoice::Default; }
};

// Answers Default wherever the error allows it, ends the run otherwise; never retries.
class DefaultErrors : public rt::ErrorHandler {
  public:
    explicit DefaultErrors(rt::Ui& ui) : rt::ErrorHandler(ui) {}
    rt::ErrorAction raise(const rt::Error& e) override {
        if (e.canDefault) return rt::ErrorAction::Default;
        throw rt::ProgramExit(e.summary());
    }
};

std::string scratchDir;  // removed when the fuzzer exits

struct Setup {
    std::string dir;
    DefaultingUi ui;
    DefaultErrors errors{ui};
    rt::NetworkError netErr;
    std::unique_ptr<os::System> sys;
    Setup() {
        char tmpl[] = "/tmp/fuzz_dbf_XXXXXX";
        dir = mkdtemp(tmpl);
        scratchDir = dir;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratchDir, ec);
        });
        os::DriveTable drives;
        drives.add(os::Drive{'C', dir, false});
        sys = std::make_unique<os::System>(drives, netErr);
    }
};

void put(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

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
    static Setup* s = new Setup();
    if (size < 4) return 0;
    size_t n =
        size_t(data[0]) | size_t(data[1]) << 8 | size_t(data[2]) << 16 | size_t(data[3]) << 24;
    data += 4;
    size -= 4;
    if (n > size) n = size;
    put(s->dir + "/T.DBF", data, n);
    std::filesystem::remove(s->dir + "/T.FPT");
    if (size > n) put(s->dir + "/T.FPT", data + n, size - n);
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
