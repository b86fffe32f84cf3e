#pragma once
// An installation C:\SISTEMA in a temporary folder, made current, with the run-wide parts every
// step of the accounting export works with, and helpers to make tables and read files.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/context/context.h"
#include "support/dbfread.h"
#include "support/fake_ui.h"
#include "support/table_records.h"

namespace accounting_test {

namespace fs = std::filesystem;

using Rec = testing_support::Record;

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// What python3-dbfread, a reader independent of ours, prints for a short script.
using testing_support::dbfread;

// The fake Ui, also keeping what the one-value dialogs showed and with which picture.
struct ExportUi : testing_support::FakeUi {
    std::vector<std::string> pictures;
    std::vector<double> shown;
    std::vector<std::pair<std::string, std::string>> shownTexts;  // text offered, picture
    std::function<void(int)> onYesNo;  // runs before each question is answered, counting from 1
    bool yesNo(const std::string& text, const std::string& title, bool defaultYes) override {
        if (onYesNo) onYesNo(int(callsOf("yesno").size()) + 1);
        return FakeUi::yesNo(text, title, defaultYes);
    }
    void dlgGet(const std::string& caption, const std::string& prompt, double& value,
                const std::string& picture, bool password) override {
        pictures.push_back(picture);
        shown.push_back(value);
        FakeUi::dlgGet(caption, prompt, value, picture, password);
    }
    void dlgGet(const std::string& caption, const std::string& prompt, std::string& value,
                const std::string& picture, bool password) override {
        shownTexts.emplace_back(value, picture);
        FakeUi::dlgGet(caption, prompt, value, picture, password);
    }
};

class ExportInstallation : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/accounting_export_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root_ = fs::canonical(tmpl);
        saved_ = fs::current_path();
        install_ = root_ / "c" / "SISTEMA";
        fs::create_directories(install_);
        drives_.add(os::Drive{'C', (root_ / "c").string(), false});
        os_ = std::make_unique<os::System>(drives_, netErr_);
        db_ = std::make_unique<dbf::WorkAreas>(*os_, errors_, netErr_);
        fs::current_path(install_);
    }
    void TearDown() override {
        db_->closeAll();
        fs::current_path(saved_);
        fs::remove_all(root_);
    }

    Context ctx() { return Context{ui_, errors_, vars_, netErr_, *os_, *db_, config_}; }

    void makeTable(const std::string& path, const std::vector<dbf::FieldDef>& fields,
                   const std::vector<Rec>& records) {
        testing_support::writeTable(*db_, path, fields, records);
    }

    fs::path mmq() const { return install_ / "MMQ"; }

    fs::path root_, install_, saved_;
    os::DriveTable drives_;
    rt::NetworkError netErr_;
    ExportUi ui_;
    rt::ErrorHandler errors_{ui_};
    rt::MemVars vars_;
    rt::Config config_;
    std::unique_ptr<os::System> os_;
    std::unique_ptr<dbf::WorkAreas> db_;
};

}  // namespace accounting_test
