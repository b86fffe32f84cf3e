#pragma once
// A read-only view of a dBase table for the inspection tool: header, field list, record count
// and each record's bytes (deleted flag included), mapped from the file. Independent of the
// table engine so that the tool can check what the engine wrote.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/field_def.h"

class DbfSnapshot {
  public:
    explicit DbfSnapshot(const std::string& path);  // throws std::runtime_error
    ~DbfSnapshot();
    DbfSnapshot(const DbfSnapshot&) = delete;
    DbfSnapshot& operator=(const DbfSnapshot&) = delete;

    uint32_t recordCount() const { return count_; }
    const std::vector<dbf::FieldDef>& fields() const { return fields_; }
    // Record n (1-based): the deleted flag byte followed by the fields.
    std::string_view record(uint32_t n) const;
    bool deleted(uint32_t n) const { return n >= 1 && n <= count_ && record(n)[0] == '*'; }
    std::vector<size_t> offsets() const;  // of each field inside a record

  private:
    const char* data_ = nullptr;
    size_t size_ = 0;
    uint32_t count_ = 0;
    uint32_t headerLength_ = 0;
    uint32_t recordLength_ = 0;
    std::vector<dbf::FieldDef> fields_;
};
