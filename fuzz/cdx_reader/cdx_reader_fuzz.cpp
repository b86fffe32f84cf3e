// Fuzz target: any bytes as a compound index file. Opening, walking every order both ways,
// seeking, and inserting and removing keys must end with a reported error or a result, never
// a crash, a hang or a read outside the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/dbf/index_file.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/silent_ui.h"

namespace {

class NoUi : public rt::SilentUi {
  public:
    ErrorChoice errorDialog(const rt::Error&) override { return ErrorChoice::Default; }
};

// Answers Default to everything, without writing Error.log.
class QuietErrors : public rt::ErrorHandler {
  public:
    QuietErrors() : rt::ErrorHandler(ui_) {}
    rt::ErrorAction raise(const rt::Error&) override { return rt::ErrorAction::Default; }

  private:
    NoUi ui_;
};

void exercise(dbf::IndexFile& f, const uint8_t* data, size_t size, bool write) {
    constexpr int kSteps = 5000;
    for (int i = 0; i < f.orderCount() && i < 8; ++i) {
        dbf::IndexOrder& o = f.order(i);
        int n = 0;
        for (bool ok = o.first(); ok && n < kSteps; ok = o.next()) ++n;
        n = 0;
        for (bool ok = o.last(); ok && n < kSteps; ok = o.prev()) ++n;
        const std::string probe(reinterpret_cast<const char*>(data), std::min<size_t>(size, 12));
        o.seek(probe);
        o.seek("");
        o.find(probe, 1);
        if (write) {
            for (uint32_t r = 1; r <= 40; ++r) o.insert(probe + std::to_string(r * 37 % 11), r);
            for (uint32_t r = 1; r <= 40; r += 2) o.remove(probe + std::to_string(r * 37 % 11), r);
            n = 0;
            for (bool ok = o.first(); ok && n < kSteps; ok = o.next()) ++n;
        }
    }
    if (write) f.flush();
    f.refresh();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QuietErrors errors;
    const int fd = memfd_create("cdx", 0);
    if (fd < 0) return 0;
    if (size && ::write(fd, data, size) != ssize_t(size)) {
        ::close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (auto f = dbf::openCdx(path, false, errors)) exercise(*f, data, size, false);
    if (auto f = dbf::openCdx(path, true, errors)) exercise(*f, data, size, true);
    ::close(fd);
    return 0;
}
