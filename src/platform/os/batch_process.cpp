#include "batch_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

extern char** environ;

namespace os {

namespace {

std::vector<std::string> cleanEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        if (std::strncmp(*e, "ARJ_SW=", 7) == 0) continue;
        env.emplace_back(*e);
    }
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Whether the child has ended, without reaping it: while it stays a zombie its process group id
// cannot be taken by a new process, so the group can still be signalled safely.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    for (;;) {
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0)
            return info.si_pid == pid;
        if (errno != EINTR) return true;
    }
}

// The child of one run until it is reaped: a way out of the wait that did not reap it (the pump
// threw) ends its process group and reaps it, so that no program is left running and no zombie
// stays behind.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (pid_ < 0) return;
        // Asked first, as after the time limit, so that the archiver removes its temporary
        // files; killed when it does not end within the grace.
        ::kill(-pid_, SIGTERM);
        const auto killAt = std::chrono::steady_clock::now() + kEndGrace;
        while (!hasEnded(pid_) && std::chrono::steady_clock::now() < killAt)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ::kill(-pid_, SIGKILL);
        reap();
    }
    // The exit status as waitpid() gives it, -1 when it cannot be had. Once reaped, the group
    // id may be taken by a new process: nothing is signalled after this.
    int reap() {
        int wstatus = 0;
        while (::waitpid(pid_, &wstatus, 0) < 0) {
            if (errno != EINTR) {
                wstatus = -1;
                break;
            }
        }
        pid_ = -1;
        return wstatus;
    }

  private:
    pid_t pid_;
};

struct CloseFile {
    void operator()(FILE* f) const { std::fclose(f); }
};

}  // namespace

BatchProcessResult runBatchProcess(const std::vector<std::string>& argv, const std::string& workDir,
                                   const std::function<void()>& pump,
                                   std::chrono::milliseconds timeLimit, bool captureOutput) {
    BatchProcessResult result;
    if (argv.empty()) return result;

    // Output goes to an unnamed temporary file: a pipe could fill up while we only poll. It is
    // closed on every way out.
    std::unique_ptr<FILE, CloseFile> captureFile(captureOutput ? std::tmpfile() : nullptr);
    FILE* capture = captureFile.get();
    if (captureOutput && !capture) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (capture) {
        posix_spawn_file_actions_adddup2(&actions, fileno(capture), 1);
        posix_spawn_file_actions_adddup2(&actions, fileno(capture), 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // None of the launcher's own open files (tables with their locks) goes to the archiver.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

    std::vector<std::string> args(argv);
    std::vector<std::string> env = cleanEnvironment();
    auto argp = pointers(args);
    auto envp = pointers(env);

    // A group of its own, so that whatever the program starts ends with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);

    pid_t pid = -1;
    int rc = posix_spawn(&pid, args[0].c_str(), &actions, &attributes, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        result.notExecutable = (rc == ENOEXEC);
        return result;
    }
    result.started = true;
    Child child(pid);

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeLimit;
    auto killAt = Clock::time_point::max();
    while (!hasEnded(pid)) {
        const auto now = Clock::now();
        if (!result.timedOut && now >= deadline) {
            result.timedOut = true;
            ::kill(-pid, SIGTERM);
            killAt = now + kEndGrace;
        } else if (now >= killAt) {
            ::kill(-pid, SIGKILL);
            killAt = Clock::time_point::max();
        }
        if (pump) pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The group leader has ended; what it started and left behind goes with it.
    if (result.timedOut) ::kill(-pid, SIGKILL);
    const int wstatus = child.reap();
    if (wstatus == -1)
        result.status = -1;
    else if (WIFEXITED(wstatus))
        result.status = WEXITSTATUS(wstatus);
    else if (WIFSIGNALED(wstatus))
        result.status = 128 + WTERMSIG(wstatus);
    // An archiver that cleaned up after SIGTERM exits with its own status, which may be 0.
    if (result.timedOut && result.status == 0) result.status = 128 + SIGTERM;

    if (capture) {
        std::rewind(capture);
        char buf[8192];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, capture)) > 0) result.output.append(buf, n);
    }
    return result;
}

}  // namespace os
