#include "system_paths.h"

#include <stdexcept>

#include "../os/system.h"
#include "../runtime/ascii_case.h"
#include "dbf_failure.h"

namespace dbf {

namespace {
size_t lastComponent(const std::string& path) {
    size_t p = path.find_last_of("\\/:");
    return p == std::string::npos ? 0 : p + 1;
}
size_t extensionDot(const std::string& path) {
    size_t start = lastComponent(path);
    size_t dot = path.find_last_of('.');
    return (dot == std::string::npos || dot < start) ? std::string::npos : dot;
}
}  // namespace

std::string withDefaultExtension(const std::string& path, const std::string& ext) {
    return extensionDot(path) == std::string::npos ? path + ext : path;
}

std::string baseName(const std::string& path) {
    size_t start = lastComponent(path);
    size_t dot = extensionDot(path);
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string withExtension(const std::string& path, const std::string& ext) {
    size_t dot = extensionDot(path);
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ext;
}

std::string companionName(const std::string& path, const std::string& upperExt) {
    size_t dot = extensionDot(path);
    bool lower = dot != std::string::npos && dot + 1 < path.size() && path[dot + 1] >= 'a' &&
                 path[dot + 1] <= 'z';
    return withExtension(path, lower ? rt::lowerAscii(upperExt) : upperExt);
}

std::string resolveSystemPath(os::System& os, const std::string& path, int genCode) {
    try {
        return os.hostPath(path);
    } catch (const std::exception& e) {
        const bool create = genCode == rt::gencode::kCreate;
        rt::Error err = dbfError(genCode, create ? 1004 : 1001,
                                 create ? "Create error" : "Open error", e.what(), path);
        err.canDefault = true;
        throw DbfFailure(err);
    }
}

}  // namespace dbf
