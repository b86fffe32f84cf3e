#pragma once
// A small installation C:\SISTEMA for the audit export, its tables written by the engine and
// their compound indexes composed byte by byte as another program would write them: the
// orders are numbered by creation, never alphabetically, and the walked ones (order 2 of the
// registers, 6 and 7 of the titles) differ from record order, from code order and from the
// order that alphabetical numbering would give; one is descending, several have number or date
// keys; every table has deleted records and records appended out of key order. The values are
// those the expected tables of the tests are written from (audit_installation.cpp).
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/context/context.h"
#include "platform/runtime/clock.h"
#include "support/fake_ui.h"
#include "support/instant_sleeper.h"
#include "support/table_records.h"

namespace audit_test {

namespace fs = std::filesystem;

using Value = testing_support::FieldValue;
using Rec = testing_support::Record;

// A tag of a module table's index: its name, the fields of its key (joined, dates as DTOS(),
// when more than one) and whether it is descending.
struct Tag {
    std::string name;
    std::vector<std::string> fields;
    bool descending = false;
};

// The payable titles' tags as the payables program keeps them: order 6 the value, descending;
// order 7 the due date (a date key).
extern const std::vector<Tag> kPayableTags;

inline rt::Date day(int d, int m, int y) {
    return rt::Date::fromYmd(y, m, d);
}

class AuditInstallation {
  public:
    AuditInstallation();  // drive C in a temporary folder, C:\SISTEMA current, nothing in it
    ~AuditInstallation();

    // Every module table of the fixture with its index (the whole installation).
    void writeAll();
    // One module table, e.g. writeTable(".\\APY\\CADFOR", fields, records, tags).
    void writeTable(const std::string& systemBase, const std::vector<dbf::FieldDef>& fields,
                    const std::vector<Rec>& records, const std::vector<Tag>& tags);

    Context ctx() { return Context{ui, errors, vars, netErr, *os_, *db_, config}; }
    // Runs the export with the period the dialog leaves.
    void run(rt::Date first, rt::Date last);

    fs::path root() const { return root_; }
    fs::path install() const { return root_ / "c" / "SISTEMA"; }
    fs::path korvalis() const { return root_ / "c" / "KORVALIS"; }
    // The file's bytes ("" when missing).
    static std::string bytes(const fs::path& file);
    // Every file of the module data directories with its bytes.
    std::map<std::string, std::string> snapshot() const;
    // The files whose bytes differ between two snapshots (or that only one holds).
    static std::vector<std::string> changed(const std::map<std::string, std::string>& before,
                                            const std::map<std::string, std::string>& after);
    // The records of an output table, deleted ones left out, each field's bytes as stored
    // (character fields blank-padded, numbers right-aligned, dates YYYYMMDD or blanks).
    std::vector<std::vector<std::string>> rows(const std::string& table);

    testing_support::FakeUi ui;
    rt::ErrorHandler errors{ui};
    rt::MemVars vars;
    rt::NetworkError netErr;
    rt::Config config;
    testing_support::InstantSleeper sleeper;  // the one-second notices pass at once

  private:
    fs::path root_, saved_;
    os::DriveTable drives_;
    std::unique_ptr<os::System> os_;
    std::unique_ptr<dbf::WorkAreas> db_;
};

// Names that fill their source fields (45 and 40 characters), to show the output's cuts.
namespace fixture {
inline constexpr std::string_view kLongSupplier = "ALFA COMERCIO DE MATERIAIS ELETRICOS E ANEXOS";
inline constexpr std::string_view kLongGroup = "MATERIAIS DE FIXACAO E ACESSORIOS DIVERS";
}  // namespace fixture

}  // namespace audit_test
