#pragma once
// For tests that check a file with an independent program (Debian's python3 readers, unzip,
// zipinfo): what a shell command writes, its standard output and standard error together.
#include <string>

namespace testing_support {

// `status` gets the command's exit status as pclose() gives it.
std::string commandOutput(const std::string& command, int* status = nullptr);

}  // namespace testing_support
