#pragma once
// Writes a company register CADEMP.DBF byte by byte (dBase III, fields CODIGO C(3) and NOME
// C(40)), independently of the table engine that reads it.
#include <filesystem>
#include <string>
#include <vector>

namespace launcher_test {

struct CompanyRecord {
    std::string nome;
    bool deleted = false;
};

void writeCompanyRegister(const std::filesystem::path& file,
                          const std::vector<CompanyRecord>& records,
                          const std::string& nameField = "NOME");

}  // namespace launcher_test
