#include "cdx_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/dbf/table_locks.h"
#include "platform/os/share_lock.h"

namespace dbf::cdx {

namespace {

std::string trimmedName(std::string_view key) {
    size_t n = key.size();
    while (n > 0 && (key[n - 1] == ' ' || key[n - 1] == '\0')) --n;
    return std::string(key.substr(0, n));
}

bool bareName(const std::string& e) {
    std::string s = e;
    if (auto arrow = s.rfind("->"); arrow != std::string::npos) s = s.substr(arrow + 2);
    if (s.empty()) return false;
    for (char c : s) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!(letter || (c >= '0' && c <= '9') || c == '_')) return false;
    }
    return true;
}

// A tag does not record its key type. Text keys are the rule; an 8-byte key on a bare field
// name may be a number or a date, told apart by the stored bytes (an encoded double almost
// never reads as printable text).
char guessKeyType(CdxTag& tag) {
    const TagInfo& info = tag.info();
    if (!bareName(info.keyExpression)) return 'C';
    if (info.keyLength == 1) {
        if (!tag.first()) return 'C';
        const char c = tag.key()[0];
        return c == 'T' || c == 'F' ? 'L' : 'C';
    }
    if (info.keyLength != 8 || !tag.first()) return 'C';
    auto printable = [](std::string_view k) {
        return std::all_of(k.begin(), k.end(),
                           [](char c) { return uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F; });
    };
    if (printable(tag.key())) return 'C';
    tag.setKeyType('N');
    auto dateLike = [](double v) {
        return v == 0.0 || (v >= 1721426.0 && v <= 5373484.0 && v == std::floor(v));
    };
    bool dates = tag.first() && dateLike(decodeNumericKey(tag.key()));
    if (dates && tag.last())
        dates = dateLike(decodeNumericKey(tag.key())) && decodeNumericKey(tag.key()) != 0.0;
    return dates ? 'D' : 'N';
}

// The text of `length` bytes (its NUL included) at `start` of the pool, when the two words
// place exactly one NUL-ended text there; nothing otherwise.
std::optional<std::string> placedText(const char* pool, size_t start, size_t length) {
    if (length < 2 || start >= kHdrExprPoolSize || length > kHdrExprPoolSize - start)
        return std::nullopt;
    if (strnlen(pool + start, length) != length - 1) return std::nullopt;
    return std::string(pool + start, length - 1);
}

// Nearly every writer starts the pool with the key expression and puts the FOR expression after
// the key's NUL, and that is how the pool is read, since writers fill the words that place the
// expressions (FOR start and length, key start and length) in more than one way: the pool's
// used length at the FOR start, for one. The words are followed where they place the key
// elsewhere and both texts lie exactly where they say, or where they place a FOR expression
// that the first reading does not find.
void readExpressions(const uint8_t* th, TagInfo& info) {
    const char* pool = reinterpret_cast<const char*>(th + kHdrExprPool);
    const size_t forStart = le16(th + kHdrForStart), forLength = le16(th + kHdrForLength);
    const size_t keyStart = le16(th + kHdrKeyStart), keyLength = le16(th + kHdrKeyExprLength);
    const bool apart = forStart >= keyStart + keyLength || keyStart >= forStart + forLength;
    const auto placedKey = placedText(pool, keyStart, keyLength);
    const auto placedFor = apart ? placedText(pool, forStart, forLength) : std::nullopt;
    if (keyStart != 0 && placedKey && (forLength <= 1 || placedFor)) {
        info.keyExpression = *placedKey;
        info.forExpression = placedFor ? *placedFor : "";
        return;
    }
    const size_t keyLen = strnlen(pool, kHdrExprPoolSize);
    info.keyExpression.assign(pool, keyLen);
    if (keyLen + 1 < kHdrExprPoolSize)
        info.forExpression.assign(pool + keyLen + 1,
                                  strnlen(pool + keyLen + 1, kHdrExprPoolSize - keyLen - 1));
    if (info.forExpression.empty() && placedFor && forStart > keyLen)
        info.forExpression = *placedFor;
}

}  // namespace

CdxFile::~CdxFile() {
    // The table flushes before it closes and sees errors there; here nothing may throw.
    try {
        if (file_ && file_->writable())
            for (auto& t : tags_) t->commitPending();
        if (file_ && file_->writable() && file_->dirty()) {
            bumpVersion(0);
            for (auto& t : tags_) bumpVersion(t->headerOffset());
            file_->flush();
        }
    } catch (...) {
    }
}

void CdxFile::report(const CdxError& e, const std::string& operation) {
    rt::Error err;
    err.severity = rt::Severity::Error;
    err.subsystem = "DBFCDX";
    err.genCode = e.genCode;
    err.subCode = e.subCode;
    err.description = e.genCode == rt::gencode::kCorruption ? "Corruption detected"
                      : e.genCode == rt::gencode::kRead     ? "Read error"
                      : e.genCode == rt::gencode::kWrite    ? "Write error"
                      : e.genCode == rt::gencode::kCreate   ? "Create error"
                                                            : "Open error";
    err.description += std::string(": ") + e.what();
    err.operation = operation;
    err.fileName = path_;
    err.osCode = e.osCode;
    err.canDefault = true;
    errors_.raise(err);
}

std::unique_ptr<CdxFile> CdxFile::open(const std::string& hostPath, bool writable,
                                       rt::ErrorHandler& errors, bool shared) {
    std::unique_ptr<CdxFile> f(new CdxFile(hostPath, errors));
    for (;;) {
        int fd = ::open(hostPath.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC);
        if (fd < 0) {
            rt::Error err;
            err.subsystem = "DBFCDX";
            err.genCode = rt::gencode::kOpen;
            err.subCode = kSubOpen;
            err.description = "Open error";
            err.operation = "open index";
            err.fileName = hostPath;
            err.osCode = errno;
            err.canRetry = true;
            err.canDefault = true;
            if (errors.raise(err) == rt::ErrorAction::Retry) continue;
            return nullptr;
        }
        // Another station may be changing pages: they are read once it is done.
        if (shared && !TableLocks::waitFor(
                          [&] { return os::tryLockRange(fd, kIndexLockOffset, 1, false); })) {
            ::close(fd);
            if (errors.raise(TableLocks::indexLockError("open index", hostPath)) ==
                rt::ErrorAction::Retry)
                continue;
            return nullptr;
        }
        try {
            f->load(fd, writable);
            f->planHeaderReads();
            f->takeStamp();
            if (shared) os::unlockRange(fd, kIndexLockOffset, 1);
            return f;
        } catch (const CdxError& e) {
            f->tags_.clear();
            f->file_.reset();
            f->report(e, "open index");
            return nullptr;
        }
    }
}

void CdxFile::load(int fd, bool writable) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        throw CdxError(rt::gencode::kRead, kSubRead, "cannot read the file size", err);
    }
    file_ = std::make_unique<PageFile>(fd, uint64_t(st.st_size), writable);
    if (file_->size() < kHeaderSize + kPageSize)
        throw CdxError::corrupt("file too short for an index");

    const uint8_t* h = file_->page(0);
    const uint32_t dirRoot = le32(h + kHdrRoot);
    const int dirKeyLength = le16(h + kHdrKeyLength);
    if (dirKeyLength < 1 || dirKeyLength > kMaxKeyLength)
        throw CdxError::corrupt("tag directory key length " + std::to_string(dirKeyLength));
    if (!(h[kHdrOptions] & kOptCompound)) throw CdxError::corrupt("not a compound index");

    // The directory is a tag of its own: tag names pointing to tag headers.
    TagInfo dirInfo;
    dirInfo.keyLength = dirKeyLength;
    std::optional<CdxError> dirError;
    CdxTag directory(*file_, 0, dirRoot, dirInfo, [&](const CdxError& e, const std::string&) {
        if (!dirError) dirError = e;
    });
    std::vector<std::pair<uint32_t, std::string>> headers;
    for (bool ok = directory.first(); ok; ok = directory.next()) {
        if (headers.size() > file_->pageCount()) throw CdxError::corrupt("tag directory loops");
        headers.emplace_back(directory.recno(), trimmedName(directory.key()));
    }
    if (dirError) throw *dirError;

    std::sort(headers.begin(), headers.end());
    for (size_t i = 0; i < headers.size(); ++i) {
        const uint32_t at = headers[i].first;
        if (at % kPageSize || at < kHeaderSize || uint64_t(at) + kHeaderSize > file_->size() ||
            (i > 0 && headers[i - 1].first == at))
            throw CdxError::corrupt("tag " + headers[i].second + " header outside the file");
        uint8_t th[kHeaderSize];
        std::memcpy(th, file_->page(at), kPageSize);
        std::memcpy(th + kPageSize, file_->page(at + kPageSize), kPageSize);
        TagInfo info;
        info.name = headers[i].second;
        info.keyLength = le16(th + kHdrKeyLength);
        if (info.keyLength < 1 || info.keyLength > kMaxKeyLength)
            throw CdxError::corrupt("tag " + info.name + " key length " +
                                    std::to_string(info.keyLength));
        info.unique = th[kHdrOptions] & kOptUnique;
        info.descending = le16(th + kHdrDescending) != 0;
        readExpressions(th, info);
        const uint32_t root = le32(th + kHdrRoot);
        if (root % kPageSize || root < kHeaderSize || uint64_t(root) + kPageSize > file_->size())
            throw CdxError::corrupt("tag " + info.name + " root outside the file");
        auto tag = std::make_unique<CdxTag>(
            *file_, at, root, info,
            [this](const CdxError& e, const std::string& op) { report(e, op); });
        // The guess walks the tag; damage found there is reported when the tag is used.
        std::optional<CdxError> guessError;
        CdxTag probe(*file_, at, root, info,
                     [&](const CdxError& e, const std::string&) { guessError = e; });
        const char type = guessKeyType(probe);
        if (type != 'C') tag->setKeyType(type);
        tags_.push_back(std::move(tag));
    }
}

namespace {
// The bytes of a header compared: root, free list, change counter, key length and options. Every
// writer counts its updates at the counter of the file's header and of each tag header it
// changed; the rest tells a file written anew.
constexpr size_t kHead = 16;
// Headers this close together come in one read (the file's and those of the tags made with it,
// as a rule).
constexpr uint64_t kOneRead = 4096;
// A file shortened or grown without a counter changed is caught by its size, looked at every so
// many checks (an fstat is as dear as the read of the headers).
constexpr unsigned kSizeCheckEvery = 64;
}  // namespace

void CdxFile::planHeaderReads() {
    heads_.assign(1, 0);
    for (const auto& t : tags_) heads_.push_back(t->headerOffset());
    reads_.clear();
    size_t longest = 0;
    for (size_t i = 0; i < heads_.size();) {
        size_t j = i + 1;
        while (j < heads_.size() && heads_[j] >= heads_[j - 1] && heads_[j] - heads_[i] <= kOneRead)
            ++j;
        const size_t bytes = size_t(heads_[j - 1] - heads_[i]) + kHead;
        reads_.push_back({heads_[i], bytes, i, j - i});
        longest = std::max(longest, bytes);
        i = j;
    }
    readBuf_.resize(longest);
    seen_.resize(heads_.size() * kHead);
    now_.resize(heads_.size() * kHead);
}

bool CdxFile::readHeads(std::vector<uint8_t>& out) {
    for (const HeaderRead& r : reads_) {
        if (!file_->readDirect(r.at, readBuf_.data(), r.bytes)) return false;
        for (size_t k = r.first; k < r.first + r.count; ++k)
            std::memcpy(out.data() + k * kHead, readBuf_.data() + (heads_[k] - r.at), kHead);
    }
    return true;
}

void CdxFile::takeStamp() {
    if (!readHeads(seen_)) std::fill(seen_.begin(), seen_.end(), uint8_t(0));
    seenSize_ = file_->sizeOnDisk();
    checksSinceSize_ = 0;
}

void CdxFile::refresh() {
    if (!file_) return;
    try {
        if (file_->dirty()) flush();
        // One read of the headers when nothing changed; the file size now and then.
        bool same = readHeads(now_) && now_ == seen_;
        if (same && ++checksSinceSize_ >= kSizeCheckEvery) {
            checksSinceSize_ = 0;
            same = file_->sizeOnDisk() == seenSize_;
        }
        if (same) return;
        file_->invalidate();
        for (auto& t : tags_) {
            uint8_t head[4];
            if (!file_->readDirect(t->headerOffset(), head, sizeof head))
                throw CdxError::corrupt("tag header outside the file");
            t->reset(le32(head));
        }
        // What was read before the pages were dropped: a change made since shows at the next check.
        seen_.swap(now_);
        seenSize_ = file_->size();
        checksSinceSize_ = 0;
    } catch (const CdxError& e) {
        report(e, "refresh index");
    }
}

bool CdxFile::unchanged() {
    if (!file_ || file_->dirty()) return false;
    if (!readHeads(now_) || now_ != seen_) return false;
    // The size is looked at by refresh(), under the lock, when it falls due.
    if (checksSinceSize_ + 1 >= kSizeCheckEvery) return false;
    ++checksSinceSize_;
    return true;
}

void CdxFile::announceChange() {
    if (!file_ || !file_->writable()) return;
    try {
        bumpVersion(0);
        file_->flush();  // nothing else is pending in shared use: the header page alone
    } catch (const CdxError& e) {
        report(e, "flush index");
    }
}

bool CdxFile::tryLock(bool exclusive) {
    return !file_ || os::tryLockRange(file_->fd(), kIndexLockOffset, 1, exclusive);
}

void CdxFile::unlock() {
    if (file_) os::unlockRange(file_->fd(), kIndexLockOffset, 1);
}

void CdxFile::bumpVersion(uint32_t header) {
    uint8_t buf[kPageSize];
    std::memcpy(buf, file_->page(header), kPageSize);
    putLe32(buf + kHdrVersion, le32(buf + kHdrVersion) + 1);
    file_->write(header, buf);
}

void CdxFile::flush() {
    if (!file_ || !file_->writable()) return;
    for (auto& t : tags_) t->commit();
    if (!file_->dirty()) return;
    try {
        // Other programs watch the change counters to know that their cached pages are stale.
        bumpVersion(0);
        for (auto& t : tags_) bumpVersion(t->headerOffset());
        file_->flush();
        takeStamp();
    } catch (const CdxError& e) {
        report(e, "flush index");
    }
}

}  // namespace dbf::cdx

namespace dbf {

std::unique_ptr<IndexFile> openCdx(const std::string& hostPath, bool writable,
                                   rt::ErrorHandler& errors, bool shared) {
    return cdx::CdxFile::open(hostPath, writable, errors, shared);
}

}  // namespace dbf
