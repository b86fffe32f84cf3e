#include "zip_writer.h"

#include <zip.h>

namespace archive {

ZipWriter::~ZipWriter() {
    if (archive_) zip_discard(archive_);
}

void ZipWriter::fail(const std::string& what) {
    error_ = what;
    if (archive_) error_ += ": " + std::string(zip_strerror(archive_));
}

bool ZipWriter::create(const std::string& hostPath) {
    if (archive_) zip_discard(archive_);
    archive_ = nullptr;
    error_.clear();
    path_ = hostPath;
    int code = 0;
    // libzip writes into a temporary file beside the target and renames it over the old
    // archive at close: the old one stays whole until the new one is.
    archive_ = zip_open(hostPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive_) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        error_ = "cannot create " + hostPath + ": " + zip_error_strerror(&err);
        zip_error_fini(&err);
        return false;
    }
    return true;
}

bool ZipWriter::add(const std::string& hostFile, const std::string& entryName, int level) {
    if (!archive_) {
        error_ = "no archive is open";
        return false;
    }
    zip_source_t* source = zip_source_file(archive_, hostFile.c_str(), 0, 0);
    if (!source) {
        fail("cannot read " + hostFile);
        return false;
    }
    zip_int64_t index = zip_file_add(archive_, entryName.c_str(), source, ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);  // still ours when the add failed
        fail("cannot add " + entryName);
        return false;
    }
    if (zip_set_file_compression(archive_, zip_uint64_t(index), ZIP_CM_DEFLATE,
                                 zip_uint32_t(level)) != 0) {
        fail("cannot compress " + entryName);
        return false;
    }
    return true;
}

bool ZipWriter::close() {
    if (!archive_) {
        error_ = "no archive is open";
        return false;
    }
    if (zip_close(archive_) != 0) {
        fail("cannot write " + path_);
        zip_discard(archive_);
        archive_ = nullptr;
        return false;
    }
    archive_ = nullptr;
    return true;
}

}  // namespace archive
