#include "dbf_failure.h"

namespace dbf {

rt::Error dbfError(int genCode, int subCode, std::string description, std::string operation,
                   std::string file, int osCode) {
    rt::Error e;
    e.subsystem = "DBFCDX";
    e.genCode = genCode;
    e.subCode = subCode;
    e.description = std::move(description);
    e.operation = std::move(operation);
    e.fileName = std::move(file);
    e.osCode = osCode;
    return e;
}

void throwCorrupt(const std::string& file, const std::string& what) {
    rt::Error e = dbfError(rt::gencode::kCorruption, 1012, "Corruption detected", what, file);
    e.canDefault = true;  // Default abandons the operation; the file stays as it is
    throw DbfFailure(e);
}

void throwReadError(const std::string& file, int osCode) {
    rt::Error e = dbfError(rt::gencode::kRead, 1010, "Read error", "", file, osCode);
    e.canDefault = true;
    throw DbfFailure(e);
}

void throwWriteError(const std::string& file, int osCode) {
    throw DbfFailure(dbfError(rt::gencode::kWrite, 1011, "Write error", "", file, osCode));
}

}  // namespace dbf
