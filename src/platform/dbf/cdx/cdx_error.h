#pragma once
// The failure the compound-index code throws internally; the public entry points turn it into
// a report through the run-time error handler, naming the file.
#include <stdexcept>
#include <string>

#include "platform/runtime/error.h"

namespace dbf::cdx {

// Sub-codes of the DBFCDX subsystem that users see in Error.log.
constexpr int kSubOpen = 1001;
constexpr int kSubCreate = 1004;
constexpr int kSubRead = 1010;
constexpr int kSubWrite = 1011;
constexpr int kSubCorrupt = 1012;

class CdxError : public std::runtime_error {
  public:
    CdxError(int genCode, int subCode, const std::string& what, int osCode = 0)
        : std::runtime_error(what), genCode(genCode), subCode(subCode), osCode(osCode) {}
    static CdxError corrupt(const std::string& what) {
        return CdxError(rt::gencode::kCorruption, kSubCorrupt, what);
    }
    int genCode;
    int subCode;
    int osCode;
};

}  // namespace dbf::cdx
