#pragma once
// PRAZO: an invoice's payment terms as text, from the terms table (the alias CADPRA, its
// first order controlling, keyed by terms code): the days of up to twelve instalments PRAZO1
// ... PRAZO12, each in its field's own width and decimals without blanks, each followed by
// "/", the trailing separators removed. A term of 0 or less leaves its slot empty, so a term
// after it keeps its place ("30//60", "/30/60"); "" when the code is not found. Seeking moves
// the terms table's record pointer.
#include <string>
#include <vector>

#include "platform/dbf/column.h"
#include "platform/dbf/key_value.h"

namespace dbf {
class Table;
}

namespace exports {

// The twelve term fields of one open terms table, looked up once.
class PaymentTerms {
  public:
    explicit PaymentTerms(const dbf::Table& terms);
    // The text of the terms record the table stands on (a blank record gives "").
    std::string text(const dbf::Table& terms) const;

  private:
    struct Term {
        dbf::Column column;
        int width = 0;
        int decimals = 0;
    };
    std::vector<Term> terms_;
};

std::string PRAZO(dbf::Table& cadpra, const dbf::KeyValue& code);

}  // namespace exports
