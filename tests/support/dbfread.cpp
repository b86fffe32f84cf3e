#include "dbfread.h"

#include "command_output.h"

namespace testing_support {

std::string dbfread(const std::string& script, const std::string& tableHostPath) {
    // Debian's own interpreter: the first python3 on PATH may lack Debian's modules.
    return commandOutput("/usr/bin/python3 -c \"import sys, dbfread\n" + script + "\" '" +
                         tableHostPath + "'");
}

std::string readWithDbfread(const std::string& tableHostPath) {
    return dbfread("for r in dbfread.DBF(sys.argv[1]): print('|'.join(str(v) for v in r.values()))",
                   tableHostPath);
}

}  // namespace testing_support
