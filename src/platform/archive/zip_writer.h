#pragma once
// Writes one ZIP archive over libzip: create() starts a new archive at a host path (an archive
// of that name is replaced only when close() succeeds, so a failed run never leaves a half
// file), add() queues a file under the entry name the caller chooses, close() writes it all.
// No password, no encryption. Every call reports whether it worked; error() says why not.
#include <string>

struct zip;

namespace archive {

class ZipWriter {
  public:
    ZipWriter() = default;
    ~ZipWriter();  // an archive not closed is discarded
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    bool create(const std::string& hostPath);
    // The file is read when close() writes the archive. `entryName` uses '/' between folders.
    // `level` is the deflate level, 1 (fastest) to 9 (smallest).
    bool add(const std::string& hostFile, const std::string& entryName, int level);
    // Writes the archive. An archive without entries is not written at all.
    bool close();

    const std::string& error() const { return error_; }

  private:
    void fail(const std::string& what);

    zip* archive_ = nullptr;
    std::string path_;
    std::string error_;
};

}  // namespace archive
