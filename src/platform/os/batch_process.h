#pragma once
// Starting one outside program for the batch interpreter: no shell, an argument vector, a
// chosen working folder, input from /dev/null (so that no question can wait for an answer),
// output thrown away or kept for the caller, and the ARJ_SW variable removed from the
// environment so that the workstation's archiver settings cannot change what a line does. The
// program runs in a process group of its own and is ended, with everything it started, when it
// outlives its time limit.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace os {

struct BatchProcessResult {
    bool started = false;
    bool notExecutable = false;  // the file exists but this host cannot run it (ENOEXEC)
    int status = -1;             // exit status; 128 + signal when it was killed
    bool timedOut = false;       // ended by the launcher after its time limit
    std::string output;          // standard output and error, when asked for
};

// Runs argv[0] (a host path) with `argv` in `workDir` and waits, calling `pump` every few
// milliseconds while it runs. Past `timeLimit` its process group is asked to end (SIGTERM, so
// that the archiver removes its temporary files), and a few seconds later killed; the result
// then has `timedOut` set and a non-zero status. When `pump` throws, the process group is asked
// to end in the same way and the program reaped, and the output file closed, before the
// exception goes on.
BatchProcessResult runBatchProcess(const std::vector<std::string>& argv, const std::string& workDir,
                                   const std::function<void()>& pump,
                                   std::chrono::milliseconds timeLimit, bool captureOutput = false);

// Time the process group has between SIGTERM and SIGKILL.
inline constexpr std::chrono::milliseconds kEndGrace{5000};

}  // namespace os
