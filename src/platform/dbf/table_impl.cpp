#include "table_impl.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "../os/share_lock.h"
#include "../runtime/ascii_case.h"
#include "../runtime/clock.h"
#include "../runtime/error_handler.h"
#include "../runtime/network_error.h"
#include "dbf_failure.h"
#include "dbf_format.h"
#include "field_codec.h"
#include "number_format.h"

namespace dbf {

namespace fmt = format;

namespace {

bool binaryType(const FieldDef& f) {
    switch (f.type) {
        case 'I':
        case 'B':
        case 'Y':
        case 'T':
        case '0':
        case 'V':
        case 'Q':
            return true;
        case 'M':
        case 'G':
        case 'P':
        case 'W':
            return f.length == 4;
        default:
            return false;
    }
}

rt::Error typeError(const std::string& file, const std::string& field, const char* operation) {
    rt::Error e = dbfError(rt::gencode::kArgument, 1020, "Data type error",
                           std::string(operation) + " " + field, file);
    e.canDefault = true;  // Default leaves the field as it was
    return e;
}

struct HeaderBytes {
    std::string bytes;  // the whole header, or what the file holds of it
    uint64_t fileSize = 0;
};

// The header as the file holds it, then the file's size: a station writes an appended record
// before it counts it, so that the records a count read first names are all inside the size
// read after it.
HeaderBytes readHeader(int fd, const std::string& file) {
    HeaderBytes h;
    std::string head(size_t(fmt::kHeaderSize), '\0');
    const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
    if (got < 0) throwReadError(file, errno);
    head.resize(size_t(got));
    // The header length against the size is checked when the header is parsed.
    const uint16_t headerLen = DbfHeader::headerLength(head, UINT64_MAX, file);
    h.bytes.assign(headerLen, '\0');
    const ssize_t all = ::pread(fd, h.bytes.data(), headerLen, 0);
    if (all < 0) throwReadError(file, errno);
    h.bytes.resize(size_t(all));
    struct stat st {};
    if (::fstat(fd, &st) != 0) throwReadError(file, errno);
    h.fileSize = uint64_t(st.st_size);
    return h;
}

}  // namespace

TableImpl::TableImpl(os::System& os, rt::ErrorHandler& errors, rt::NetworkError& netErr)
    : os_(os), errors_(errors), netErr_(netErr) {}

TableImpl::~TableImpl() {
    try {
        close();
    } catch (...) {
        // Closing at destruction cannot report; close() is called first on every normal path.
    }
}

std::unique_ptr<TableImpl> TableImpl::open(const OpenRequest& req, os::System& os,
                                           rt::ErrorHandler& errors, rt::NetworkError& netErr,
                                           OpenStatus& status) {
    status = OpenStatus::Ok;
    int fd = ::open(req.hostPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        if (err == EACCES || err == EPERM || err == EROFS || err == ETXTBSY) {
            status = OpenStatus::Refused;
            return nullptr;
        }
        rt::Error e = dbfError(rt::gencode::kOpen, 1001, "Open error", "", req.hostPath, err);
        e.canRetry = e.canDefault = true;
        throw DbfFailure(e);
    }
    os::ShareResult share = os::acquireShareMode(fd, req.exclusive);
    if (share != os::ShareResult::Ok) {
        int err = errno;
        ::close(fd);
        if (share == os::ShareResult::Refused) {
            status = OpenStatus::Refused;
            return nullptr;
        }
        rt::Error e = dbfError(rt::gencode::kOpen, 1001, "Open error", "", req.hostPath, err);
        e.canRetry = e.canDefault = true;
        throw DbfFailure(e);
    }
    std::unique_ptr<TableImpl> t(new TableImpl(os, errors, netErr));
    t->fd_ = fd;
    t->alias_ = req.alias;
    t->path_ = req.systemPath;
    t->hostPath_ = req.hostPath;
    t->exclusive_ = req.exclusive;

    HeaderBytes read = readHeader(fd, req.hostPath);
    t->header_ = DbfHeader::parse(read.bytes, read.fileSize, req.hostPath, false);
    t->locks_ = std::make_unique<TableLocks>(
        fd, LockScheme(req.cdxLockScheme, t->header_.headerLen, t->header_.recLen));
    if (t->header_.recCount > t->header_.recordsPresent(read.fileSize)) {
        // One record past the end: another station is appending it. Once it has given the
        // header lock back, the file holds what its header counts.
        if (!req.exclusive && t->header_.recCount == t->header_.recordsPresent(read.fileSize) + 1) {
            TableLocks::Hold appending = t->locks_->header();
            if (appending) {
                read = readHeader(fd, req.hostPath);
                t->header_ = DbfHeader::parse(read.bytes, read.fileSize, req.hostPath, false);
            }
        }
        t->header_.checkCount(read.fileSize, req.hostPath);
    }
    const DbfHeader& h = t->header_;
    for (size_t i = 0; i < h.fields.size(); ++i)
        t->fieldNames_.push_back(rt::upperAscii(h.fields[i].name));
    t->buildNameSlots();
    t->store_ = std::make_unique<RecordStore>(fd, req.hostPath, h.headerLen, h.recLen, h.recCount,
                                              !req.exclusive);
    if (h.hasMemo()) t->fpt_ = FptFile::open(req.memoHostPath, true);

    t->blank_.assign(h.recLen, ' ');
    for (size_t i = 0; i < h.fields.size(); ++i)
        if (binaryType(h.fields[i]))
            std::memset(t->blank_.data() + h.offsets[i], 0, size_t(h.fields[i].length));
    t->goTop();
    return t;
}

bool TableImpl::report(const DbfFailure& f) {
    return errors_.raise(f.error()) == rt::ErrorAction::Retry;
}

namespace {
// FNV-1a over the name in capitals, so that any case of a name lands on its slot.
inline uint32_t nameHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ uint8_t(rt::upperAscii(c))) * 16777619u;
    return h;
}
}  // namespace

void TableImpl::buildNameSlots() {
    size_t size = 8;
    while (size < fieldNames_.size() * 2) size *= 2;
    nameSlots_.assign(size, -1);
    for (size_t i = 0; i < fieldNames_.size(); ++i) {
        size_t s = nameHash(fieldNames_[i]) & (size - 1);
        bool taken = false;  // a repeated name keeps its first field, as a pass in order finds
        while (nameSlots_[s] >= 0 && !taken) {
            taken = fieldNames_[size_t(nameSlots_[s])] == fieldNames_[i];
            if (!taken) s = (s + 1) & (size - 1);
        }
        if (!taken) nameSlots_[s] = int(i);
    }
}

int TableImpl::findField(const std::string& name) const {
    if (!nameSlots_.empty()) {
        const size_t mask = nameSlots_.size() - 1;
        for (size_t s = nameHash(name) & mask; nameSlots_[s] >= 0; s = (s + 1) & mask) {
            const std::string& f = fieldNames_[size_t(nameSlots_[s])];
            if (rt::equalsIgnoringCase(f, name)) {
                lastField_ = nameSlots_[s];
                return lastField_;
            }
        }
    }
    // Names with blanks around them.
    std::string_view n(name);
    while (!n.empty() && n.front() == ' ') n.remove_prefix(1);
    while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
    if (lastField_ >= 0 && rt::equalsIgnoringCase(fieldNames_[size_t(lastField_)], n))
        return lastField_;
    for (size_t i = 0; i < fieldNames_.size(); ++i) {
        if (rt::equalsIgnoringCase(fieldNames_[i], n)) {
            lastField_ = int(i);
            return int(i);
        }
    }
    return -1;
}

void TableImpl::throwNoField(const std::string& name, const char* operation) const {
    throw DbfFailure(dbfError(rt::gencode::kArgument, 1003, "Variable does not exist",
                              std::string(operation) + " " + name, hostPath_));
}

std::string TableImpl::memo(int i) {
    const FieldDef& f = header_.fields[size_t(i)];
    if (!codec::isMemoType(f.type)) return std::string(fieldBytes(i));
    if (eof_ || !fpt_) return {};
    std::string_view b = fieldBytes(i);
    if (codec::allBlank(b)) return {};
    return fpt_->read(codec::readMemoBlock(b));
}

// --- changes ----------------------------------------------------------------------------------

void TableImpl::requireWritable(const char* operation) const {
    for (const auto& idx : indexes_)
        for (const auto& slot : idx.slots)
            if (!slot.key) {
                rt::Error e = dbfError(rt::gencode::kWrite, 1050, "Index cannot be kept current",
                                       std::string(operation) + ": the key of order " +
                                           slot.order->info().name + " is not known here",
                                       idx.hostPath);
                e.canDefault = true;  // Default: the change is not made
                throw DbfFailure(e);
            }
    if (indexOpenFailed_) {
        rt::Error e =
            dbfError(rt::gencode::kWrite, 1050, "Index cannot be kept current",
                     std::string(operation) + ": the table's index file is not open", hostPath_);
        e.canDefault = true;
        throw DbfFailure(e);
    }
}

void TableImpl::beginChange(bool keysMayChange, const char* operation) {
    if (keysMayChange && !keysSnapshotted_) requireWritable(operation);
    if (rec_ != own_.data()) {
        own_.assign(rec_, header_.recLen);
        rec_ = own_.data();
    }
    if (keysMayChange && !keysSnapshotted_) {
        oldKeys_.clear();
        for (OrderSlot* s : allSlots()) oldKeys_.push_back(isNew_ ? std::nullopt : keyOf(*s));
        keysSnapshotted_ = true;
    }
    dirty_ = true;
    modified_ = true;
}

char* TableImpl::fieldOut(int i) {
    return own_.data() + header_.offsets[size_t(i)];
}

void TableImpl::replaceText(int i, std::string_view text) {
    const FieldDef& f = header_.fields[size_t(i)];
    if (f.type == 'M') {
        replaceMemo(i, std::string(text));
        return;
    }
    if (f.type != 'C') {
        errors_.raise(typeError(hostPath_, f.name, "REPLACE"));
        return;
    }
    if (eof_) return;
    beginChange(true, "REPLACE");
    codec::writeText(text, fieldOut(i), f.length);
}

void TableImpl::replaceNumber(int i, double value) {
    const FieldDef& f = header_.fields[size_t(i)];
    std::string text;
    switch (f.type) {
        case 'N':
        case 'F': {
            auto t = formatNumber(value, f.length, f.decimals);
            if (!t) {
                rt::Error e = dbfError(rt::gencode::kDataWidth, 1021, "Data width error",
                                       "REPLACE " + f.name, hostPath_);
                e.canDefault = true;  // Default stores asterisks over the field and goes on
                errors_.raise(e);
                text.assign(size_t(f.length), '*');
            } else {
                text = std::move(*t);
            }
            break;
        }
        case 'I':
        case 'B':
        case 'Y':
            if (f.length != (f.type == 'I' ? 4 : 8)) return;
            break;
        default:
            errors_.raise(typeError(hostPath_, f.name, "REPLACE"));
            return;
    }
    if (eof_) return;
    beginChange(true, "REPLACE");
    char* out = fieldOut(i);
    if (f.type == 'I') {
        codec::writeLe32(out, uint32_t(int32_t(std::llround(value))));
    } else if (f.type == 'B') {
        std::memcpy(out, &value, 8);
    } else if (f.type == 'Y') {
        uint64_t v = uint64_t(std::llround(value * 10000.0));
        codec::writeLe32(out, uint32_t(v));
        codec::writeLe32(out + 4, uint32_t(v >> 32));
    } else {
        std::memcpy(out, text.data(), text.size());
    }
}

void TableImpl::replaceDate(int i, rt::Date date) {
    const FieldDef& f = header_.fields[size_t(i)];
    if (f.type != 'D' && !(f.type == 'T' && f.length == 8)) {
        errors_.raise(typeError(hostPath_, f.name, "REPLACE"));
        return;
    }
    if (eof_) return;
    beginChange(true, "REPLACE");
    if (f.type == 'D') {
        codec::writeDate(date, fieldOut(i), f.length);
    } else {
        codec::writeLe32(fieldOut(i), uint32_t(date.julian()));
        codec::writeLe32(fieldOut(i) + 4, 0);
    }
}

void TableImpl::replaceLogical(int i, bool value) {
    const FieldDef& f = header_.fields[size_t(i)];
    if (f.type != 'L') {
        errors_.raise(typeError(hostPath_, f.name, "REPLACE"));
        return;
    }
    if (eof_) return;
    beginChange(true, "REPLACE");
    codec::writeLogical(value, fieldOut(i));
}

void TableImpl::replaceMemo(int i, const std::string& bytes) {
    const FieldDef& f = header_.fields[size_t(i)];
    if (!codec::isMemoType(f.type)) {
        errors_.raise(typeError(hostPath_, f.name, "REPLACE"));
        return;
    }
    if (eof_ || !fpt_) return;
    beginChange(true, "REPLACE");
    std::string_view old = fieldBytes(i);
    uint32_t oldBlock = codec::allBlank(old) ? 0 : codec::readMemoBlock(old);
    const uint32_t type = f.type == 'M' ? fmt::kFptTypeText : fmt::kFptTypePicture;
    uint32_t block;
    if (exclusive_) {
        block = fpt_->write(bytes, oldBlock, type);
    } else {
        // Other stations and other xBase programs hand out blocks of the same file: only under
        // the memo file's own lock, which they all take, is a free block this station's alone.
        TableLocks::Hold blocks = locks_->memoBlocks(fpt_->fd(), fpt_->hostPath(), "REPLACE");
        block = fpt_->writeShared(bytes, oldBlock, type);
    }
    codec::writeMemoBlock(block, fieldOut(i), f.length);
}

void TableImpl::deleteRecord() {
    if (eof_) return;
    // The deleted flag is no part of a key, but a FOR condition may test it: an order with one
    // is kept current as for a change of the fields.
    bool forOrders = false;
    for (const OrderSlot* s : allSlots()) forOrders = forOrders || (s->key && s->forCondition);
    beginChange(forOrders, "DELETE");
    own_[0] = fmt::kDeletedMark;
}

bool TableImpl::appendBlank() {
    commit();
    // Cleared first: an append stopped by another failure must not leave an earlier refusal
    // standing for the caller to read.
    netErr_.clear();
    requireWritable("APPEND");
    uint32_t recno;
    if (exclusive_) {
        recno = store_->append(blank_.data());
    } else {
        TableLocks::Hold header = locks_->header();
        if (!header) {
            netErr_.set();
            return false;
        }
        // The count as the file holds it now, never less: the record goes after every record
        // another station has appended, and the header counts them all.
        store_->refreshCount(true);
        // The new record is locked before it exists, so no other station can take it.
        if (!locks_->lockRecord(store_->recCount() + 1)) {
            netErr_.set();
            return false;
        }
        recno = store_->append(blank_.data());
        store_->flushAppend();
    }
    load(recno);
    bof_ = false;
    found_ = false;
    dirty_ = true;
    isNew_ = true;
    modified_ = true;
    keysSnapshotted_ = true;
    if (!indexes_.empty()) oldKeys_.assign(size_t(orderCount()), std::nullopt);
    cursorSynced_ = false;
    return true;
}

void TableImpl::commitChanges() {
    if (indexes_.empty()) {  // the common case of the work tables: no key to keep
        store_->write(recno_, rec_);
        if (!exclusive_) store_->flush();
        dirty_ = isNew_ = keysSnapshotted_ = false;
        return;
    }
    std::vector<OrderSlot*> slots = allSlots();
    std::vector<std::optional<std::string>> newKeys;
    if (keysSnapshotted_) {
        for (OrderSlot* s : slots) newKeys.push_back(keyOf(*s));
    }
    // Shared use: the index files are locked before anything is written, so that a lock not had
    // leaves the change pending, neither the record nor its keys written. Keys then go into the
    // index as it is now, not into pages another program has changed since.
    TableLocks::IndexHold hold;
    if (keysSnapshotted_) hold = holdIndexes(false, true, "REPLACE");
    if (keysSnapshotted_ && !exclusive_) {
        // Before the record: a station that reads it with its new keys and then seeks them finds
        // the index changing, and waits for it (a seek among cached pages takes no lock).
        bool keysChange = false;
        for (size_t i = 0; i < slots.size() && i < oldKeys_.size(); ++i)
            keysChange = keysChange || oldKeys_[i] != newKeys[i];
        if (keysChange)
            for (auto& idx : indexes_) idx.file->announceChange();
    }
    store_->write(recno_, rec_);
    if (!exclusive_) store_->flush();
    if (keysSnapshotted_) {
        for (size_t i = 0; i < slots.size() && i < oldKeys_.size(); ++i) {
            if (oldKeys_[i] == newKeys[i]) continue;
            if (oldKeys_[i]) slots[i]->order->remove(*oldKeys_[i], recno_);
            if (newKeys[i]) slots[i]->order->insert(*newKeys[i], recno_);
        }
        if (!exclusive_)
            for (auto& idx : indexes_) idx.file->flush();
        cursorSynced_ = false;
    }
    dirty_ = false;
    isNew_ = false;
    keysSnapshotted_ = false;
    oldKeys_.clear();
}

// --- locks ------------------------------------------------------------------------------------

bool TableImpl::lockRecord() {
    commit();
    if (exclusive_ || locks_->fileLocked()) return true;
    if (eof_) return false;
    if (locks_->holdsRecord(recno_)) return true;
    if (!locks_->lockRecord(recno_)) return false;
    // Another station may have changed the record and the indexes before the lock: read them
    // again.
    try {
        store_->invalidate();
        load(recno_);
        TableLocks::IndexHold hold = readIndexes(false, "RLOCK");
    } catch (...) {
        locks_->releaseRecords();  // not locked after all: the caller is told so
        throw;
    }
    return true;
}

bool TableImpl::lockFile() {
    commit();
    if (exclusive_ || locks_->fileLocked()) return true;
    if (!locks_->lockFile()) return false;
    // What other stations wrote before the lock is read once now; while it is held, nobody else
    // writes, and jumps and seeks need not look at the files again.
    try {
        store_->refreshCount();
        store_->invalidate();
        if (!eof_) load(recno_);
        TableLocks::IndexHold hold = holdIndexes(false, false, "FLOCK");
    } catch (...) {
        locks_->releaseAll();
        throw;
    }
    return true;
}

void TableImpl::unlock() {
    commit();
    if (exclusive_) return;
    // What this station changed reaches the files before another one may take the records
    // (its index pages were written with each change).
    store_->flush();
    if (fpt_) fpt_->flush();
    locks_->releaseAll();
}

// --- flush and close --------------------------------------------------------------------------

void TableImpl::flush() {
    commit();
    if (modified_) {
        rt::Date today = rt::Date::today();
        if (!today.empty())
            store_->setLastUpdate(uint8_t((today.year() - 1900) & 0xFF), uint8_t(today.month()),
                                  uint8_t(today.day()));
    }
    store_->flush();
    if (fpt_) fpt_->flush();
    if (exclusive_) {
        for (auto& idx : indexes_) idx.file->flush();
        modified_ = false;
    } else if (modified_) {
        // The record count is the appenders' alone (written with each append); the date goes
        // under the header lock, which no other station then holds to change the header.
        if (TableLocks::Hold header = locks_->header()) {
            store_->writeDate();
            modified_ = false;
        }
    }
}

void TableImpl::close() {
    if (fd_ < 0) return;
    if (!store_) {  // the open failed before the records could be reached
        fpt_.reset();
        ::close(fd_);
        fd_ = -1;
        return;
    }
    try {
        flush();
    } catch (...) {
        indexes_.clear();
        fpt_.reset();
        ::close(fd_);
        fd_ = -1;
        throw;
    }
    if (!exclusive_) unlock();
    indexes_.clear();
    fpt_.reset();
    ::close(fd_);  // releases the share-mode lock and every byte-range lock of this open
    fd_ = -1;
}

}  // namespace dbf
