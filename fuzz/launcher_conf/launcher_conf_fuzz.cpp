// Feeds arbitrary bytes to the launcher.conf reader, then builds what the launcher builds from
// it at start-up: the drive table and the program settings, and maps a few of the system's
// paths through that table. A bad file must end in the clear error main() shows, never a crash.
// What the reader keeps must also survive a save and a second reading unchanged.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz_scratch.h"
#include "platform/os/system.h"
#include "platform/runtime/config.h"

namespace {

struct Setup {
    std::string dir = fuzz_support::scratchFolder("fuzz_conf_");
    rt::NetworkError netErr;
    Setup() {
        // A missing drive C: is made in the data folder: keep it inside the scratch folder.
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* s = new Setup();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const rt::Config config = rt::Config::parse(text);

    // Saved and read again, the settings are the same: the saved text is stable.
    config.save(s->dir + "/one.conf");
    const std::string one = fuzz_support::readFile(s->dir + "/one.conf");
    rt::Config::load(s->dir + "/one.conf").save(s->dir + "/two.conf");
    if (fuzz_support::readFile(s->dir + "/two.conf") != one) std::abort();

    try {
        os::DriveTable drives = os::DriveTable::fromConfig(config);
        os::System sys(drives, s->netErr);
        sys.configure(config);
        for (const char* path : {"C:\\SISTEMA\\TRANBOFF.ARJ", "E:\\X", ".\\BIL\\CADEMP.DBF",
                                 "\\home", "Z:..\\..\\etc", "A:"}) {
            try {
                const std::string host = sys.hostPath(path);
                (void)sys.systemPath(host);
            } catch (const std::invalid_argument&) {
                // A letter not in the table, or a path above its drive: refused as designed.
            }
        }
        (void)sys.currentDrive();
        (void)sys.currentDirFull();
    } catch (const rt::ConfigError& e) {
        // A [drives] line that is not a letter and an absolute folder: reported at start-up,
        // always with the line it stands on.
        if (e.line() <= 0) std::abort();
    } catch (const std::runtime_error&) {
        // Drive C: could not be made.
    }
    return 0;
}
