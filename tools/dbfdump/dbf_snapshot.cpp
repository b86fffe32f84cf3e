#include "dbf_snapshot.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

DbfSnapshot::DbfSnapshot(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error(path + ": cannot open: " + std::strerror(errno));
    struct stat st {};
    ::fstat(fd, &st);
    size_ = size_t(st.st_size);
    if (size_ > 0) {
        void* m = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
        if (m == MAP_FAILED) {
            ::close(fd);
            throw std::runtime_error(path + ": cannot map the file");
        }
        data_ = static_cast<const char*>(m);
    }
    ::close(fd);
    auto u8 = [&](size_t at) { return uint8_t(data_[at]); };
    if (size_ < 32) throw std::runtime_error(path + ": header too short");
    count_ = u8(4) | (u8(5) << 8) | (u8(6) << 16) | (uint32_t(u8(7)) << 24);
    headerLength_ = u8(8) | (u8(9) << 8);
    recordLength_ = u8(10) | (u8(11) << 8);
    if (headerLength_ < 33 || headerLength_ > size_ || recordLength_ < 1)
        throw std::runtime_error(path + ": inconsistent header");
    uint32_t sum = 1;
    for (size_t at = 32; at + 32 <= headerLength_ && data_[at] != 0x0D; at += 32) {
        dbf::FieldDef f;
        f.name.assign(data_ + at, strnlen(data_ + at, 11));
        f.type = data_[at + 11];
        f.length = u8(at + 16);
        f.decimals = u8(at + 17);
        if (f.type == 'C') f.length |= u8(at + 17) << 8, f.decimals = 0;  // long character fields
        sum += uint32_t(f.length);
        fields_.push_back(f);
    }
    if (sum != recordLength_)
        throw std::runtime_error(path + ": record length does not match the fields");
    if (uint64_t(headerLength_) + uint64_t(count_) * recordLength_ > size_)
        throw std::runtime_error(path + ": record count past the end of the file");
}

DbfSnapshot::~DbfSnapshot() {
    if (data_) ::munmap(const_cast<char*>(data_), size_);
}

std::string_view DbfSnapshot::record(uint32_t n) const {
    return std::string_view(data_ + headerLength_ + size_t(n - 1) * recordLength_, recordLength_);
}

std::vector<size_t> DbfSnapshot::offsets() const {
    std::vector<size_t> out;
    size_t at = 1;
    for (const auto& f : fields_) {
        out.push_back(at);
        at += size_t(f.length);
    }
    return out;
}
