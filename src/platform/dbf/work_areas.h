#pragma once
// The work areas of the run: tables open under aliases, one of them current. Opens are shared
// unless asked otherwise; the same-named compound index opens with the table. While they exist,
// every error the handler reports names its file as the user knows it
// (os::System::userFileName): the engine itself works with host paths.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "field_def.h"
#include "table.h"

namespace os { class System; }
namespace rt {
class ErrorHandler;
struct NetworkError;
}  // namespace rt

namespace dbf {

class WorkAreas {
public:
    WorkAreas(os::System& os, rt::ErrorHandler& errors, rt::NetworkError& netErr);
    ~WorkAreas();

    // Opens a table in a new work area under `alias` (default: base name in capitals) and makes
    // it current, at its first record in record order (or the first order of its same-named
    // CDX). Refused by another holder or access denied: nullptr, network-error flag set,
    // nothing opened. Other failures go to the error handler (Default: nullptr).
    Table* use(const std::string& path, const std::string& alias = "", bool exclusive = false);
    bool netErr() const;

    // Creates a table from a field list, replacing any file of that name (and removing an old
    // index beside it); the table stays closed. ".dbf" added to a bare name. Types C, N, D, L
    // (and M: a memo file is made). An invalid list goes to the error handler.
    void create(const std::string& path, const std::vector<FieldDef>& fields);

    // The open table under `alias`; an alias not in use goes to the error handler (work area
    // not in use), which then ends the program.
    Table& area(const std::string& alias);
    Table* find(const std::string& alias);  // nullptr when not in use
    Table* current();
    void select(const std::string& alias);

    // Close one table, the current one or all (each writes what it changed first).
    void close(const std::string& alias);
    void closeCurrent();
    void closeAll();
    std::vector<std::string> aliases() const;  // open aliases, in work-area order

    os::System& os() { return os_; }
    rt::ErrorHandler& errors() { return errors_; }

private:
    os::System& os_;
    rt::ErrorHandler& errors_;
    rt::NetworkError& netErr_;
    std::function<std::string(const std::string&)> previousNamer_;
    std::vector<std::unique_ptr<Table>> areas_;
    Table* current_ = nullptr;
};

}  // namespace dbf
