#pragma once
// The launcher's command line, read before Qt starts so that the usage, the version and a
// refusal need no display: no argument (the main window), `--call NAME`, `--help`, `--version`.
// Anything else is refused with a message for stderr and exit status 2.
#include <string>

#include "launcher/called_operations.h"

namespace app {

class CommandLine {
  public:
    enum class Action { Run, Call, Help, Version, Refuse };

    static CommandLine parse(int argc, char** argv);

    // The text of `--help` and `--version`.
    static std::string usage();
    static std::string version();

    Action action = Action::Run;
    launcher::CalledOperation called = nullptr;  // for Call
    std::string refusal;                         // for Refuse: one line, without "launcher: "
};

}  // namespace app
