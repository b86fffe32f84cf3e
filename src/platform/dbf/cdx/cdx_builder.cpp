#include "cdx_builder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "cdx_error.h"
#include "cdx_file.h"
#include "node_codec.h"

namespace dbf::cdx {

namespace {

// Tag directory at 0, its one leaf at 1024, the tag header at 1536, the tree from 2560.
constexpr uint32_t kDirLeaf = kHeaderSize;
constexpr uint32_t kTagHeader = kHeaderSize + kPageSize;
constexpr uint32_t kFirstNode = kTagHeader + kHeaderSize;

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
    putLe16(h + kHdrKeyExprLength, uint16_t(keyExpr.size() + 1));
    putLe16(h + kHdrForLength, uint16_t(forExpr.size() + 1));
    putLe16(h + kHdrExprTotal, uint16_t(keyExpr.size() + forExpr.size() + 2));
}

}  // namespace

CdxBuilder::CdxBuilder(std::string hostPath, TagInfo tag)
    : path_(std::move(hostPath)), tag_(std::move(tag)) {}

void CdxBuilder::write(std::vector<KeyEntry>& entries) {
    const int kl = tag_.keyLength;
    if (kl < 1 || kl > kMaxKeyLength)
        throw CdxError(rt::gencode::kCreate, kSubCreate, "key length " + std::to_string(kl));
    if (tag_.keyExpression.size() + tag_.forExpression.size() + 2 > kHdrExprPoolSize)
        throw CdxError(rt::gencode::kCreate, kSubCreate, "key and FOR expressions too long");
    std::string name;
    for (char c : tag_.name.substr(0, size_t(kDirectoryKeyLength)))
        name += char(std::toupper(uint8_t(c)));
    if (name.empty()) {
        // Named after the file, as the launcher's one-tag files are.
        std::string base = path_.substr(path_.find_last_of('/') + 1);
        base = base.substr(0, base.find('.'));
        for (char c : base.substr(0, size_t(kDirectoryKeyLength)))
            name += char(std::toupper(uint8_t(c)));
    }
    if (name.empty()) throw CdxError(rt::gencode::kCreate, kSubCreate, "tag without a name");

    NodeCodec codec(kl, tag_.keyType == 'N' || tag_.keyType == 'D' ? kBinaryFill : kCharFill);
    for (KeyEntry& e : entries)
        if (int(e.key.size()) != kl) e.key.resize(size_t(kl), codec.fill());
    std::sort(entries.begin(), entries.end(), [](const KeyEntry& a, const KeyEntry& b) {
        const int c = std::memcmp(a.key.data(), b.key.data(), a.key.size());
        return c < 0 || (c == 0 && a.recno < b.recno);
    });
    if (tag_.unique) {
        // Only the first record of each key is kept.
        auto last =
            std::unique(entries.begin(), entries.end(),
                        [](const KeyEntry& a, const KeyEntry& b) { return a.key == b.key; });
        entries.erase(last, entries.end());
    }

    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw CdxError(rt::gencode::kCreate, kSubCreate, "cannot create the file", errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    // A file built again where it lies carries its change counter on, one higher: programs that
    // hold it open tell the new tree from the pages they cached by the counters alone, even when
    // the new file has the old one's size and root.
    uint32_t version = 0;
    uint8_t old[kHdrVersion + 4];
    if (::pread(fd, old, sizeof old, 0) == ssize_t(sizeof old))
        version = le32(old + kHdrVersion) + 1;
    if (::ftruncate(fd, 0) != 0)
        throw CdxError(rt::gencode::kCreate, kSubCreate, "cannot create the file", errno);
    if (::lseek(fd, kFirstNode, SEEK_SET) < 0)
        throw CdxError(rt::gencode::kWrite, kSubWrite, "write error", errno);
    PageWriter out(fd);
    uint8_t page[kPageSize];

    // Leaves, packed full, each written once its right neighbour is known to exist.
    uint32_t maxRecno = 0;
    for (const KeyEntry& e : entries) maxRecno = std::max(maxRecno, e.recno);
    const size_t info = size_t(codec.layoutFor(maxRecno).infoBytes);
    Node leaf;  // entries of the leaf being filled
    leaf.attributes = kAttrLeaf;
    Node level;  // last entry and page of each node of the level just written
    uint32_t next = kFirstNode;
    size_t used = 0;
    bool pending = false;
    Node held;  // a full leaf waiting for its right pointer
    auto emitHeld = [&](bool lastOne) {
        held.right = lastOne ? kNone : int32_t(held.page + kPageSize);
        if (lastOne && held.page == kFirstNode) held.attributes = kAttrRoot | kAttrLeaf;
        if (!codec.encodeLeaf(held, 0, held.count(), page))
            throw CdxError(rt::gencode::kCreate, kSubCreate, "leaf overflow");
        out.put(page);
        if (held.count()) {
            level.keys.append(held.key(held.count() - 1, kl));
            level.recnos.push_back(held.recnos.back());
        } else {
            level.keys.append(size_t(kl), codec.fill());
            level.recnos.push_back(0);
        }
        level.children.push_back(held.page);
    };
    auto closeLeaf = [&] {
        if (pending) emitHeld(false);
        held = std::move(leaf);
        held.page = next;
        held.left = next == kFirstNode ? kNone : int32_t(next - kPageSize);
        next += kPageSize;
        pending = true;
        leaf = Node();
        leaf.attributes = kAttrLeaf;
        used = 0;
    };
    for (const KeyEntry& e : entries) {
        const int trail = codec.trailOf(e.key);
        int dup = leaf.count() ? codec.dupOf(leaf.key(leaf.count() - 1, kl), e.key, trail) : 0;
        size_t cost = info + size_t(kl - dup - trail);
        if (used + cost > kLeafAreaSize) {
            closeLeaf();
            cost = info + size_t(kl - trail);
        }
        leaf.keys.append(e.key);
        leaf.recnos.push_back(e.recno);
        used += cost;
    }
    if (leaf.count() || !pending) closeLeaf();
    emitHeld(true);

    // Interior levels, each node holding an even share of the level below.
    const size_t cap = size_t(codec.interiorCapacity());
    while (level.count() > 1) {
        const size_t n = level.count();
        const size_t nodes = (n + cap - 1) / cap;
        Node upper;
        size_t from = 0;
        const uint32_t firstPage = next;
        for (size_t j = 0; j < nodes; ++j) {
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
        (void)firstPage;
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
    dir.keys = name;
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
}

}  // namespace dbf::cdx

namespace dbf {

std::unique_ptr<IndexFile> buildCdx(const std::string& hostPath, const TagInfo& tag,
                                    std::vector<KeyEntry> entries, rt::ErrorHandler& errors) {
    for (;;) {
        try {
            cdx::CdxBuilder(hostPath, tag).write(entries);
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
            err.canRetry = true;
            err.canDefault = true;
            if (errors.raise(err) == rt::ErrorAction::Default) return nullptr;
        }
    }
    return openCdx(hostPath, true, errors);
}

}  // namespace dbf
