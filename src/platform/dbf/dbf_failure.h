#pragma once
// The engine's internal failure: a described run-time error thrown by the readers and writers
// and caught at the edge of each table operation, where it goes to the error handler.
#include <exception>
#include <string>

#include "../runtime/error.h"

namespace dbf {

class DbfFailure : public std::exception {
  public:
    explicit DbfFailure(rt::Error error) : error_(std::move(error)) {}
    const rt::Error& error() const { return error_; }
    const char* what() const noexcept override { return error_.description.c_str(); }

  private:
    rt::Error error_;
};

// Builders for the errors the engine reports; `file` is the host path of the file concerned.
rt::Error dbfError(int genCode, int subCode, std::string description, std::string operation,
                   std::string file, int osCode = 0);
[[noreturn]] void throwCorrupt(const std::string& file, const std::string& what);
[[noreturn]] void throwReadError(const std::string& file, int osCode);
[[noreturn]] void throwWriteError(const std::string& file, int osCode);

}  // namespace dbf
