// Feeds arbitrary bytes to the reader of an archive's own headers as an archive, and every name
// it reads to the checks an entry must pass before extraction. A damaged or crafted archive
// (sizes pointing anywhere, CRCs that match by design) ends in names or a refusal, never a
// crash, a hang or a read outside the file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/os/arj_extract.h"
#include "platform/os/arj_file_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const os::ArjSelection generation{{"*.DB?", "*.FPT", "*.CDX", "*.MEM", "*.TXT"},
                                             {"SAVE*.*", "SALVA*.*", "CEP.*", "*.BAT"},
                                             true};
    const int fd = memfd_create("arj", 0);
    if (fd < 0) return 0;
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    const auto names = os::readArjHeaderNames("/proc/self/fd/" + std::to_string(fd));
    close(fd);
    if (names)
        for (const auto& name : *names) {
            (void)os::arjEntryStaysInside(name);
            (void)os::arjSelectionTakes(generation, name);
        }
    return 0;
}
