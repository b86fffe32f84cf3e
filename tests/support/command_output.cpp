#include "command_output.h"

#include <cstdio>

namespace testing_support {

std::string commandOutput(const std::string& command, int* status) {
    std::string out;
    if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
        char buf[4096];
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        const int rc = ::pclose(p);
        if (status) *status = rc;
    }
    return out;
}

}  // namespace testing_support
