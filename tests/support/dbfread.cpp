#include "dbfread.h"

#include <cstdio>

namespace testing_support {

std::string readWithDbfread(const std::string& tableHostPath) {
    const std::string cmd =
        "/usr/bin/python3 -c \"import sys, dbfread\n"
        "for r in dbfread.DBF(sys.argv[1]): print('|'.join(str(v) for v in "
        "r.values()))\" '" +
        tableHostPath + "' 2>&1";
    std::string out;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

}  // namespace testing_support
