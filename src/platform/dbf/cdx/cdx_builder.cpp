#include "cdx_builder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>
#include <optional>

#include "cdx_error.h"
#include "cdx_file.h"
#include "node_codec.h"
#include "platform/runtime/code_page.h"

namespace dbf::cdx {

namespace {

// Tag directory at 0, its one leaf at 1024, the tag header at 1536, the tree from 2560.
constexpr uint32_t kDirLeaf = kHeaderSize;
constexpr uint32_t kTagHeader = kHeaderSize + kPageSize;
constexpr uint32_t kFirstNode = kTagHeader + kHeaderSize;

// A tree too large for the 32-bit page offsets is refused before a page is written past them.
void checkRoom(uint32_t page) {
    if (uint64_t(page) + kPageSize > kMaxFileSize)
        throw CdxError(rt::gencode::kWrite, kSubWrite, "index file full (4 GiB)");
}

// The new file, written beside the old one under another name and put in its place only once
// it is whole and on the disk: a build that fails leaves the old file as it was, and the
// unfinished one is removed.
class FileBeside {
  public:
    explicit FileBeside(const std::string& path) : path_(path) {
        static std::atomic<unsigned> serial{0};
        for (int attempt = 0; fd_ < 0; ++attempt) {
            temp_ =
                path + "." + std::to_string(::getpid()) + "." + std::to_string(serial++) + ".tmp";
            fd_ = ::open(temp_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && (errno != EEXIST || attempt == 100))
                throw CdxError(rt::gencode::kCreate, kSubCreate, "cannot create the file", errno);
        }
    }
    ~FileBeside() {
        if (fd_ >= 0) ::close(fd_);
        if (!placed_) ::unlink(temp_.c_str());
    }
    int fd() const { return fd_; }
    // Flushed to the disk, then renamed over the old file.
    void place() {
        if (::fdatasync(fd_) != 0)
            throw CdxError(rt::gencode::kWrite, kSubWrite, "write error", errno);
        const int closed = ::close(fd_);
        fd_ = -1;
        if (closed != 0) throw CdxError(rt::gencode::kWrite, kSubWrite, "write error", errno);
        if (::rename(temp_.c_str(), path_.c_str()) != 0)
            throw CdxError(rt::gencode::kCreate, kSubCreate, "cannot replace the file", errno);
        placed_ = true;
    }

  private:
    std::string path_, temp_;
    int fd_ = -1;
    bool placed_ = false;
};

class PageWriter {
  public:
    explicit PageWriter(int fd) : fd_(fd) { buf_.reserve(kChunk); }
    void put(const uint8_t* page) {
        buf_.insert(buf_.end(), page, page + kPageSize);
        if (buf_.size() >= kChunk) drain();
    }
    void drain() {
        size_t done = 0;
        while (done < buf_.size()) {
            ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0)
                throw CdxError(rt::gencode::kWrite, kSubWrite, "write error", n < 0 ? errno : 0);
            done += size_t(n);
        }
        buf_.clear();
    }

  private:
    static constexpr size_t kChunk = 1 << 20;
    int fd_;
    std::vector<uint8_t> buf_;
};

// The words of a header that place the expressions in its pool: the key expression first, at
// 0, then the FOR expression after the key's NUL. Readers that go by these words find the FOR
// condition only when its start is given.
void writeHeader(uint8_t* h, uint32_t root, int keyLength, uint8_t options,
                 const std::string& keyExpr, const std::string& forExpr, bool descending) {
    std::memset(h, 0, kHeaderSize);
    putLe32(h + kHdrRoot, root);
    putLe32(h + kHdrFreeList, uint32_t(kNone));
    putLe16(h + kHdrKeyLength, uint16_t(keyLength));
    h[kHdrOptions] = options;
    h[kHdrSignature] = kSignature;
    putLe16(h + kHdrDescending, descending ? 1 : 0);
    std::memcpy(h + kHdrExprPool, keyExpr.data(), keyExpr.size());
    std::memcpy(h + kHdrExprPool + keyExpr.size() + 1, forExpr.data(), forExpr.size());
    putLe16(h + kHdrForStart, uint16_t(keyExpr.size() + 1));
    putLe16(h + kHdrForLength, uint16_t(forExpr.size() + 1));
    putLe16(h + kHdrKeyStart, 0);
    putLe16(h + kHdrKeyExprLength, uint16_t(keyExpr.size() + 1));
}

// Packs sorted entries into compact leaves in one pass: each key's compressed bytes go straight
// into the page being filled, and a page goes out as soon as the next key does not fit. Page
// capacity is judged with the info field size of the highest record number of the whole tag;
// each page then declares the (never larger) layout of its own highest record number.
class LeafPacker {
  public:
    LeafPacker(const SortedEntries& entries, const NodeCodec& codec, PageWriter& out)
        : entries_(entries),
          codec_(codec),
          out_(out),
          kl_(size_t(codec.keyLength())),
          fill_(uint8_t(codec.fill())),
          fills_(0x0101010101010101ull * fill_),
          info_(size_t(codec.layoutFor(entries.maxRecno()).infoBytes)) {}

    // Writes every leaf from `first` on; `level` receives the last entry and page of each.
    uint32_t pack(uint32_t first, Node& level) {
        next_ = first;
        first_ = first;
        start();
        const size_t n = entries_.count();
        for (size_t i = 0; i < n; ++i) {
            entries_.prefetch(i);
            const uint8_t* k = entries_.key(i);
            const size_t trail = trailOf(k);
            size_t dup = count_ ? dupOf(entries_.key(i - 1), k, kl_ - trail) : 0;
            if (used_ + info_ + kl_ - dup - trail > kLeafAreaSize) {
                finish(false, i, level);
                dup = 0;
            }
            const size_t stored = kl_ - dup - trail;
            end_ -= stored;
            std::memcpy(page_ + end_, k + dup, stored);
            slots_[count_++] = {entries_.recno(i), uint8_t(dup), uint8_t(trail)};
            used_ += info_ + stored;
        }
        finish(true, n, level);
        return next_;
    }

  private:
    struct Slot {
        uint32_t recno;
        uint8_t dup, trail;
    };

    size_t trailOf(const uint8_t* k) const {
        size_t t = 0;
        // Eight bytes at a time: long keys are mostly fill.
        for (uint64_t w; t + 8 <= kl_; t += 8) {
            std::memcpy(&w, k + kl_ - t - 8, 8);
            if (w != fills_) break;
        }
        while (t < kl_ && k[kl_ - 1 - t] == fill_) ++t;
        return t;
    }
    // Leading bytes shared with the previous key, at most `limit`.
    static size_t dupOf(const uint8_t* prev, const uint8_t* k, size_t limit) {
        size_t d = 0;
        for (; d + 8 <= limit; d += 8) {
            uint64_t a, b;
            std::memcpy(&a, prev + d, 8);
            std::memcpy(&b, k + d, 8);
            if (a != b) {
                const uint64_t x = a ^ b;
                return d + size_t(std::endian::native == std::endian::little
                                      ? std::countr_zero(x) / 8
                                      : std::countl_zero(x) / 8);
            }
        }
        while (d < limit && prev[d] == k[d]) ++d;
        return d;
    }

    void start() {
        std::memset(page_, 0, kPageSize);
        end_ = kPageSize;
        used_ = 0;
        count_ = 0;
    }

    // Writes the page being filled; `taken` entries of the tag are in this page or before it.
    void finish(bool last, size_t taken, Node& level) {
        uint32_t maxRecno = 0;
        for (size_t j = 0; j < count_; ++j) maxRecno = std::max(maxRecno, slots_[j].recno);
        const LeafLayout l = codec_.layoutFor(maxRecno);
        const bool firstPage = next_ == first_;
        checkRoom(next_);
        NodeCodec::putLeafHeader(page_, last && firstPage ? kAttrRoot | kAttrLeaf : kAttrLeaf,
                                 count_, firstPage ? kNone : int32_t(next_ - kPageSize),
                                 last ? kNone : int32_t(next_ + kPageSize), l);
        uint8_t* at = page_ + kLeafKeyArea;
        for (size_t j = 0; j < count_; ++j, at += l.infoBytes)
            NodeCodec::putLeafInfo(at, l, slots_[j].recno, slots_[j].dup, slots_[j].trail);
        putLe16(page_ + kLeafFreeSpace, uint16_t(end_ - size_t(at - page_)));
        out_.put(page_);
        if (count_) {
            level.keys.append(reinterpret_cast<const char*>(entries_.key(taken - 1)), kl_);
            level.recnos.push_back(slots_[count_ - 1].recno);
        } else {
            level.keys.append(kl_, char(fill_));
            level.recnos.push_back(0);
        }
        level.children.push_back(next_);
        next_ += kPageSize;
        start();
    }

    const SortedEntries& entries_;
    const NodeCodec& codec_;
    PageWriter& out_;
    size_t kl_;
    uint8_t fill_;
    uint64_t fills_;  // the fill byte in each byte of a word
    size_t info_;
    uint32_t first_ = 0, next_ = 0;
    uint8_t page_[kPageSize];
    size_t end_ = kPageSize, used_ = 0, count_ = 0;
    // Info fields take at least 3 bytes of the 488 of a leaf.
    std::array<Slot, kLeafAreaSize / 3 + 1> slots_;
};

std::string directoryName(const std::string& tagName, const std::string& path) {
    std::string name = rt::upperAscii(tagName.substr(0, size_t(kDirectoryKeyLength)));
    if (name.empty()) {
        // Named after the file, as the launcher's one-tag files are.
        std::string base = path.substr(path.find_last_of('/') + 1);
        base = base.substr(0, base.find('.'));
        name = rt::upperAscii(base.substr(0, size_t(kDirectoryKeyLength)));
    }
    return name;
}

// The old file's change counter plus one, carried on so that programs that cached its pages
// tell the new tree from them by the counters alone, even when the new file has the old one's
// size and root; 0 for a new file. The new file takes the old one's permissions too.
uint32_t carriedVersion(const std::string& path, int newFd) {
    const int old = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (old < 0) return 0;
    uint32_t version = 0;
    uint8_t head[kHdrVersion + 4];
    if (::pread(old, head, sizeof head, 0) == ssize_t(sizeof head))
        version = le32(head + kHdrVersion) + 1;
    struct stat st {};
    if (::fstat(old, &st) == 0) ::fchmod(newFd, st.st_mode & 07777);
    ::close(old);
    return version;
}

}  // namespace

CdxBuilder::CdxBuilder(std::string hostPath, TagInfo tag)
    : path_(std::move(hostPath)),
      tag_(std::move(tag)),
      fill_(tag_.keyType == 'N' || tag_.keyType == 'D' ? kBinaryFill : kCharFill) {
    const int kl = tag_.keyLength;
    if (kl < 1 || kl > kMaxKeyLength)
        throw CdxError(rt::gencode::kCreate, kSubCreate, "key length " + std::to_string(kl));
    if (tag_.keyExpression.size() + tag_.forExpression.size() + 2 > kHdrExprPoolSize)
        throw CdxError(rt::gencode::kCreate, kSubCreate, "key and FOR expressions too long");
    name_ = directoryName(tag_.name, path_);
    if (name_.empty()) throw CdxError(rt::gencode::kCreate, kSubCreate, "tag without a name");
}

void CdxBuilder::write(const SortedEntries& entries) {
    const int kl = tag_.keyLength;
    const NodeCodec codec(kl, fill_);

    FileBeside file(path_);
    const int fd = file.fd();
    const uint32_t version = carriedVersion(path_, fd);
    if (::lseek(fd, kFirstNode, SEEK_SET) < 0)
        throw CdxError(rt::gencode::kWrite, kSubWrite, "write error", errno);
    PageWriter out(fd);
    uint8_t page[kPageSize];

    Node level;  // last entry and page of each node of the level just written
    uint32_t next = LeafPacker(entries, codec, out).pack(kFirstNode, level);

    // Interior levels, each node holding an even share of the level below.
    const size_t cap = size_t(codec.interiorCapacity());
    while (level.count() > 1) {
        const size_t n = level.count();
        const size_t nodes = (n + cap - 1) / cap;
        Node upper;
        size_t from = 0;
        for (size_t j = 0; j < nodes; ++j) {
            checkRoom(next);
            const size_t to = from + n / nodes + (j < n % nodes ? 1 : 0);
            level.attributes = nodes == 1 ? kAttrRoot : 0;
            level.left = j == 0 ? kNone : int32_t(next - kPageSize);
            level.right = j + 1 == nodes ? kNone : int32_t(next + kPageSize);
            codec.encodeInterior(level, from, to, page);
            out.put(page);
            upper.keys.append(level.key(to - 1, kl));
            upper.recnos.push_back(level.recnos[to - 1]);
            upper.children.push_back(next);
            next += kPageSize;
            from = to;
        }
        level = std::move(upper);
    }
    out.drain();
    const uint32_t root = level.children.front();

    // File header and tag directory, then the tag header.
    uint8_t head[kFirstNode];
    writeHeader(head, kDirLeaf, kDirectoryKeyLength, kOptCompact | kOptCompound | kOptStructure, "",
                "", false);
    Node dir;
    dir.attributes = kAttrRoot | kAttrLeaf;
    dir.keys = name_;
    dir.keys.resize(size_t(kDirectoryKeyLength), ' ');
    dir.recnos.push_back(kTagHeader);
    NodeCodec(kDirectoryKeyLength, kCharFill).encodeLeaf(dir, 0, 1, head + kDirLeaf);
    uint8_t options = kOptCompact | kOptCompound;
    if (tag_.unique) options |= kOptUnique;
    if (!tag_.forExpression.empty()) options |= kOptFor;
    writeHeader(head + kTagHeader, root, kl, options, tag_.keyExpression, tag_.forExpression,
                tag_.descending);
    putLe32(head + kHdrVersion, version);
    putLe32(head + kTagHeader + kHdrVersion, version);
    size_t done = 0;
    while (done < sizeof head) {
        ssize_t n = ::pwrite(fd, head + done, sizeof head - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            throw CdxError(rt::gencode::kWrite, kSubWrite, "write error", n < 0 ? errno : 0);
        done += size_t(n);
    }
    file.place();
}

}  // namespace dbf::cdx

namespace dbf {

namespace {

// Errors that may be gone when the user has freed space, closed other programs or waited for
// a drive: the others (a file-size limit, a read-only drive, a bad key) would only fail again.
bool retryMayMend(int osCode) {
    switch (osCode) {
        case ENOSPC:
        case EDQUOT:
        case EIO:
        case EAGAIN:
        case EBUSY:
        case EINTR:
        case ENFILE:
        case EMFILE:
        case ENOMEM:
        case EACCES:
        case EPERM:
        case ETIMEDOUT:
        case ESTALE:
        case ENOLCK:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::unique_ptr<IndexFile> buildCdx(const std::string& hostPath, const TagInfo& tag, KeyBuffer keys,
                                    rt::ErrorHandler& errors) {
    // Sorted once: a retry after a failed write only writes again.
    std::optional<cdx::SortedEntries> sorted;
    for (;;) {
        try {
            cdx::CdxBuilder builder(hostPath, tag);
            if (!sorted) sorted.emplace(std::move(keys), tag.unique);
            builder.write(*sorted);
            break;
        } catch (const cdx::CdxError& e) {
            rt::Error err;
            err.subsystem = "DBFCDX";
            err.genCode = e.genCode;
            err.subCode = e.subCode;
            err.description =
                std::string(e.genCode == rt::gencode::kWrite ? "Write error" : "Create error") +
                ": " + e.what();
            err.operation = "create index";
            err.fileName = hostPath;
            err.osCode = e.osCode;
            err.canRetry = retryMayMend(e.osCode);
            err.canDefault = true;
            if (errors.raise(err) == rt::ErrorAction::Default) return nullptr;
        }
    }
    sorted.reset();
    return openCdx(hostPath, true, errors);
}

std::unique_ptr<IndexFile> buildCdx(const std::string& hostPath, const TagInfo& tag,
                                    std::vector<KeyEntry> entries, rt::ErrorHandler& errors) {
    const int kl = tag.keyLength < 1 ? 1 : tag.keyLength;
    KeyBuffer keys(kl, tag.keyType == 'N' || tag.keyType == 'D' ? cdx::kBinaryFill : cdx::kCharFill,
                   entries.size());
    for (KeyEntry& e : entries) {
        keys.add(e.key, e.recno);
        // The memory of the keys goes back as they are copied: a million keys are not held twice.
        std::string().swap(e.key);
    }
    std::vector<KeyEntry>().swap(entries);
    return buildCdx(hostPath, tag, std::move(keys), errors);
}

}  // namespace dbf
