#pragma once
// What the fuzz targets share: an error handler that answers Default wherever an error allows
// it and ends the run as Quit would where it does not (without writing Error.log), scratch
// folders that go when the fuzzer exits, and a stand-in system whose drive C: is such a folder.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/system.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/network_error.h"
#include "platform/runtime/silent_ui.h"

namespace fuzz_support {

class DefaultingUi : public rt::SilentUi {
  public:
    ErrorChoice errorDialog(const rt::Error&) override { return ErrorChoice::Default; }
};

class DefaultErrors : public rt::ErrorHandler {
  public:
    explicit DefaultErrors(rt::Ui& ui) : rt::ErrorHandler(ui) {}
    rt::ErrorAction raise(const rt::Error& e) override {
        ++errors;
        if (e.canDefault) return rt::ErrorAction::Default;
        throw rt::ProgramExit(e.summary());
    }
    unsigned long errors = 0;
};

inline std::vector<std::string>& scratchFolders() {
    static auto* folders = new std::vector<std::string>();
    return *folders;
}

// A new folder in memory (/dev/shm) where there is one, else under /tmp, removed when the
// process exits: the readers under test sync what they write, which a disk makes slow.
inline std::string scratchFolder(const std::string& prefix) {
    static const bool registered = [] {
        std::atexit([] {
            for (const auto& dir : scratchFolders()) {
                std::error_code ec;
                std::filesystem::remove_all(dir, ec);
            }
        });
        return true;
    }();
    (void)registered;
    std::error_code ec;
    const std::string base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm/" : "/tmp/";
    std::string pattern = base + prefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    scratchFolders().push_back(pattern);
    return pattern;
}

inline void putFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A system whose drive C: is a scratch folder. The current directory stays where it is: the
// fuzzer reads its corpus by the paths it was given.
struct ScratchSystem {
    std::string dir;
    DefaultingUi ui;
    DefaultErrors errors{ui};
    rt::NetworkError netErr;
    std::unique_ptr<os::System> sys;

    explicit ScratchSystem(const std::string& prefix) : dir(scratchFolder(prefix)) {
        os::DriveTable drives;
        drives.add(os::Drive{'C', dir, false});
        sys = std::make_unique<os::System>(drives, netErr);
    }
};

}  // namespace fuzz_support
