#include "cdx_tag.h"

#include <algorithm>
#include <cstring>

namespace dbf::cdx {

namespace {

constexpr size_t kMaxPending = 131072;
constexpr int kMaxDepth = 40;  // deeper than any real tree: a page pointing back ends here

char fillFor(char keyType) {
    return keyType == 'N' || keyType == 'D' ? kBinaryFill : kCharFill;
}

}  // namespace

CdxTag::CdxTag(PageFile& file, uint32_t header, uint32_t root, TagInfo info, Reporter report)
    : file_(file),
      header_(header),
      root_(root),
      info_(std::move(info)),
      codec_(info_.keyLength, fillFor(info_.keyType)),
      report_(std::move(report)),
      kl_(info_.keyLength) {}

void CdxTag::setKeyType(char keyType) {
    info_.keyType = keyType;
    codec_.setFill(fillFor(keyType));
    end_ = true;
    partial_ = false;
}

bool CdxTag::guarded(const char* operation, const std::function<bool()>& body) {
    try {
        return body();
    } catch (const CdxError& e) {
        end_ = true;
        report_(e, operation);
        return false;
    }
}

std::string CdxTag::normalized(std::string_view key) const {
    std::string k(key.substr(0, size_t(kl_)));
    k.resize(size_t(kl_), codec_.fill());
    return k;
}

std::string_view CdxTag::key() const {
    if (end_) return std::string_view();
    return partial_ ? std::string_view(partialKey_.data(), size_t(kl_))
                    : cur_.key(size_t(pos_), kl_);
}

void CdxTag::load(uint32_t page, Node& into) {
    if (page < kHeaderSize)
        throw CdxError::corrupt("page offset " + std::to_string(page) + " inside the file header");
    codec_.decode(file_.page(page), page, into);
}

template <class Pick>
uint32_t CdxTag::leafBy(const Pick& pick, const uint8_t** leaf) {
    uint32_t page = root_;
    const size_t entry = size_t(kl_) + 8;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) throw CdxError::corrupt("index pages point back to each other");
        if (page < kHeaderSize)
            throw CdxError::corrupt("page offset " + std::to_string(page) +
                                    " inside the file header");
        const uint8_t* p = file_.page(page);
        const uint16_t attributes = NodeCodec::attributesOf(p);
        if (attributes > (kAttrRoot | kAttrLeaf))
            throw CdxError::corrupt("bad node type " + std::to_string(attributes));
        if (attributes & kAttrLeaf) {
            if (leaf) *leaf = p;
            return page;
        }
        const size_t count = le16(p + kNodeKeyCount);
        if (count == 0 || count * entry > kInteriorArea)
            throw CdxError::corrupt("interior page with " + std::to_string(count) + " keys");
        const uint8_t* e = p + kInteriorEntries;
        const uint32_t child = be32(e + std::min(pick(e, count), count - 1) * entry + kl_ + 4);
        if (child == page) throw CdxError::corrupt("index page points to itself");
        page = child;
    }
}

uint32_t CdxTag::leafFor(const SearchTarget& target, const uint8_t** leaf) {
    const size_t entry = size_t(kl_) + 8;
    return leafBy(
        [&](const uint8_t* e, size_t count) {
            size_t lo = 0, hi = count;
            while (lo < hi) {
                const size_t mid = (lo + hi) / 2;
                const uint8_t* m = e + mid * entry;
                if (target.before(std::string_view(reinterpret_cast<const char*>(m), size_t(kl_)),
                                  be32(m + kl_)))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            return lo;
        },
        leaf);
}

void CdxTag::seekLeaf(const SearchTarget& target) {
    // Nothing of the cursor changes until its leaf is at hand: a seek told to read nothing of
    // the file (setCachedOnly) may stop on a page not cached and start again.
    const uint8_t* p = nullptr;
    const uint32_t page = leafFor(target, &p);
    partial_ = false;
    walkFresh_ = true;
    cur_.page = page;
    cur_.attributes = NodeCodec::attributesOf(p);
    cur_.left = int32_t(le32(p + kNodeLeft));
    cur_.right = int32_t(le32(p + kNodeRight));
    cur_.keys.clear();
    cur_.recnos.clear();
    cur_.children.clear();
    partialKey_.resize(size_t(kl_) + 16);  // slack for the 16-byte moves of the scan
    size_t count = 0;
    const size_t at = codec_.scanLeaf(p, target, partialKey_.data(), partialRecno_, count);
    pos_ = long(at);
    if (at < count) {
        partial_ = true;
        partialVersion_ = file_.version();
    } else {
        // The entry lies past this leaf: the cursor moves on from its last entry.
        load(page, cur_);
    }
}

bool CdxTag::decodeCurrent() {
    if (!partial_) return true;
    partial_ = false;
    if (file_.version() == partialVersion_) {
        load(cur_.page, cur_);
        if (size_t(pos_) >= cur_.count())
            throw CdxError::corrupt("leaf page changed under the cursor");
        return true;
    }
    // The file changed since the seek: the cursor's entry is found again by its key.
    const std::string key(partialKey_.data(), size_t(kl_));
    const uint32_t recno = partialRecno_;
    return find(key, recno) && decodeCurrent();
}

template <class Before>
void CdxTag::descend(const Before& before, std::vector<PathStep>& path, Node& leaf, Bound* low,
                     Bound* high) {
    if (low) *low = Bound();
    if (high) *high = Bound();
    uint32_t page = root_;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) throw CdxError::corrupt("index pages point back to each other");
        Node n;
        load(page, n);
        if (n.leaf()) {
            leaf = std::move(n);
            return;
        }
        size_t lo = 0, hi = n.count();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (before(n.key(mid, kl_), n.recnos[mid]))
                lo = mid + 1;
            else
                hi = mid;
        }
        const size_t i = std::min(lo, n.count() - 1);
        const uint32_t child = n.children[i];
        // The child holds the entries above the previous separator and up to its own; the
        // last child also holds whatever lies above it, up to this page's own bound.
        if (low && i > 0) *low = Bound{std::string(n.key(i - 1, kl_)), n.recnos[i - 1], false};
        if (high && i + 1 < n.count())
            *high = Bound{std::string(n.key(i, kl_)), n.recnos[i], false};
        path.push_back({std::move(n), i});
        if (child == page) throw CdxError::corrupt("index page points to itself");
        page = child;
    }
}

void CdxTag::edge(bool leftmost) {
    const uint32_t page =
        leafBy([&](const uint8_t*, size_t count) { return leftmost ? 0 : count - 1; });
    partial_ = false;
    load(page, cur_);
    walkFresh_ = true;
    pos_ = leftmost ? 0 : long(cur_.count()) - 1;
}

void CdxTag::enterLeaf(uint32_t page, bool forward) {
    if (walkFresh_ || forward != walkForward_) {
        // A walk starts, or turns, at the leaf it stands on.
        if (walked_.size() > 1024) walked_ = {};  // clear() would sweep every bucket
        walked_.clear();
        walked_.insert(cur_.page);
        walkFresh_ = false;
        walkForward_ = forward;
    }
    if (!walked_.insert(page).second) throw CdxError::corrupt("leaf pages chained in a loop");
}

bool CdxTag::settleForward() {
    if (partial_) return true;  // a seek's cursor stands on an entry of its leaf
    while (pos_ >= long(cur_.count())) {
        if (cur_.right == kNone) return false;
        const uint32_t next = uint32_t(cur_.right);
        enterLeaf(next, true);
        load(next, cur_);
        if (!cur_.leaf()) throw CdxError::corrupt("sibling of a leaf page is not a leaf");
        pos_ = 0;
    }
    return true;
}

bool CdxTag::step(bool forward) {
    if (!decodeCurrent()) return false;
    const long savedPos = pos_;
    const bool crossing = forward ? pos_ + 1 >= long(cur_.count()) : pos_ == 0;
    Node saved;
    if (crossing) saved = cur_;
    bool ok;
    if (forward) {
        ++pos_;
        ok = settleForward();
    } else {
        --pos_;
        ok = true;
        while (pos_ < 0) {
            if (cur_.left == kNone) {
                ok = false;
                break;
            }
            const uint32_t prev = uint32_t(cur_.left);
            enterLeaf(prev, false);
            load(prev, cur_);
            if (!cur_.leaf()) throw CdxError::corrupt("sibling of a leaf page is not a leaf");
            pos_ = long(cur_.count()) - 1;
        }
    }
    if (!ok) {
        if (crossing) cur_ = std::move(saved);
        pos_ = savedPos;
    }
    return ok;
}

bool CdxTag::first() {
    return guarded("first", [&] {
        commitPending();
        end_ = true;
        const bool asc = !info_.descending;
        edge(asc);
        // An empty leaf at the edge (a tree others left so) is passed over.
        bool ok = asc ? settleForward() : (pos_ >= 0 || step(false));
        end_ = !ok || cur_.count() == 0;
        return !end_;
    });
}

bool CdxTag::last() {
    return guarded("last", [&] {
        commitPending();
        end_ = true;
        const bool asc = !info_.descending;
        edge(!asc);
        bool ok = asc ? (pos_ >= 0 || step(false)) : settleForward();
        end_ = !ok || cur_.count() == 0;
        return !end_;
    });
}

bool CdxTag::next() {
    return guarded("next", [&] {
        commitPending();
        if (end_) return false;
        if (!step(!info_.descending)) end_ = true;
        return !end_;
    });
}

bool CdxTag::prev() {
    if (!pending_.empty()) commit();
    if (end_) return last();
    return guarded("prev", [&] { return step(info_.descending); });
}

bool CdxTag::physicalSeek(std::string_view prefix, bool after) {
    seekLeaf({prefix, after ? SearchTarget::Tie::Past : SearchTarget::Tie::First});
    end_ = !settleForward();
    return !end_;
}

bool CdxTag::seek(std::string_view key) {
    return guarded("seek", [&] {
        commitPending();
        const std::string prefix(key.substr(0, size_t(kl_)));
        if (!info_.descending) {
            physicalSeek(prefix, false);
        } else {
            // In a descending walk the first entry not before the key is the physically last
            // entry whose leading bytes are not above it.
            if (!physicalSeek(prefix, true)) {
                edge(false);
                end_ = !(pos_ >= 0 || step(false)) || cur_.count() == 0;
            } else {
                end_ = !step(false);
            }
        }
        return !end_ && std::memcmp(this->key().data(), prefix.data(), prefix.size()) == 0;
    });
}

bool CdxTag::find(std::string_view key, uint32_t recno) {
    return guarded("find", [&] {
        commitPending();
        const std::string k = normalized(key);
        seekLeaf({k, SearchTarget::Tie::Recno, recno});
        end_ = !settleForward();
        if (!end_) end_ = this->key() != k || this->recno() != recno;
        return !end_;
    });
}

// --- maintenance ------------------------------------------------------------------------

void CdxTag::requireWritable() const {
    if (!file_.writable()) throw CdxError(rt::gencode::kWrite, kSubWrite, "index opened read-only");
}

void CdxTag::rememberPosition(std::string& key, uint32_t& recno, bool& had) const {
    had = !end_;
    if (had) {
        key = std::string(this->key());
        recno = this->recno();
    }
}

void CdxTag::restorePosition(const std::string& key, uint32_t recno, bool had) {
    if (had)
        find(key, recno);
    else
        end_ = true;
}

void CdxTag::writeNode(const Node& node) {
    uint8_t buf[kPageSize];
    if (node.leaf()) {
        if (!codec_.encodeLeaf(node, 0, node.count(), buf))
            throw CdxError::corrupt("keys do not fit in a leaf page");
    } else {
        if (node.count() > size_t(codec_.interiorCapacity()))
            throw CdxError::corrupt("keys do not fit in an interior page");
        codec_.encodeInterior(node, 0, node.count(), buf);
    }
    file_.write(node.page, buf);
}

void CdxTag::patchSibling(int32_t page, bool leftPointer, int32_t value) {
    if (page == kNone) return;
    if (uint32_t(page) < kHeaderSize)
        throw CdxError::corrupt("sibling page inside the file header");
    uint8_t buf[kPageSize];
    std::memcpy(buf, file_.page(uint32_t(page)), kPageSize);
    putLe32(buf + (leftPointer ? kNodeLeft : kNodeRight), uint32_t(value));
    file_.write(uint32_t(page), buf);
}

void CdxTag::setRoot(uint32_t page) {
    uint8_t buf[kPageSize];
    std::memcpy(buf, file_.page(header_), kPageSize);
    putLe32(buf + kHdrRoot, page);
    file_.write(header_, buf);
    root_ = page;
}

void CdxTag::updateSeparator(std::vector<PathStep>& path, std::string_view key, uint32_t recno) {
    for (size_t level = path.size(); level-- > 0;) {
        PathStep& s = path[level];
        if (s.node.key(s.index, kl_) == key && s.node.recnos[s.index] == recno) return;
        s.node.keys.replace(s.index * size_t(kl_), size_t(kl_), key);
        s.node.recnos[s.index] = recno;
        writeNode(s.node);
        if (s.index + 1 != s.node.count()) return;
    }
}

void CdxTag::storeNode(Node& node, std::vector<PathStep>& path, bool appending) {
    // The page reached without a parent is the root, whatever its stored mark says.
    node.attributes = uint16_t((node.attributes & kAttrLeaf) | (path.empty() ? kAttrRoot : 0));
    const size_t n = node.count();
    const bool fits = node.leaf() ? codec_.leafBytes(node, 0, n) <= kLeafAreaSize
                                  : n <= size_t(codec_.interiorCapacity());
    if (fits) {
        writeNode(node);
        if (n) {
            const std::string last(node.key(n - 1, kl_));
            updateSeparator(path, last, node.recnos[n - 1]);
        }
        return;
    }
    // Split: the right half moves to a new page. Appends at the very end keep the left page
    // full, so that a file filled in key order stays dense.
    size_t k = 0;
    if (node.leaf()) {
        if (appending) {
            // Keys arrive in order at the end: the left page is filled as far as it goes.
            size_t lo = 1, hi = n - 1;
            while (lo < hi) {
                const size_t mid = (lo + hi + 1) / 2;
                if (codec_.leafBytes(node, 0, mid) <= kLeafAreaSize)
                    lo = mid;
                else
                    hi = mid - 1;
            }
            k = codec_.leafBytes(node, lo, n) <= kLeafAreaSize ? lo : 0;
        }
        if (k == 0) {
            for (size_t d = 0; d < n && k == 0; ++d) {
                for (size_t cand : {n / 2 - std::min(d, n / 2), n / 2 + d}) {
                    if (cand >= 1 && cand < n && codec_.leafBytes(node, 0, cand) <= kLeafAreaSize &&
                        codec_.leafBytes(node, cand, n) <= kLeafAreaSize) {
                        k = cand;
                        break;
                    }
                }
            }
            if (k == 0) throw CdxError::corrupt("keys do not fit in two leaf pages");
        }
    } else {
        k = appending ? n - 1 : n / 2;
    }
    Node right;
    right.attributes = uint16_t(node.attributes & ~kAttrRoot);
    right.page = file_.allocate();
    right.left = int32_t(node.page);
    right.right = node.right;
    right.keys = node.keys.substr(k * size_t(kl_));
    right.recnos.assign(node.recnos.begin() + long(k), node.recnos.end());
    if (!node.leaf()) right.children.assign(node.children.begin() + long(k), node.children.end());
    node.keys.resize(k * size_t(kl_));
    node.recnos.resize(k);
    if (!node.leaf()) node.children.resize(k);
    patchSibling(node.right, true, int32_t(right.page));
    node.right = int32_t(right.page);
    const bool wasRoot = path.empty();
    node.attributes = uint16_t(node.attributes & ~kAttrRoot);
    writeNode(node);
    writeNode(right);
    const std::string leftLast(node.key(k - 1, kl_));
    const std::string rightLast(right.key(right.count() - 1, kl_));
    if (wasRoot) {
        Node root;
        root.attributes = kAttrRoot;
        root.page = file_.allocate();
        root.keys = leftLast + rightLast;
        root.recnos = {node.recnos.back(), right.recnos.back()};
        root.children = {node.page, right.page};
        writeNode(root);
        setRoot(root.page);
        return;
    }
    PathStep parent = std::move(path.back());
    path.pop_back();
    Node& p = parent.node;
    const size_t i = parent.index;
    p.keys.replace(i * size_t(kl_), size_t(kl_), leftLast);
    p.recnos[i] = node.recnos.back();
    p.keys.insert((i + 1) * size_t(kl_), rightLast);
    p.recnos.insert(p.recnos.begin() + long(i + 1), right.recnos.back());
    p.children.insert(p.children.begin() + long(i + 1), right.page);
    storeNode(p, path, appending && i + 2 == p.count() && p.right == kNone);
}

void CdxTag::deleteNode(Node& node, std::vector<PathStep>& path) {
    patchSibling(node.left, false, node.right);
    patchSibling(node.right, true, node.left);
    file_.release(node.page);
    if (path.empty()) return;
    PathStep parent = std::move(path.back());
    path.pop_back();
    Node& p = parent.node;
    const size_t i = parent.index;
    p.keys.erase(i * size_t(kl_), size_t(kl_));
    p.recnos.erase(p.recnos.begin() + long(i));
    p.children.erase(p.children.begin() + long(i));
    if (p.count() == 0) {
        if (path.empty()) {
            p.attributes = kAttrRoot | kAttrLeaf;  // the tree is empty again
            p.left = p.right = kNone;
            writeNode(p);
        } else {
            deleteNode(p, path);
        }
        return;
    }
    storeNode(p, path, false);
}

void CdxTag::collapseRoot() {
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        Node r;
        load(root_, r);
        if (r.leaf() || r.count() != 1) return;
        Node child;
        load(r.children[0], child);
        child.attributes = uint16_t(child.attributes | kAttrRoot);
        child.left = child.right = kNone;
        writeNode(child);
        file_.release(r.page);
        setRoot(child.page);
    }
}

void CdxTag::insert(std::string_view key, uint32_t recno) {
    guarded("insert", [&] {
        requireWritable();
        pending_.push_back({normalized(key), recno});
        // Bounded memory: a long run of appends goes into the tree batch by batch.
        if (pending_.size() >= kMaxPending) commitPending();
        return true;
    });
}

void CdxTag::commit() {
    guarded("insert", [&] {
        commitPending();
        return true;
    });
}

void CdxTag::storeHot(HotLeaf& hot) {
    hot.valid = false;
    storeNode(hot.leaf, hot.path, hot.appendOnly);
}

void CdxTag::commitPending() {
    if (pending_.empty()) return;
    std::vector<KeyEntry> batch;
    batch.swap(pending_);
    std::sort(batch.begin(), batch.end(), [](const KeyEntry& a, const KeyEntry& b) {
        return a.key < b.key || (a.key == b.key && a.recno < b.recno);
    });
    std::string keptKey;
    uint32_t keptRecno = 0;
    bool had = false;
    rememberPosition(keptKey, keptRecno, had);
    // A page may grow to one and a half pages before it is written, so that one split always
    // suffices, even when the record numbers come to need wider info fields.
    const size_t limit = kLeafAreaSize * 3 / 2 - size_t(kl_) - 8;
    HotLeaf hot;
    const KeyEntry* previous = nullptr;
    for (const KeyEntry& e : batch) {
        if (previous && previous->key == e.key && (info_.unique || previous->recno == e.recno))
            continue;
        previous = &e;
        auto below = [&](const Bound& b) {
            return e.key < b.key || (e.key == b.key && e.recno <= b.recno);
        };
        auto above = [&](const Bound& b) {
            return e.key > b.key || (e.key == b.key && e.recno > b.recno);
        };
        if (info_.unique) {
            // A unique tag holds the first record of each key only.
            if (hot.valid) storeHot(hot);
            if (physicalSeek(e.key, false) && key() == e.key) continue;
        }
        const size_t cost = size_t(kl_) + 8;
        if (hot.valid && (!(hot.low.open || above(hot.low)) ||
                          !(hot.high.open || below(hot.high)) || hot.bytes + cost > limit))
            storeHot(hot);
        if (!hot.valid) {
            hot.path.clear();
            descend([&](std::string_view k,
                        uint32_t r) { return k < e.key || (k == e.key && r < e.recno); },
                    hot.path, hot.leaf, &hot.low, &hot.high);
            hot.valid = true;
            hot.bytes = codec_.leafBytes(hot.leaf, 0, hot.leaf.count());
            hot.appendOnly = true;
        }
        Node& leaf = hot.leaf;
        size_t lo = 0, hi = leaf.count();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            const std::string_view k = leaf.key(mid, kl_);
            if (k < e.key || (k == e.key && leaf.recnos[mid] < e.recno))
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo < leaf.count() && leaf.key(lo, kl_) == e.key && leaf.recnos[lo] == e.recno) continue;
        leaf.keys.insert(lo * size_t(kl_), e.key);
        leaf.recnos.insert(leaf.recnos.begin() + long(lo), e.recno);
        hot.appendOnly = hot.appendOnly && lo + 1 == leaf.count() && leaf.right == kNone;
        hot.bytes += cost;
    }
    if (hot.valid) storeHot(hot);
    restorePosition(keptKey, keptRecno, had);
}

void CdxTag::remove(std::string_view key, uint32_t recno) {
    guarded("remove", [&] {
        requireWritable();
        commitPending();
        const std::string k = normalized(key);
        std::string keptKey;
        uint32_t keptRecno = 0;
        bool had = false;
        rememberPosition(keptKey, keptRecno, had);
        std::vector<PathStep> path;
        Node leaf;
        descend([&](std::string_view e, uint32_t r) { return e < k || (e == k && r < recno); },
                path, leaf);
        size_t pos = 0;
        while (pos < leaf.count() &&
               (leaf.key(pos, kl_) < k || (leaf.key(pos, kl_) == k && leaf.recnos[pos] < recno)))
            ++pos;
        if (pos == leaf.count() || leaf.key(pos, kl_) != k || leaf.recnos[pos] != recno) {
            restorePosition(keptKey, keptRecno, had);
            return true;
        }
        leaf.keys.erase(pos * size_t(kl_), size_t(kl_));
        leaf.recnos.erase(leaf.recnos.begin() + long(pos));
        if (leaf.count() == 0 && !path.empty()) {
            deleteNode(leaf, path);
        } else if (!path.empty() && codec_.leafBytes(leaf, 0, leaf.count()) < kLeafAreaSize / 4 &&
                   path.back().index + 1 < path.back().node.count()) {
            // A page running low takes in its right neighbour when both fit in one page.
            Node right;
            load(path.back().node.children[path.back().index + 1], right);
            Node merged = leaf;
            merged.keys += right.keys;
            merged.recnos.insert(merged.recnos.end(), right.recnos.begin(), right.recnos.end());
            if (right.leaf() && codec_.leafBytes(merged, 0, merged.count()) <= kLeafAreaSize) {
                merged.right = right.right;
                patchSibling(right.right, true, int32_t(merged.page));
                file_.release(right.page);
                PathStep parent = std::move(path.back());
                path.pop_back();
                Node& p = parent.node;
                const size_t i = parent.index;
                p.keys.erase((i + 1) * size_t(kl_), size_t(kl_));
                p.recnos.erase(p.recnos.begin() + long(i + 1));
                p.children.erase(p.children.begin() + long(i + 1));
                p.keys.replace(i * size_t(kl_), size_t(kl_), merged.key(merged.count() - 1, kl_));
                p.recnos[i] = merged.recnos.back();
                writeNode(merged);
                storeNode(p, path, false);
            } else {
                storeNode(leaf, path, false);
            }
        } else {
            storeNode(leaf, path, false);
        }
        collapseRoot();
        restorePosition(keptKey, keptRecno, had);
        return true;
    });
}

}  // namespace dbf::cdx
