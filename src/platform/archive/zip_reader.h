#pragma once
// Reads a ZIP archive back over libzip, for checking what a writer made: the entry names in
// the archive's order and each entry's bytes (libzip checks each entry's CRC as it reads).
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace archive {

class ZipReader {
  public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Opens with libzip's consistency check: a cut or damaged file does not open.
    bool open(const std::string& hostPath);
    std::vector<std::string> names() const;
    // The entry's whole content; nothing when it is missing or does not read back intact.
    std::optional<std::string> read(const std::string& entryName) const;

    const std::string& error() const { return error_; }

  private:
    zip* archive_ = nullptr;
    std::string error_;
};

}  // namespace archive
