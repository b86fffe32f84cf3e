#include "temp_installation.h"

#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/os/drive_table.h"

namespace gui_test {

namespace fs = std::filesystem;

TempInstallation::TempInstallation() {
    std::string tmpl = (fs::temp_directory_path() / "launcher-window-XXXXXX").string();
    base_ = fs::canonical(mkdtemp(tmpl.data()));
    dir_ = base_ / "inst";
    fs::create_directories(dir_);
    fs::create_directories(base_ / "c");
    previous_ = fs::current_path();
    fs::current_path(dir_);
    config_ = rt::Config::parse("[drives]\nC=" + (base_ / "c").string() + "\n");
    os_ = std::make_unique<os::System>(os::DriveTable::fromConfig(config_), netErr_);
    os_->setLauncherDir(base_.string());
    db_ = std::make_unique<dbf::WorkAreas>(*os_, errors_, netErr_);
    for (const char* tool : {"AMMYY.EXE", "SHOWMYPC.EXE", "TEAMVIEW.EXE"}) touch(tool);
}

TempInstallation::~TempInstallation() {
    db_->closeAll();
    std::error_code ec;
    fs::current_path(previous_, ec);
    fs::remove_all(base_, ec);
}

void TempInstallation::touch(const std::string& name) const {
    std::ofstream(dir_ / name) << "x";
}

void TempInstallation::program(const std::string& name) const {
    std::ofstream(dir_ / name) << "#!/bin/sh\necho \"$(basename \"$0\")|$(pwd -P)\" >> '"
                               << (base_ / "log").string() << "'\n";
    fs::permissions(dir_ / name, fs::perms::owner_all);
}

std::string TempInstallation::waitForLog() const {
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(base_ / "log");
        std::string line;
        if (std::getline(in, line)) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}

Context TempInstallation::context(rt::Ui& ui) {
    return Context{ui, errors_, vars_, netErr_, *os_, *db_, config_};
}

}  // namespace gui_test
