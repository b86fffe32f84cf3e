#include "installation_fixture.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "platform/os/drive_table.h"

namespace launcher_test {

Installation::Installation(bool driveRootIsInstallation, const std::string& folder) {
    std::string tmpl = (fs::temp_directory_path() / "launcher-shell-XXXXXX").string();
    base_ = fs::canonical(mkdtemp(tmpl.data()));
    dir_ = base_ / folder;
    fs::create_directories(dir_);
    fs::create_directories(base_ / "c");
    fs::create_directories(base_ / "bin");
    log_ = base_ / "started.log";

    std::string drives = "[drives]\nC=" + (base_ / "c").string() + "\n";
    if (driveRootIsInstallation) drives += "D=" + dir_.string() + "\n";
    config_ = rt::Config::parse(drives);

    previousCwd_ = fs::current_path();
    fs::current_path(dir_);
    errors_ = std::make_unique<rt::ErrorHandler>(ui);
    os_ = std::make_unique<os::System>(os::DriveTable::fromConfig(config_), netErr_);
    // The launcher's own folder holds no module program, as in an installation where the
    // launcher is started from elsewhere.
    os_->setLauncherDir((base_ / "bin").string());
    db_ = std::make_unique<dbf::WorkAreas>(*os_, *errors_, netErr_);
    ctx_ = std::make_unique<Context>(Context{ui, *errors_, vars_, netErr_, *os_, *db_, config_});
}

Installation::~Installation() {
    db_->closeAll();
    std::error_code ec;
    fs::current_path(previousCwd_, ec);
    fs::remove_all(base_, ec);
}

void Installation::touch(const std::string& relative, const std::string& content) const {
    const fs::path p = dir_ / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
}

void Installation::program(const std::string& relative) const {
    const fs::path p = dir_ / relative;
    fs::create_directories(p.parent_path());
    {
        std::ofstream out(p, std::ios::binary);
        out << "#!/bin/sh\necho \"$(readlink -f \"$0\")|$(pwd -P)|$#\" >> '" << log_.string()
            << "'\n";
    }
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                           fs::perms::group_exec | fs::perms::others_exec);
}

std::vector<std::string> Installation::logLines(size_t atLeast,
                                                std::chrono::milliseconds wait) const {
    const auto until = std::chrono::steady_clock::now() + wait;
    std::vector<std::string> lines;
    for (;;) {
        lines.clear();
        std::ifstream in(log_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        if (lines.size() >= atLeast || std::chrono::steady_clock::now() >= until) return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Started parseLogLine(const std::string& line) {
    Started s;
    std::istringstream in(line);
    std::getline(in, s.program, '|');
    std::getline(in, s.cwd, '|');
    std::getline(in, s.argc);
    return s;
}

}  // namespace launcher_test
