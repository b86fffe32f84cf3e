#include "temp_file.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "platform/os/system.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/code_page.h"

namespace shared {

namespace {
std::mt19937& generator() {
    // Seeded from the clock at the first draw of the run.
    static std::mt19937 gen(static_cast<unsigned>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    return gen;
}

std::string nameFor(const std::string& dir, int number, const std::string& ext) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", number);
    return dir + "TEMP" + digits + ext;
}
}  // namespace

std::string TEMPFILE(const os::System& os, const std::string& extension,
                     const std::string& directory) {
    std::string dir = directory;
    if (!dir.empty() && dir.back() != '\\') dir = rt::trim(dir) + "\\";
    std::string ext = extension.empty() ? ".TMP" : extension;
    if (ext.find('.') == std::string::npos) ext = "." + ext;

    // A real number in [0, 9999) taken to the nearest whole number: 0000 and 9999 come half
    // as often as the others.
    std::uniform_real_distribution<double> draw(0.0, 9999.0);
    constexpr int kNames = 10000;
    // After this many taken names in a row (ten seconds of waiting), every name is looked at
    // once: a directory that holds all of them would otherwise be drawn from for ever.
    constexpr int kMissesBeforeScan = 20;
    bool scanned = false;
    for (int misses = 0;; ++misses) {
        if (misses == kMissesBeforeScan && !scanned) {
            scanned = true;
            bool anyFree = false;
            for (int number = 0; number < kNames && !anyFree; ++number)
                anyFree = !os.fileExists(nameFor(dir, number, ext));
            if (!anyFree) break;
        }
        rt::sleeper().sleep(std::chrono::milliseconds(500));
        int number = static_cast<int>(draw(generator()) + 0.5);
        std::string name = nameFor(dir, number, ext);
        if (!os.fileExists(name)) return name;
    }
    throw std::runtime_error("No free temporary file name TEMP0000-TEMP9999" + ext + " in " +
                             (dir.empty() ? std::string(".") : dir));
}

}  // namespace shared
