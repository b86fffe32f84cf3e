#pragma once
// Test fixture of the os layer: a temporary tree whose folders serve as drives, the current
// directory restored after each test, and small file helpers.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/system.h"
#include "platform/runtime/network_error.h"

namespace os_test {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A shell script that records its current directory and arguments (one a line) into `log`
// and exits with `code`.
inline void writeRecorder(const fs::path& p, const fs::path& log, int code = 0) {
    writeFile(p, "#!/bin/sh\npwd -P > '" + log.string() +
                     "'\nfor a in \"$@\"; do echo \"$a\" >> '" + log.string() + "'; done\nexit " +
                     std::to_string(code) + "\n");
    fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

class OsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/os_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = fs::canonical(tmpl);
        savedCwd_ = fs::current_path();
        fs::create_directories(root_ / "c");
        fs::create_directories(root_ / "d");
        table_.add(os::Drive{'C', (root_ / "c").string(), false});
        table_.add(os::Drive{'D', (root_ / "d").string(), false});
        sys_ = std::make_unique<os::System>(table_, netErr_);
    }
    void TearDown() override {
        fs::current_path(savedCwd_);
        std::error_code ec;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }
    void cd(const fs::path& p) { fs::current_path(p); }

    fs::path root_;
    fs::path savedCwd_;
    os::DriveTable table_;
    rt::NetworkError netErr_;
    std::unique_ptr<os::System> sys_;
};

}  // namespace os_test
