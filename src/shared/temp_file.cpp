#include "temp_file.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <unordered_set>
#include <vector>

#include "platform/os/system.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/code_page.h"
#include "platform/runtime/error_handler.h"

namespace shared {

namespace {

constexpr int kNames = 10000;
// After this many taken names in a row (ten seconds of waiting), every name is looked at once:
// in a crowded directory a free name could otherwise take hours of half-second draws to meet.
constexpr int kMissesBeforeScan = 20;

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

// One of the free names, drawn among them, tested as a draw is; "" when none is free. The
// directory is read once for the names it holds, so that the free ones are not found by ten
// thousand lookups; the file test of the name drawn stays the judge (it knows the names the
// system treats as the same), and a name it finds taken is left out of the next draw.
std::string scanForFreeName(const os::System& os, const std::string& dir, const std::string& ext) {
    std::unordered_set<std::string> present;
    for (const std::string& name : os.listFiles(dir, "TEMP*")) present.insert(rt::upperAscii(name));
    std::vector<int> free;
    for (int number = 0; number < kNames; ++number)
        if (!present.count(rt::upperAscii(nameFor("", number, ext)))) free.push_back(number);
    while (!free.empty()) {
        const size_t pick = std::uniform_int_distribution<size_t>(0, free.size() - 1)(generator());
        std::string name = nameFor(dir, free[pick], ext);
        if (!os.fileExists(name)) return name;
        free[pick] = free.back();
        free.pop_back();
    }
    return "";
}

}  // namespace

std::string TEMPFILE(const os::System& os, rt::ErrorHandler& errors, const std::string& extension,
                     const std::string& directory) {
    std::string dir = directory;
    if (!dir.empty() && dir.back() != '\\') dir = rt::trim(dir) + "\\";
    std::string ext = extension.empty() ? ".TMP" : extension;
    if (ext.find('.') == std::string::npos) ext = "." + ext;

    // A real number in [0, 9999) taken to the nearest whole number: 0000 and 9999 come half
    // as often as the others.
    std::uniform_real_distribution<double> draw(0.0, 9999.0);
    for (int misses = 0; misses < kMissesBeforeScan; ++misses) {
        rt::sleeper().sleep(std::chrono::milliseconds(500));
        std::string name = nameFor(dir, static_cast<int>(draw(generator()) + 0.5), ext);
        if (!os.fileExists(name)) return name;
    }
    for (;;) {
        std::string name = scanForFreeName(os, dir, ext);
        if (!name.empty()) return name;
        rt::Error e;
        e.genCode = rt::gencode::kCreate;
        e.subCode = 2006;
        e.description =
            "Create error: every name TEMP0000" + ext + " to TEMP9999" + ext + " is taken";
        e.operation = "TEMPFILE";
        e.fileName = dir.empty() ? os.currentDirFull() : dir;
        e.canRetry = true;
        errors.raise(e);  // Retry, once names were freed; Quit ends the program
    }
}

}  // namespace shared
