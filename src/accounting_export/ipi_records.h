#pragma once
// The IPI records of the fiscal-books module (.\TXB\TIPO51.DBF, at most one per invoice),
// found for a fiscal record by the first order of TIPO51.CDX: the first character of
// TOTICMSIT, then COMP50EMI, TOTICMSER, TOTICMSUB and TOTICMNUM as the fiscal record stores
// them. The tax lines write an IPI line from it and the item lines take its rate.
#include <string>

#include "accounting_export/source_column.h"

struct Context;

namespace accounting {

class IpiRecords {
  public:
    // Opens TIPO51 shared under the alias T51, its index's first order controlling; `fiscal`
    // is the fiscal records' table whose current record find() looks up.
    IpiRecords(Context& ctx, const dbf::Table& fiscal);

    // Seeks the current fiscal record's IPI record; when found, the reads below are its.
    bool find();
    // Found, with a rate (COMP51IPI) above zero.
    bool taxed() const { return found_ && rate() > 0; }

    double rate() const { return rate_.num(t51_); }
    double base() const { return base_.num(t51_); }
    double tax() const { return tax_.num(t51_); }
    double exempt() const { return exempt_.num(t51_); }
    std::string_view cfop() const { return cfop_.view(t51_); }
    std::string remark() const { return remark_.text(t51_); }

  private:
    const dbf::Table& fiscal_;
    dbf::Table& t51_;
    SourceColumn sit_, issuer_, series_, subSeries_, number_;
    SourceColumn rate_, cfop_, base_, tax_, exempt_, remark_;
    std::string key_;
    bool found_ = false;
};

}  // namespace accounting
