#include "accounting_export/invoice_references.h"

#include <algorithm>
#include <cstdio>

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

}  // namespace accounting
