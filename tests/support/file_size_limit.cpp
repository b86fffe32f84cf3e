#include "file_size_limit.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

int runWithFileSizeLimit(long maxFileBytes, const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        struct rlimit limit {};
        limit.rlim_cur = limit.rlim_max = rlim_t(maxFileBytes);
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
        try {
            body();
        } catch (...) {
            _exit(4);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace testing_support
