#include "item_walk.h"

#include "audit_step.h"
#include "platform/dbf/table.h"

namespace exports {

void ItemWalk::forEach(const dbf::KeyValue& key, const std::function<void()>& each) const {
    step_.seek(items_, key);  // not found: at the end, where the walk stops at once
    while (!items_.eof() && keyOf_(items_) == key) {
        each();
        step_.next(items_);
    }
}

}  // namespace exports
