#pragma once
// The cross-reference XREF that the invoices step gave each fiscal record's invoice line, kept
// by the record's number in TIPO50. The tax and item lines of a fiscal record carry the XREF of
// that same record: looking the invoice line up again by type, number, series and CFOP would
// hold no party, and two parties' invoices alike in those would share the first one's XREF.
// The driver keeps it from the invoices step to the tax and item lines.
#include <cstdint>
#include <string>
#include <vector>

namespace dbf {
class Table;
}

namespace accounting {

class InvoiceReferences {
  public:
    void clear() { byRecord_.clear(); }
    void assign(uint32_t recno, uint32_t xref);
    // "00000001"; empty when the record got no invoice line.
    std::string xrefOf(uint32_t recno) const;
    size_t count() const;  // records holding an XREF

  private:
    std::vector<uint32_t> byRecord_;  // 0: none
};

// The XREF text of a running number: eight digits, zero-filled.
std::string xrefText(uint32_t number);

// The tax and item lines' one order, on XREF (lines of one XREF in the order appended), built
// into `indexPath` once the lines are in; it then controls the table.
void indexByXref(dbf::Table& lines, const std::string& indexPath);
// Their text copy in that order, without the lines whose XREF is blank; none when the table
// holds no line.
void copyLinesWithXref(dbf::Table& lines, const std::string& textPath);

}  // namespace accounting
