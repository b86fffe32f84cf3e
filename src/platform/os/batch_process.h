#pragma once
// Starting one outside program for the batch interpreter: no shell, an argument vector, a
// chosen working folder, input from /dev/null (so that no question can wait for an answer),
// output thrown away or kept for the caller, and the ARJ_SW variable removed from the
// environment so that the workstation's archiver settings cannot change what a line does.
#include <functional>
#include <string>
#include <vector>

namespace os {

struct BatchProcessResult {
    bool started = false;
    bool notExecutable = false;  // the file exists but this host cannot run it (ENOEXEC)
    int status = -1;             // exit status; 128 + signal when it was killed
    std::string output;          // standard output and error, when asked for
};

// Runs argv[0] (a host path) with `argv` in `workDir` and waits, calling `pump` every few
// milliseconds while it runs.
BatchProcessResult runBatchProcess(const std::vector<std::string>& argv, const std::string& workDir,
                                   const std::function<void()>& pump, bool captureOutput = false);

}  // namespace os
