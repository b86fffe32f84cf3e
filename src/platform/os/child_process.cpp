#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace os {

namespace {

// Everything the child needs is prepared before fork(): after it only async-signal-safe calls.
struct PreparedExec {
    std::vector<std::string> storage;
    std::vector<char*> argv;
    int maxFd = 1024;

    explicit PreparedExec(const std::vector<std::string>& args) : storage(args) {
        for (auto& s : storage) argv.push_back(s.data());
        argv.push_back(nullptr);
        struct rlimit rl;
        if (::getrlimit(RLIMIT_NOFILE, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY)
            maxFd = static_cast<int>(rl.rlim_cur);
    }
};

// Closes descriptors first..last (last < 0: every one from first on).
void closeFrom(int first, int last, int maxFd) {
    if (last >= 0 && first > last) return;
    unsigned top = last < 0 ? ~0U : static_cast<unsigned>(last);
    if (::close_range(static_cast<unsigned>(first), top, 0) == 0) return;
    for (int fd = first; (last < 0 || fd <= last) && fd < maxFd; ++fd) ::close(fd);
}

// In the child: a clean signal state, only stdin/stdout/stderr and the error pipe open, then
// exec. On failure the errno goes up the pipe.
[[noreturn]] void execChild(const PreparedExec& prep, int errFd) {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &dfl, nullptr);
    ::sigaction(SIGCHLD, &dfl, nullptr);
    closeFrom(3, errFd - 1, prep.maxFd);
    closeFrom(errFd + 1, -1, prep.maxFd);
    ::execv(prep.argv[0], prep.argv.data());
    int err = errno;
    [[maybe_unused]] ssize_t n = ::write(errFd, &err, sizeof err);
    ::_exit(127);
}

// Reads the child's report: true when the pipe closed without an errno (exec succeeded).
bool execSucceeded(int readFd) {
    int err = 0;
    ssize_t n;
    do {
        n = ::read(readFd, &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(readFd);
    return n == 0;
}

void reap(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

bool spawnDetached(const std::vector<std::string>& args) {
    if (args.empty()) return false;
    PreparedExec prep(args);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t middle = ::fork();
    if (middle < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (middle == 0) {
        ::close(fds[0]);
        ::setsid();  // away from the launcher's terminal session and process group
        pid_t child = ::fork();
        if (child == 0) execChild(prep, fds[1]);
        if (child < 0) {
            int err = errno;
            [[maybe_unused]] ssize_t n = ::write(fds[1], &err, sizeof err);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    reap(middle);
    return execSucceeded(fds[0]);
}

int spawnChild(const std::vector<std::string>& args) {
    if (args.empty()) return -1;
    PreparedExec prep(args);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
    pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (child == 0) {
        ::close(fds[0]);
        execChild(prep, fds[1]);
    }
    ::close(fds[1]);
    if (!execSucceeded(fds[0])) {
        reap(child);
        return -1;
    }
    return child;
}

}  // namespace os
