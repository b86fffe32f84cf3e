#pragma once
// An installation for the audit export's benchmark: every module table the export reads, made
// by the table engine, with compound indexes composed as the module programs would keep them
// (the orders the export walks differ from record order). Codes and numbers lie scrambled in
// the files, so that walks in index order jump around them; most dates fall in 2008, the
// export's proposed period.
#include <cstddef>
#include <filesystem>

namespace audit_bench {

struct Sizes {
    size_t registers;  // suppliers, clients and stock items
    size_t documents;  // quotations, purchase orders and invoices, five items each
    size_t titles;     // receivable and payable titles, each
};

class Installation {
  public:
    Installation(const std::filesystem::path& root, const Sizes& sizes);  // root/c/SISTEMA
    ~Installation();
    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path install() const { return root_ / "c" / "SISTEMA"; }

  private:
    std::filesystem::path root_;
};

}  // namespace audit_bench
