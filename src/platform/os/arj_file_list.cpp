#include "arj_file_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "../runtime/ascii_case.h"

namespace os {

namespace fs = std::filesystem;

namespace {

bool matchFrom(std::string_view mask, size_t m, std::string_view name, size_t n) {
    while (m < mask.size()) {
        char mc = mask[m];
        if (mc == '*') {
            while (m < mask.size() && mask[m] == '*') ++m;
            if (m == mask.size()) return true;
            for (size_t k = n; k <= name.size(); ++k)
                if (matchFrom(mask, m, name, k)) return true;
            return false;
        }
        if (n == name.size()) {
            // The name has ended: ".*", "." and trailing "?" stand for nothing.
            for (size_t k = m; k < mask.size(); ++k)
                if (mask[k] != '.' && mask[k] != '?' && mask[k] != '*') return false;
            return true;
        }
        if (mc != '?' && rt::upperAscii(mc) != rt::upperAscii(name[n])) return false;
        ++m;
        ++n;
    }
    return n == name.size();
}

bool listable(std::string_view name) {
    if (name.empty() || name.front() == '.') return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '*' || c == '?') return false;
    return true;
}

bool anyMatches(const std::vector<std::string>& masks, std::string_view name) {
    for (const auto& mask : masks)
        if (dosMaskMatches(mask, name)) return true;
    return false;
}

bool takesFileNamed(const ArjSelection& selection, std::string_view name) {
    return anyMatches(selection.masks, name) && !anyMatches(selection.excludes, name);
}

}  // namespace

bool dosMaskMatches(std::string_view mask, std::string_view name) {
    return matchFrom(mask, 0, name, 0);
}

std::vector<std::string> selectArjFiles(const std::string& root, const ArjSelection& selection,
                                        const std::string& archiveHostPath) {
    std::vector<std::string> out;
    std::error_code cec;
    const fs::path base = fs::weakly_canonical(fs::path(root), cec);
    const fs::path archive = fs::path(archiveHostPath);
    const fs::path archiveDir = fs::weakly_canonical(archive.parent_path(), cec);
    const std::string archiveName = archive.filename().string();
    auto isArchiveName = [&](const fs::path& dir, const std::string& name) {
        return !archiveName.empty() && rt::equalsIgnoringCase(name, archiveName) &&
               dir == archiveDir;
    };

    // Folders to visit, as (host folder, relative prefix). Links are followed, as the archiver
    // follows them for the names it is given, but only once every folder reached without a
    // link has been visited: a folder is visited once, under its own path when it has one, and
    // a link that loops back leads nowhere new.
    std::set<std::pair<dev_t, ino_t>> visited;
    auto firstVisit = [&visited](const fs::path& dir) {
        struct stat st {};
        return ::stat(dir.c_str(), &st) == 0 && visited.insert({st.st_dev, st.st_ino}).second;
    };
    std::vector<std::pair<fs::path, std::string>> pending, linked;
    if (firstVisit(base)) pending.emplace_back(base, "");
    while (!pending.empty() || !linked.empty()) {
        if (pending.empty()) {
            auto next = linked.front();
            linked.erase(linked.begin());
            if (firstVisit(next.first)) pending.push_back(std::move(next));
            continue;
        }
        auto [dir, prefix] = pending.back();
        pending.pop_back();
        std::error_code ec;
        fs::directory_iterator it(dir, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!listable(name) || isArchiveName(dir, name)) continue;
            std::error_code sec;
            const auto status = it->status(sec);  // through links; a broken link is skipped
            if (sec) continue;
            if (fs::is_directory(status)) {
                if (!selection.recurse) continue;
                if (it->is_symlink(sec))
                    linked.emplace_back(it->path(), prefix + name + "/");
                else if (firstVisit(it->path()))
                    pending.emplace_back(it->path(), prefix + name + "/");
                continue;
            }
            if (!fs::is_regular_file(status) || !takesFileNamed(selection, name)) continue;
            out.push_back(prefix + name);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool arjSelectionTakes(const ArjSelection& selection, std::string_view relativePath) {
    size_t start = 0;
    for (;;) {
        const size_t end = relativePath.find_first_of("/\\", start);
        const std::string_view name = relativePath.substr(start, end - start);
        if (!listable(name)) return false;
        if (end == std::string_view::npos) return takesFileNamed(selection, name);
        if (!selection.recurse) return false;
        start = end + 1;
    }
}

}  // namespace os
