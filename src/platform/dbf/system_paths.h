#pragma once
// The engine's handling of the system's own file names (".\BIL\CADEMP", "C:\MMQ\SRC.DBF"):
// default extensions, the base name that makes an alias, the names of companion files, and
// the way to a host path through the stand-in for Windows.
#include <string>

namespace os {
class System;
}

namespace dbf {

// `ext` (".dbf") added when the last component of `path` has no extension.
std::string withDefaultExtension(const std::string& path, const std::string& ext);
// The last component without its extension.
std::string baseName(const std::string& path);
// `path` with its extension replaced by `ext` (or added).
std::string withExtension(const std::string& path, const std::string& ext);
// The name of a companion file (".FPT" beside a table): the extension in lower case when the
// table's own extension is, else in capitals.
std::string companionName(const std::string& path, const std::string& upperExt);
// The host path; a name the stand-in cannot map is an error of kind `genCode` naming it.
std::string resolveSystemPath(os::System& os, const std::string& path, int genCode);

}  // namespace dbf
