#pragma once
// The items of one header (an order's or an invoice's): the header's key is sought in the
// items' controlling order (the first of their bag), and from the record found the items are
// taken in that order while their own key equals the header's exactly and the table is not at
// its end. So a header without items, or with a blank number, never makes the walk run on;
// the items of one header must lie together from the first one the seek finds.
#include <functional>

#include "platform/dbf/key_value.h"

namespace dbf {
class Table;
}

namespace exports {

class AuditStep;

class ItemWalk {
  public:
    using KeyOf = std::function<dbf::KeyValue(const dbf::Table&)>;
    ItemWalk(AuditStep& step, dbf::Table& items, KeyOf keyOf)
        : step_(step), items_(items), keyOf_(std::move(keyOf)) {}

    void forEach(const dbf::KeyValue& key, const std::function<void()>& each) const;

  private:
    AuditStep& step_;
    dbf::Table& items_;
    KeyOf keyOf_;
};

}  // namespace exports
