// Moving through a table: record order or the controlling index order, with deleted records and
// records failing the filter passed over; seeks; and the list of index files and orders.
#include <sys/stat.h>

#include <algorithm>

#include "../runtime/ascii_case.h"
#include "../runtime/error_handler.h"
#include "dbf_failure.h"
#include "dbf_format.h"
#include "output_file.h"
#include "table_impl.h"

namespace dbf {

namespace {
// The stored form of a key; a character key computed as text is padded in place rather than
// copied, as an index build does this for every record.
std::string storedKey(KeyValue&& value, char keyType, int keyLength) {
    if (keyType == 'C')
        if (auto* text = std::get_if<std::string>(&value)) {
            std::string out = std::move(*text);
            out.resize(size_t(keyLength), ' ');
            return out;
        }
    return encodeKey(value, keyType, keyLength);
}
}  // namespace

void TableImpl::load(uint32_t recno) {
    rec_ = store_->read(recno);
    recno_ = recno;
    eof_ = false;
}

void TableImpl::toEof() {
    rec_ = blank_.data();
    recno_ = store_->recCount() + 1;
    eof_ = true;
    cursorSynced_ = false;
}

bool TableImpl::visible() {
    if (rec_[0] == format::kDeletedMark) return false;
    return !filter_ || filter_(*owner_);
}

void TableImpl::refreshIfShared() {
    if (othersMayWrite() && !dirty_) store_->refreshCount();
}

void TableImpl::refreshForJump(bool recount) {
    if (!othersMayWrite() || dirty_) return;
    if (recount) store_->refreshCount();
    store_->invalidate();
}

TableLocks::IndexHold TableImpl::readIndexes(bool controllingOnly, const char* operation) {
    if (!othersMayWrite() || indexes_.empty()) return {};
    return holdIndexes(controllingOnly, false, operation);
}

TableLocks::IndexHold TableImpl::holdIndexes(bool controllingOnly, bool exclusive,
                                             const char* operation) {
    if (exclusive_ || indexes_.empty()) return {};
    const OrderSlot* s = controlling();
    if (controllingOnly && !s) return {};
    lockList_.clear();
    for (auto& idx : indexes_)
        if (!controllingOnly || idx.hostPath == s->file) lockList_.push_back(idx.file.get());
    TableLocks::IndexHold hold = locks_->indexes(lockList_, exclusive, operation);
    refreshIndexes(hold);
    return hold;
}

void TableImpl::refreshIndexes(const TableLocks::IndexHold& hold) {
    bool any = false;
    hold.forEachTaken([&](IndexFile*) { any = true; });
    if (!any) return;
    settleCursor();
    OrderSlot* s = controlling();
    const bool onEntry = cursorSynced_ && s && !s->order->atEnd();
    const uint32_t entryRecno = onEntry ? s->order->recno() : 0;
    if (onEntry) keyBeforeRefresh_.assign(s->order->key());
    hold.forEachTaken([](IndexFile* f) { f->refresh(); });
    // A file that changed leaves its cursors at the end: back to the entry, found by its key.
    if (onEntry && s->order->atEnd()) cursorSynced_ = s->order->find(keyBeforeRefresh_, entryRecno);
}

uint32_t TableImpl::recCount() {
    refreshIfShared();
    return store_->recCount();
}

// --- orders -----------------------------------------------------------------------------------

std::vector<TableImpl::OrderSlot*> TableImpl::allSlots() {
    std::vector<OrderSlot*> out;
    for (auto& idx : indexes_)
        for (auto& s : idx.slots) out.push_back(&s);
    return out;
}

TableImpl::OrderSlot* TableImpl::controlling() {
    if (order_ <= 0) return nullptr;
    int n = order_;
    for (auto& idx : indexes_) {
        if (n <= int(idx.slots.size())) return &idx.slots[size_t(n - 1)];
        n -= int(idx.slots.size());
    }
    return nullptr;
}

int TableImpl::orderCount() const {
    int n = 0;
    for (const auto& idx : indexes_) n += int(idx.slots.size());
    return n;
}

std::optional<std::string> TableImpl::keyOf(const OrderSlot& slot) {
    if (!slot.key) return std::nullopt;
    if (slot.forCondition && !slot.forCondition(*owner_)) return std::nullopt;
    const TagInfo& info = slot.order->info();
    return storedKey(slot.key(*owner_), info.keyType, info.keyLength);
}

void TableImpl::dropAhead() {
    aheadSpan_ = kAheadFirst;
    if (ahead_.empty()) return;
    ahead_.clear();
    aheadPos_ = 0;
    aheadCurrent_ = -1;
    aheadEnd_ = false;
    cursorSynced_ = false;  // the cursor stands on an entry after the current record's
}

void TableImpl::settleCursor() {
    if (ahead_.empty()) return;
    aheadSpan_ = kAheadFirst;  // the walk was interrupted: it steps a short way ahead again
    OrderSlot* s = controlling();
    if (cursorSynced_ && s) {
        if (aheadEnd_) s->order->last();
        // From the last entry stepped over back to the last one visited, or to the one the
        // cursor stood on before it stepped ahead.
        const size_t back = ahead_.size() - size_t(aheadCurrent_ + 1);
        for (size_t i = 0; i < back; ++i) s->order->prev();
    }
    ahead_.clear();
    aheadPos_ = 0;
    aheadCurrent_ = -1;
    aheadEnd_ = false;
}

bool TableImpl::syncCursor() {
    OrderSlot* s = controlling();
    if (!s) return false;
    if (cursorSynced_) return true;
    IndexOrder& ord = *s->order;
    if (eof_) return false;
    bool ok = false;
    if (s->key) {
        auto k = keyOf(*s);
        ok = k && ord.find(*k, recno_);
        if (!ok && k) ord.seek(*k);  // a record the FOR condition keeps out: its neighbourhood
    } else {
        // A foreign order: look for the record's entry (only after goTo, which is rare).
        for (bool more = ord.first(); more; more = ord.next())
            if (ord.recno() == recno_) {
                ok = true;
                break;
            }
    }
    cursorSynced_ = ok;
    return ok;
}

namespace {
// A tag does not record its key type and the index file can only guess it from the stored
// keys, which an empty tag does not have (and which may mislead: whole numbers that look like
// days, dates that are all blank). The field a bare key expression names settles it. A numeric
// or date key is 8 bytes and a logical one 1: a tag of another length on such a field holds
// some other form of key, and the file's own reading stands.
void adoptFieldKeyType(IndexOrder& order, const std::vector<FieldDef>& fields) {
    const TagInfo& info = order.info();
    const char type = keyTypeOfExpression(info.keyExpression, info.keyLength, fields);
    if (type == '\0' || type == info.keyType) return;
    if ((type == 'N' || type == 'D') && info.keyLength != 8) return;
    if (type == 'L' && info.keyLength != 1) return;
    order.setKeyType(type);
}
}  // namespace

bool TableImpl::loadIndexEntry(uint32_t recno, const std::string& indexFile) {
    // An entry past the known count may be a record another station has just appended.
    if (recno > store_->recCount()) refreshIfShared();
    while (recno == 0 || recno > store_->recCount()) {
        // A table shorter than its index: told once in a walk or a seek, not for every record
        // missing; Default passes over such entries, Retry reads the count again.
        if (missingReported_) return false;
        missingReported_ = true;
        rt::Error e =
            dbfError(rt::gencode::kCorruption, 1012, "Corruption detected",
                     "index entry for record " + std::to_string(recno) + " beyond the table's " +
                         std::to_string(store_->recCount()) + " records",
                     indexFile);
        e.canRetry = e.canDefault = true;
        if (errors_.raise(e) != rt::ErrorAction::Retry) return false;
        missingReported_ = false;
        refreshIfShared();
    }
    load(recno);
    cursorSynced_ = true;
    return true;
}

bool TableImpl::rawFirst() {
    dropAhead();
    if (OrderSlot* s = controlling()) {
        for (bool more = s->order->first(); more; more = s->order->next())
            if (loadIndexEntry(s->order->recno(), s->file)) return true;
        return false;
    }
    if (store_->recCount() == 0) return false;
    load(1);
    return true;
}

bool TableImpl::rawLast() {
    dropAhead();
    if (OrderSlot* s = controlling()) {
        for (bool more = s->order->last(); more; more = s->order->prev())
            if (loadIndexEntry(s->order->recno(), s->file)) return true;
        return false;
    }
    if (store_->recCount() == 0) return false;
    load(store_->recCount());
    return true;
}

bool TableImpl::rawNext() {
    OrderSlot* s = controlling();
    if (!s) {
        if (recno_ >= store_->recCount()) {
            refreshIfShared();
            if (recno_ >= store_->recCount()) return false;
        }
        load(recno_ + 1);
        return true;
    }
    for (;;) {
        if (cursorSynced_ && aheadPos_ < ahead_.size()) {
            const size_t at = aheadPos_++;
            aheadCurrent_ = long(at);
            // The record a few entries on is asked for now, so that its read overlaps.
            if (at + kPrefetch < ahead_.size() && ahead_[at + kPrefetch] <= store_->recCount())
                store_->prefetch(ahead_[at + kPrefetch]);
            if (loadIndexEntry(ahead_[at], s->file)) return true;
            continue;  // the entry of a missing record, passed over
        }
        if (cursorSynced_ && aheadEnd_) return false;
        if (cursorSynced_ && aheadCurrent_ + 1 == long(ahead_.size())) {
            // Every entry stepped over visited: the cursor stands on the current record's.
            ahead_.clear();
            aheadPos_ = 0;
            aheadCurrent_ = -1;
        }
        // The cursor moves on through the pages: under the index lock in shared use, once for
        // every run of entries stepped over, which grows as the walk goes on.
        TableLocks::IndexHold hold = readIndexes(true, "SKIP");
        if (!cursorSynced_) {
            settleCursor();
            if (!syncCursor()) return false;
        }
        while (ahead_.size() < aheadSpan_) {
            if (!s->order->next()) {
                aheadEnd_ = true;
                break;
            }
            uint32_t x = s->order->recno();
            ahead_.push_back(x);
            if (ahead_.size() <= kPrefetch && x <= store_->recCount()) store_->prefetch(x);
        }
        if (ahead_.empty()) {
            aheadEnd_ = false;
            return false;
        }
        aheadSpan_ = std::min(aheadSpan_ * 2, kAheadMost);
    }
}

bool TableImpl::rawPrev() {
    settleCursor();
    if (OrderSlot* s = controlling()) {
        // Past entries of missing records passed over, the cursor is not on the current
        // record's entry: found again first.
        if (cursorSynced_ && !s->order->atEnd() && s->order->recno() != recno_)
            cursorSynced_ = false;
        if (!syncCursor()) return false;
        while (s->order->prev())
            if (loadIndexEntry(s->order->recno(), s->file)) return true;
        return false;
    }
    if (recno_ <= 1) return false;
    load(recno_ - 1);
    return true;
}

bool TableImpl::firstVisibleForward() {
    while (!visible())
        if (!rawNext()) return false;
    return true;
}

bool TableImpl::firstVisibleBackward() {
    while (!visible())
        if (!rawPrev()) return false;
    return true;
}

// --- navigation -------------------------------------------------------------------------------

void TableImpl::goTop() { goEnd(true); }

void TableImpl::goBottom() { goEnd(false); }

void TableImpl::goEnd(bool top, bool newWalk) {
    commit();
    found_ = false;
    if (newWalk) missingReported_ = false;
    refreshForJump(true);
    TableLocks::IndexHold hold = readIndexes(true, top ? "GOTOP" : "GOBOTTOM");
    const bool landed = top ? rawFirst() && firstVisibleForward()
                            : rawLast() && firstVisibleBackward();
    if (!landed) {
        toEof();
        bof_ = true;
        return;
    }
    bof_ = false;
}

void TableImpl::skip(long count) {
    commit();
    found_ = false;
    if (count == 0) {
        // The current record read again, as another program may have changed it.
        if (othersMayWrite()) store_->invalidate();
        if (!eof_) load(recno_);
        return;
    }
    if (count > 0) {
        bof_ = false;
        if (eof_) return;
        if (count == 1 && order_ == 0 && !filter_) {
            // The walk of every export: the next record not deleted, straight from the window.
            const uint32_t n = store_->recCount();
            while (recno_ < n) {
                load(recno_ + 1);
                if (rec_[0] != format::kDeletedMark) return;
            }
            if (!rawNext() || !firstVisibleForward()) toEof();
            return;
        }
        for (long i = 0; i < count; ++i) {
            if (!rawNext() || !firstVisibleForward()) {
                toEof();
                return;
            }
        }
        return;
    }
    long steps = -count;
    TableLocks::IndexHold hold = readIndexes(true, "SKIP");
    if (eof_) {
        refreshIfShared();
        if (!rawLast() || !firstVisibleBackward()) {
            toEof();
            bof_ = true;
            return;
        }
        bof_ = false;
        --steps;
    }
    for (long i = 0; i < steps; ++i) {
        if (!rawPrev() || !firstVisibleBackward()) {
            goEnd(true, false);  // still the same walk
            bof_ = true;
            return;
        }
    }
    bof_ = false;
}

void TableImpl::goTo(uint32_t recno) {
    commit();
    found_ = false;
    missingReported_ = false;
    refreshForJump(recno > store_->recCount());
    if (recno == 0 || recno > store_->recCount()) {
        toEof();
        bof_ = store_->recCount() == 0;
        return;
    }
    load(recno);
    bof_ = false;
    cursorSynced_ = false;
}

bool TableImpl::seek(const KeyValue& key) {
    commit();
    found_ = false;
    missingReported_ = false;
    OrderSlot* s = controlling();
    if (!s) {
        rt::Error e =
            dbfError(rt::gencode::kArgument, 1201, "No controlling index", "SEEK", hostPath_);
        e.canDefault = true;
        errors_.raise(e);
        toEof();
        return false;
    }
    const TagInfo& info = s->order->info();
    std::string enc;
    bool prefix = false;
    if (info.keyType == 'C') {
        const std::string* text = std::get_if<std::string>(&key);
        if (!text) {
            rt::Error e =
                dbfError(rt::gencode::kArgument, 1020, "Data type error", "SEEK", hostPath_);
            e.canDefault = true;
            errors_.raise(e);
            toEof();
            return false;
        }
        enc = text->substr(0, size_t(info.keyLength));
        prefix = true;
    } else {
        bool match = (info.keyType == 'N' && std::holds_alternative<double>(key)) ||
                     (info.keyType == 'D' && std::holds_alternative<rt::Date>(key)) ||
                     (info.keyType == 'L' && std::holds_alternative<bool>(key));
        if (!match) {
            rt::Error e =
                dbfError(rt::gencode::kArgument, 1020, "Data type error", "SEEK", hostPath_);
            e.canDefault = true;
            errors_.raise(e);
            toEof();
            return false;
        }
        enc = encodeKey(key, info.keyType, info.keyLength);
    }
    dropAhead();
    refreshForJump(false);  // an entry past the known records reads the count again below
    if (othersMayWrite()) {
        // A seek that finds every page it needs among those read before, none changed since (the
        // change counters say so), reads nothing of the file: it needs no lock, which would cost
        // more than the seek. One that needs a page of the file starts again under the lock.
        IndexFile* file = nullptr;
        for (auto& idx : indexes_)
            if (idx.hostPath == s->file) file = idx.file.get();
        if (file && file->unchanged()) {
            struct CachedOnly {
                IndexFile* f;
                ~CachedOnly() { f->setCachedOnly(false); }
            } cachedOnly{file};
            file->setCachedOnly(true);
            try {
                return seekEntries(*s, enc, prefix);
            } catch (const IndexPagesNotCached&) {
            }
        }
    }
    TableLocks::IndexHold hold = readIndexes(true, "SEEK");
    return seekEntries(*s, enc, prefix);
}

bool TableImpl::seekEntries(OrderSlot& s, const std::string& enc, bool prefix) {
    IndexOrder& ord = *s.order;
    ord.seek(enc);
    while (!ord.atEnd()) {
        std::string_view k = ord.key();
        bool matches = prefix ? k.substr(0, enc.size()) == enc : k == enc;
        if (!matches) break;
        if (loadIndexEntry(ord.recno(), s.file) && visible()) {
            found_ = true;
            bof_ = false;
            return true;
        }
        if (!ord.next()) break;
    }
    toEof();
    bof_ = false;
    return false;
}

// --- index list -------------------------------------------------------------------------------

void TableImpl::clearIndexes() {
    commit();
    dropAhead();
    for (auto& idx : indexes_) idx.file->flush();
    indexes_.clear();
    order_ = 0;
    cursorSynced_ = false;
}

void TableImpl::addIndex(const std::string& hostPath, std::unique_ptr<IndexFile> file,
                         bool mayControl) {
    commit();
    OpenIndex idx;
    idx.hostPath = hostPath;
    for (int i = 0; i < file->orderCount(); ++i) {
        adoptFieldKeyType(file->order(i), header_.fields);
        idx.slots.push_back({&file->order(i), {}, {}, hostPath});
    }
    idx.file = std::move(file);
    const int first = orderCount() + 1;
    const bool hasOrders = !idx.slots.empty();
    indexes_.push_back(std::move(idx));
    if (mayControl && order_ == 0 && hasOrders) {
        order_ = first;
        goTop();
    }
}

bool TableImpl::useOpenIndex(const std::string& hostPath) {
    struct stat want {};
    const bool known = ::stat(hostPath.c_str(), &want) == 0;
    int first = 1;
    for (const auto& idx : indexes_) {
        struct stat have {};
        const bool same =
            idx.hostPath == hostPath || (known && ::stat(idx.hostPath.c_str(), &have) == 0 &&
                                         have.st_dev == want.st_dev && have.st_ino == want.st_ino);
        if (same) {
            commit();
            if (order_ == 0 && !idx.slots.empty()) {
                dropAhead();
                order_ = first;
                goTop();
            }
            return true;
        }
        first += int(idx.slots.size());
    }
    return false;
}

void TableImpl::setOrder(int order) {
    commit();
    dropAhead();
    if (order < 0 || order > orderCount()) {
        rt::Error e = dbfError(rt::gencode::kArgument, 1201, "Order not found",
                               "ORDER " + std::to_string(order), hostPath_);
        e.canDefault = true;  // Default keeps the order in force
        errors_.raise(e);
        return;
    }
    order_ = order;
    cursorSynced_ = false;
}

void TableImpl::bindOrderKey(int order, std::function<KeyValue(const Table&)> key,
                             std::function<bool(const Table&)> forCondition) {
    int n = order;
    for (auto& idx : indexes_) {
        if (n >= 1 && n <= int(idx.slots.size())) {
            OrderSlot& slot = idx.slots[size_t(n - 1)];
            slot.key = std::move(key);
            slot.forCondition = std::move(forCondition);
            return;
        }
        n -= int(idx.slots.size());
    }
    rt::Error e = dbfError(rt::gencode::kArgument, 1201, "Order not found",
                           "ORDER " + std::to_string(order), hostPath_);
    e.canDefault = true;
    errors_.raise(e);
}

void TableImpl::createIndex(const std::string& hostPath, const IndexSpec& spec) {
    commit();
    dropAhead();
    TagInfo tag;
    std::string base = hostPath.substr(hostPath.find_last_of('/') + 1);
    base = base.substr(0, base.find('.'));
    tag.name = rt::upperAscii(spec.tagName.empty() ? base : spec.tagName).substr(0, 10);
    tag.keyExpression = spec.keyExpression;
    tag.forExpression = spec.forExpression;
    tag.keyType = spec.keyType;
    tag.keyLength = spec.keyType == 'C' ? spec.keyLength : spec.keyType == 'L' ? 1 : 8;
    tag.descending = spec.descending;
    tag.unique = spec.unique;
    if (!spec.key || (spec.keyType == 'C' && (spec.keyLength < 1 || spec.keyLength > 240)) ||
        (spec.keyType != 'C' && spec.keyType != 'N' && spec.keyType != 'D' &&
         spec.keyType != 'L')) {
        rt::Error e = dbfError(rt::gencode::kArgument, 1026, "Invalid index key",
                               "INDEX ON " + spec.keyExpression, hostPath);
        e.canDefault = true;
        errors_.raise(e);
        return;
    }
    // An index file of that name already open on this table stays open until the new one is in
    // its place: a build that fails leaves it whole, on the disk and in use.
    for (auto& idx : indexes_)
        if (idx.hostPath == hostPath) idx.file->flush();
    const int savedOrder = order_;
    order_ = 0;
    // Deleted records are indexed too, as FoxPro does: they stay hidden by the walks.
    KeyBuffer keys = gatherKeys(spec, tag);
    order_ = savedOrder;
    std::unique_ptr<IndexFile> file = buildCdx(hostPath, tag, std::move(keys), errors_);
    if (!file) {
        goTop();
        return;
    }
    for (size_t i = 0; i < indexes_.size(); ++i) {
        if (indexes_[i].hostPath != hostPath) continue;
        int first = 1;
        for (size_t j = 0; j < i; ++j) first += int(indexes_[j].slots.size());
        int n = int(indexes_[i].slots.size());
        if (order_ >= first && order_ < first + n)
            order_ = 0;
        else if (order_ >= first + n)
            order_ -= n;
        indexes_.erase(indexes_.begin() + long(i));
        break;
    }
    OpenIndex idx;
    idx.hostPath = hostPath;
    for (int i = 0; i < file->orderCount(); ++i) {
        // The IndexSpec says what the keys are; the file's own guess goes by the expression's text.
        file->order(i).setKeyType(tag.keyType);
        idx.slots.push_back({&file->order(i), spec.key, spec.forCondition, hostPath});
    }
    idx.file = std::move(file);
    order_ = orderCount() + 1;
    indexes_.push_back(std::move(idx));
    if (isStructuralIndex(hostPath_, hostPath)) markStructuralIndex(fd_, header_, hostPath_);
    goTop();
}

}  // namespace dbf
