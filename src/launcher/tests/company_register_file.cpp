#include "company_register_file.h"

#include <cstdint>
#include <fstream>

namespace launcher_test {

namespace {
void put16(std::string& b, size_t at, uint16_t v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xFF);
}
std::string descriptor(const std::string& name, char type, int length) {
    std::string d(32, '\0');
    d.replace(0, name.size(), name);
    d[11] = type;
    d[16] = char(length);
    return d;
}
}  // namespace

void writeCompanyRegister(const std::filesystem::path& file,
                          const std::vector<CompanyRecord>& records, const std::string& nameField) {
    const int codeLen = 3, nameLen = 40;
    const uint16_t headerLen = 32 + 2 * 32 + 1;
    const uint16_t recordLen = 1 + codeLen + nameLen;
    std::string bytes(32, '\0');
    bytes[0] = 0x03;
    bytes[1] = char(126);  // 2026
    bytes[2] = 1;
    bytes[3] = 2;
    put32(bytes, 4, uint32_t(records.size()));
    put16(bytes, 8, headerLen);
    put16(bytes, 10, recordLen);
    bytes += descriptor("CODIGO", 'C', codeLen);
    bytes += descriptor(nameField, 'C', nameLen);
    bytes += '\x0D';
    int code = 1;
    for (const CompanyRecord& r : records) {
        std::string rec(recordLen, ' ');
        rec[0] = r.deleted ? '*' : ' ';
        const std::string c = std::to_string(code++);
        rec.replace(1, c.size(), c);
        rec.replace(1 + codeLen, std::min<size_t>(r.nome.size(), nameLen),
                    r.nome.substr(0, nameLen));
        bytes += rec;
    }
    bytes += '\x1A';
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace launcher_test
