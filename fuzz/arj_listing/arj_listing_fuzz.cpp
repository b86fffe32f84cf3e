// Feeds arbitrary bytes to the reader of the archiver's listing as its output, and every name
// it reads to the checks an entry must pass before extraction. Whatever the archiver prints
// (counts of any length, names of any bytes) ends in names or a refusal, never an exception.
#include <cstdint>
#include <string_view>

#include "platform/os/arj_extract.h"
#include "platform/os/arj_file_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const os::ArjSelection generation{{"*.DB?", "*.FPT", "*.CDX", "*.MEM", "*.TXT"},
                                             {"SAVE*.*", "SALVA*.*", "CEP.*", "*.BAT"},
                                             true};
    const auto names =
        os::parseArjListing(std::string_view(reinterpret_cast<const char*>(data), size));
    if (names)
        for (const auto& name : *names) {
            (void)os::arjEntryStaysInside(name);
            (void)os::arjSelectionTakes(generation, name);
        }
    return 0;
}
