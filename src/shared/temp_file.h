#pragma once
// TEMPFILE: a work-file name "TEMP" + four digits + extension, in `directory` (default: the
// current one), for which no file exists at the moment of the test. Each draw waits half a
// second first (through the replaceable sleeper). No file is created, so the name is not
// reserved.
#include <string>

namespace os {
class System;
}
namespace rt {
class ErrorHandler;
}

namespace shared {

// extension: "DBF", ".DBF" (a dot is put before an extension given without one), default
// ".TMP"; directory: "" for the current one. After twenty taken names in a row every name is
// looked at once and one of the free ones is returned at once, without further waits. When
// every name from TEMP0000 to TEMP9999 is taken, the create error goes to `errors` with Retry:
// Retry looks at every name again at once; Quit ends the program.
std::string TEMPFILE(const os::System& os, rt::ErrorHandler& errors,
                     const std::string& extension = ".TMP", const std::string& directory = "");

}  // namespace shared
