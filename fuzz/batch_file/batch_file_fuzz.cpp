// Feeds arbitrary bytes to the batch-file interpreter as a batch file. No archiver can be found
// (the working folder has no ARJ.EXE and the fallback does not exist), so every ARJ line is
// read, its archive path mapped and its files selected, and then fails to start: nothing
// outside runs. A file must end with a status, never a crash or a hang.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "fuzz_scratch.h"
#include "platform/os/arj_command.h"
#include "platform/os/batch_runner.h"

namespace {

struct Setup {
    std::string dir = fuzz_support::scratchFolder("fuzz_bat_");
    os::BatchEnvironment env;
    Setup() {
        // A small installation for the masks to select from.
        for (const char* name : {"CADEMP.DBF", "cademp.cdx", "BIL/NOTAS.DBF", "BIL/notas.fpt",
                                 "SAVE1.DBF", "CEP.DBF", "IMP.BAT", "TXT/a.txt", ".oculto.txt"}) {
            const std::filesystem::path file = std::filesystem::path(dir) / name;
            std::filesystem::create_directories(file.parent_path());
            fuzz_support::putFile(file.string(), reinterpret_cast<const uint8_t*>("x"), 1);
        }
        env.workDir = dir;
        env.fallbackArchiver = dir + "/no-archiver";
        const std::string root = dir;
        // Every path stays inside the scratch folder, as the real mapping keeps a path inside
        // its drive.
        env.hostPath = [root](const std::string& p) {
            if (p.find(':') != std::string::npos || p.find("..") != std::string::npos)
                throw std::invalid_argument("not on a drive");
            std::string host = p;
            for (char& c : host)
                if (c == '\\') c = '/';
            return root + "/" + host;
        };
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* s = new Setup();
    const int status =
        os::runBatchText(std::string(reinterpret_cast<const char*>(data), size), s->env);
    // Nothing can run, so a file ends with its EXIT number, 0 or "cannot run".
    (void)status;
    return 0;
}
