#include "zip_reader.h"

#include <zip.h>

namespace archive {

ZipReader::~ZipReader() {
    if (archive_) zip_discard(archive_);
}

bool ZipReader::open(const std::string& hostPath) {
    if (archive_) zip_discard(archive_);
    archive_ = nullptr;
    error_.clear();
    int code = 0;
    archive_ = zip_open(hostPath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive_) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        error_ = "cannot open " + hostPath + ": " + zip_error_strerror(&err);
        zip_error_fini(&err);
        return false;
    }
    return true;
}

std::vector<std::string> ZipReader::names() const {
    std::vector<std::string> result;
    if (!archive_) return result;
    zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive_, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        result.push_back(name ? name : "");
    }
    return result;
}

std::optional<std::string> ZipReader::read(const std::string& entryName) const {
    if (!archive_) return std::nullopt;
    zip_file_t* file = zip_fopen(archive_, entryName.c_str(), ZIP_FL_ENC_RAW);
    if (!file) return std::nullopt;
    std::string content;
    char buffer[65536];
    zip_int64_t n = 0;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) content.append(buffer, size_t(n));
    // A negative count is a read or CRC failure: the bytes are not what was stored.
    bool intact = n == 0;
    zip_fclose(file);
    if (!intact) return std::nullopt;
    return content;
}

}  // namespace archive
