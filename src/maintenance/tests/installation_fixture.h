#pragma once
// A Context over real objects and temporary folders: drive C: holds installations (C:\SISTEMA
// and C:\OUTRA), E: is a "pen-drive" folder of the drive table; the drive checks can be faked
// per test. The process's current directory is the chosen installation and is put back after
// each test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/context/context.h"
#include "platform/os/tests/arj_craft.h"
#include "support/fake_ui.h"

namespace maintenance_test {

namespace fs = std::filesystem;

// The drive checks answer what the test sets, and record what was asked.
class ProbedSystem : public os::System {
  public:
    using os::System::System;
    std::optional<bool> present, writable;
    std::function<uint64_t()> freeBytes;
    mutable std::vector<std::string> probes;  // "present E", "writable E", "free E"

    bool drivePresent(char letter) const override {
        probes.push_back(std::string("present ") + letter);
        return present ? *present : os::System::drivePresent(letter);
    }
    bool driveWritable(char letter) const override {
        probes.push_back(std::string("writable ") + letter);
        return writable ? *writable : os::System::driveWritable(letter);
    }
    uint64_t driveFreeBytes(char letter) const override {
        probes.push_back(std::string("free ") + letter);
        return freeBytes ? freeBytes() : os::System::driveFreeBytes(letter);
    }
};

inline os::DriveTable tableFor(const fs::path& c, const fs::path& e) {
    os::DriveTable table;
    table.add({'C', c.string(), false});
    table.add({'E', e.string(), false});
    return table;
}

class InstallationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        oldCwd_ = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "instXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        base_ = fs::canonical(pattern);
        driveC_ = base_ / "c";
        pen_ = base_ / "pen";
        install_ = driveC_ / "SISTEMA";
        other_ = driveC_ / "OUTRA";
        fs::create_directories(install_);
        fs::create_directories(other_);
        fs::create_directories(pen_);
        makeContext(tableFor(driveC_, pen_));
        enter(install_);
    }
    void TearDown() override {
        fs::current_path(oldCwd_);
        fs::remove_all(base_);
    }

    void makeContext(os::DriveTable table) {
        ctx_.reset();
        db_.reset();
        os_ = std::make_unique<ProbedSystem>(std::move(table), netErr_);
        db_ = std::make_unique<dbf::WorkAreas>(*os_, errors_, netErr_);
        ctx_ =
            std::make_unique<Context>(Context{ui_, errors_, vars_, netErr_, *os_, *db_, config_});
    }
    void enter(const fs::path& dir) {
        fs::current_path(dir);
        os_->setLauncherDir(dir.string());
    }
    // The installation's ARJ.EXE: a DOS program this host cannot run, so Debian's arj works.
    static void putDosArchiver(const fs::path& dir) {
        arj_craft::writeFile(dir / "ARJ.EXE", std::string("MZ\x90\x00", 4) + "DOS archiver");
    }
    static void write(const fs::path& file, const std::string& bytes) {
        arj_craft::writeFile(file, bytes);
    }
    static std::string read(const fs::path& file) { return arj_craft::readFile(file); }

    testing_support::FakeUi ui_;
    rt::ErrorHandler errors_{ui_};
    rt::MemVars vars_;
    rt::NetworkError netErr_;
    rt::Config config_;
    std::unique_ptr<ProbedSystem> os_;
    std::unique_ptr<dbf::WorkAreas> db_;
    std::unique_ptr<Context> ctx_;
    fs::path oldCwd_, base_, driveC_, pen_, install_, other_;
};

}  // namespace maintenance_test
