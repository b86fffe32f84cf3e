#include "host_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include "../runtime/ascii_case.h"

namespace os {

std::string hostJoin(const std::string& dir, const std::string& name) {
    return (dir == "/" ? std::string() : dir) + "/" + name;
}

std::optional<std::string> matchEntry(const std::string& dir, const std::string& name) {
    struct stat st;
    if (::lstat(hostJoin(dir, name).c_str(), &st) == 0) return name;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return std::nullopt;
    std::optional<std::string> best;
    while (dirent* e = ::readdir(d)) {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..") continue;
        if (rt::equalsIgnoringCase(entry, name) && (!best || entry < *best))
            best = std::string(entry);
    }
    ::closedir(d);
    return best;
}

}  // namespace os
