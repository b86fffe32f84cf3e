#include "accounting_export/invoice_references.h"

#include <algorithm>
#include <cstdio>

#include "platform/dbf/table.h"

namespace accounting {

void InvoiceReferences::assign(uint32_t recno, uint32_t xref) {
    if (recno >= byRecord_.size()) byRecord_.resize(size_t(recno) + 1 + byRecord_.size() / 2, 0);
    byRecord_[recno] = xref;
}

std::string InvoiceReferences::xrefOf(uint32_t recno) const {
    if (recno >= byRecord_.size() || byRecord_[recno] == 0) return {};
    return xrefText(byRecord_[recno]);
}

size_t InvoiceReferences::count() const {
    return size_t(std::count_if(byRecord_.begin(), byRecord_.end(), [](uint32_t x) { return x; }));
}

std::string xrefText(uint32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%08u", number);
    return text;
}

void indexByXref(dbf::Table& lines, const std::string& indexPath) {
    dbf::IndexSpec byXref;
    byXref.keyExpression = "XREF";
    byXref.keyType = 'C';
    byXref.keyLength = 8;
    byXref.key = [xref = lines.fieldIndex("XREF")](const dbf::Table& t) {
        return dbf::KeyValue(std::string(t.view(xref)));
    };
    lines.createIndex(indexPath, byXref);
}

void copyLinesWithXref(dbf::Table& lines, const std::string& textPath) {
    if (lines.recCount() == 0) return;
    lines.copyToText(textPath, [xref = lines.fieldIndex("XREF")](const dbf::Table& t) {
        return t.view(xref).find_first_not_of(' ') != std::string_view::npos;
    });
}

}  // namespace accounting
