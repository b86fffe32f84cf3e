#pragma once
// Test fixture of the table engine: a temporary folder serving as drive C: and current
// directory, the scripted Ui with a real error handler, the work areas, and helpers to run the
// independent readers (Debian's python3-dbf / python3-dbfread, Perl's XBase).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/dbf/work_areas.h"
#include "platform/os/system.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/network_error.h"
#include "support/fake_ui.h"

namespace dbf_test {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs a program with `script` on its standard input; returns its standard output.
inline std::string runWithInput(const std::string& command, const std::string& script,
                                int* status = nullptr) {
    fs::path in = fs::temp_directory_path() / ("dbf_script_" + std::to_string(::getpid()) + ".txt");
    writeFile(in, script);
    std::string out;
    FILE* p = ::popen((command + " < '" + in.string() + "' 2>&1").c_str(), "r");
    if (!p) return "popen failed";
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    int st = ::pclose(p);
    if (status) *status = st;
    fs::remove(in);
    return out;
}

// Debian's own interpreter: the first python3 on PATH may lack Debian's modules.
inline std::string python(const std::string& script, int* status = nullptr) {
    return runWithInput("/usr/bin/python3 -", script, status);
}
inline std::string perl(const std::string& script, int* status = nullptr) {
    return runWithInput("/usr/bin/perl", script, status);
}

class DbfTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/dbf_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root_ = fs::canonical(tmpl);
        savedCwd_ = fs::current_path();
        fs::current_path(root_);
        os::DriveTable drives;
        drives.add(os::Drive{'C', root_.string(), false});
        sys_ = std::make_unique<os::System>(drives, netErr_);
        errors_ = std::make_unique<rt::ErrorHandler>(ui_);
        db_ = std::make_unique<dbf::WorkAreas>(*sys_, *errors_, netErr_);
    }
    void TearDown() override {
        db_.reset();
        fs::current_path(savedCwd_);
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // The errors the handler was given, as "description: operation" lines.
    std::vector<std::string> errorLines() const {
        std::vector<std::string> out;
        for (const auto& c : ui_.callsOf("error"))
            out.push_back(c.error.description + ": " + c.error.operation + " [" + c.error.fileName +
                          "]");
        return out;
    }

    fs::path root_;
    fs::path savedCwd_;
    rt::NetworkError netErr_;
    testing_support::FakeUi ui_;
    std::unique_ptr<os::System> sys_;
    std::unique_ptr<rt::ErrorHandler> errors_;
    std::unique_ptr<dbf::WorkAreas> db_;
};

}  // namespace dbf_test
