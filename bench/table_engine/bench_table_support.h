#pragma once
// What the table engine benchmarks share: a silent Ui and error handler that stops the run on
// any error, the engine set up on a temporary drive C:, the generated table (CODIGO C10 unique
// in scrambled order with an index tag on it, NOME C20, CIDADE C20, VALOR N12.2, DATA D,
// QTD N6.0: 77 bytes a record), and the references measured in the same run.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/dbf/work_areas.h"
#include "platform/os/system.h"
#include "platform/runtime/error_handler.h"
#include "platform/runtime/network_error.h"
#include "platform/runtime/ui.h"

namespace bench {

struct Options {
    uint32_t records = 1000000;
    std::string table;  // an existing table; empty: generate one
};
// Takes --records=N and --table=PATH out of argv (the rest is for Google Benchmark).
Options parseOptions(int& argc, char** argv);

class Engine {
  public:
    Engine();  // drive C: is a new temporary folder, also the current directory
    ~Engine();
    dbf::WorkAreas& db() { return *db_; }
    const std::string& dir() const { return dir_; }
    // The system path of a file in the folder.
    std::string path(const std::string& name) const { return "C:\\" + name; }

  private:
    std::string dir_;
    rt::NetworkError netErr_;
    std::unique_ptr<rt::Ui> ui_;
    std::unique_ptr<rt::ErrorHandler> errors_;
    std::unique_ptr<os::System> sys_;
    std::unique_ptr<dbf::WorkAreas> db_;
};

// Writes the generated table `name` (and its index `name`.CDX tagged CODIGO) with the engine.
void generateTable(Engine& e, const std::string& name, uint32_t records);
// The table the benchmarks read: the one given, copied into the folder under `name`, or a
// generated one. Returns its system path.
std::string prepareTable(Engine& e, const Options& o, const std::string& name);

// The scrambled code of record i (1-based) of the generated table.
std::string codeOf(uint32_t i, uint32_t records);

// Times per iteration, by benchmark name, for the ratios printed at the end.
std::map<std::string, double>& timings();
void printRatio(const std::string& what, const std::string& engine, const std::string& reference,
                double target);

// Resident memory of the process in kilobytes, without the file pages it maps (the page cache).
long residentKb();

// Every record of a table read from the file in 1 MB blocks and one byte of each looked at.
uint64_t sequentialRead(const std::string& hostPath);

// Raw copy of a file's bytes in 1 MB reads and writes.
void rawCopy(const std::string& from, const std::string& to);

struct Stopwatch {
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

}  // namespace bench
