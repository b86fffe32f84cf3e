#include "launcher_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

extern char** environ;

namespace app_test {

namespace fs = std::filesystem;

LauncherResult runLauncher(const fs::path& cwd, const std::vector<std::string>& args,
                           const std::vector<std::string>& env, int seconds) {
    const fs::path errFile = cwd / ".." / "launcher.err";
    const fs::path outFile = cwd / ".." / "launcher.out";
    std::vector<std::string> all = {LAUNCHER_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = env;
    auto given = [&env](const std::string& v) {
        const std::string name = v.substr(0, v.find('=') + 1);
        for (const std::string& e : env)
            if (e.rfind(name, 0) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        if (v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0 &&
            v.rfind("QT_QPA_PLATFORM=", 0) != 0 && !given(v))
            envStrings.push_back(v);
    }
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t pid = -1;
    LauncherResult r;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return r;
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited += 100) {
        if (waited > seconds * 1000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the launcher did not end";
            return r;
        }
        usleep(100 * 1000);
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    auto read = [](const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    };
    r.err = read(errFile);
    r.out = read(outFile);
    return r;
}

std::vector<std::string> launcherLines(const std::string& err) {
    std::vector<std::string> lines;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("launcher:", 0) == 0) lines.push_back(line);
    return lines;
}

void expectStatusAndLine(const LauncherResult& r, int status, const std::string& line) {
    EXPECT_EQ(r.status, status) << r.err;
    const std::vector<std::string> lines = launcherLines(r.err);
    if (line.empty()) {
        EXPECT_TRUE(lines.empty()) << r.err;
    } else {
        ASSERT_EQ(lines.size(), 1u) << r.err;
        EXPECT_EQ(lines[0].substr(0, line.size()), line) << r.err;
    }
}

}  // namespace app_test
