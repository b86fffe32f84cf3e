#include "payment_terms.h"

#include "platform/dbf/number_format.h"
#include "platform/dbf/table.h"
#include "platform/runtime/code_page.h"

namespace exports {

namespace {
constexpr int kTerms = 12;
}

PaymentTerms::PaymentTerms(const dbf::Table& terms) {
    for (int i = 1; i <= kTerms; ++i) {
        Term term{dbf::Column(terms, "PRAZO" + std::to_string(i))};
        if (const int at = terms.fieldIndex(term.column.name()); at >= 0) {
            term.width = terms.fields()[size_t(at)].length;
            term.decimals = terms.fields()[size_t(at)].decimals;
        }
        terms_.push_back(std::move(term));
    }
}

std::string PaymentTerms::text(const dbf::Table& terms) const {
    std::string out;
    for (const Term& term : terms_) {
        const double days = term.column.num(terms);
        if (days > 0) {
            if (auto digits = dbf::formatNumber(days, term.width, term.decimals))
                out += rt::trimView(*digits);
        }
        out += '/';
    }
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

std::string PRAZO(dbf::Table& cadpra, const dbf::KeyValue& code) {
    if (!cadpra.seek(code)) return "";
    return PaymentTerms(cadpra).text(cadpra);
}

}  // namespace exports
