#pragma once
// A new file written from the start in large buffered writes and held for exclusive use while
// it is written (the copies of a table, the fixed-width text copy). An old file of that name is
// replaced only once the exclusive hold is had, so a file another program holds stays intact.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbf {

class OutputFile {
  public:
    ~OutputFile();
    // Throws DbfFailure (a create error naming the file, with Retry and Default) when the file
    // cannot be created or another program holds it.
    explicit OutputFile(const std::string& hostPath);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends bytes; a failed write is a write error naming the file (Quit only).
    void write(std::string_view bytes) {
        if (bytes.size() > buf_.capacity() - buf_.size())
            spill(bytes);
        else
            buf_.insert(buf_.end(), bytes.begin(), bytes.end());
    }
    char* reserve(size_t n);  // room for n bytes at the end, to be filled by the caller
    void writeAt(uint64_t offset, std::string_view bytes);  // after what was written
    uint64_t size() const { return written_ + buf_.size(); }
    void close();  // writes what is buffered and closes
    const std::string& hostPath() const { return path_; }

  private:
    void spill(std::string_view bytes);
    void drain();

    std::string path_;
    int fd_ = -1;
    std::vector<char> buf_;
    uint64_t written_ = 0;
};

// Deletes a compound index of the table's base name beside `tableHostPath` (any case of the
// extension): it described the records of a table that is being replaced.
void removeStaleIndex(const std::string& tableHostPath);
// Whether `indexHostPath` is the table's own (structural) index: the compound index of its
// base name in its folder, which other programs open with the table.
bool isStructuralIndex(const std::string& tableHostPath, const std::string& indexHostPath);

}  // namespace dbf
