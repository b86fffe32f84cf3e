#pragma once
// TEMPFILE: a work-file name "TEMP" + four digits + extension, in `directory` (default: the
// current one), for which no file exists at the moment of the test. Each draw waits half a
// second first (through the replaceable sleeper). No file is created, so the name is not
// reserved.
#include <string>

namespace os { class System; }

namespace shared {

// extension: "DBF", ".DBF" (a dot is put before an extension given without one), default
// ".TMP"; directory: "" for the current one. Throws std::runtime_error when every name from
// TEMP0000 to TEMP9999 is taken, instead of drawing for ever.
std::string TEMPFILE(const os::System& os, const std::string& extension = ".TMP",
                     const std::string& directory = "");

}  // namespace shared
