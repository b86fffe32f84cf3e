#pragma once
// One tag of a compound index: a B+tree of compact leaf pages and interior pages, walked as a
// cursor (IndexOrder) and kept current by insert and remove. Inserts are held back and put
// into the tree in key order as one batch (before any other use of the tag, at flush, or when
// many are waiting), so that each leaf is decoded and written once per batch, not per key.
// Descending tags are stored in ascending order and walked from the other end. Damaged pages are
// reported through the file's error callback; the cursor then stands at the end.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "cdx_error.h"
#include "node_codec.h"
#include "page_file.h"
#include "platform/dbf/index_file.h"

namespace dbf::cdx {

class CdxTag : public IndexOrder {
  public:
    using Reporter = std::function<void(const CdxError&, const std::string& operation)>;

    // `header` is the offset of the tag's 1024-byte header, `root` its root page.
    CdxTag(PageFile& file, uint32_t header, uint32_t root, TagInfo info, Reporter report);

    const TagInfo& info() const override { return info_; }
    void setKeyType(char keyType) override;
    bool first() override;
    bool last() override;
    bool next() override;
    bool prev() override;
    bool atEnd() const override { return end_; }
    uint32_t recno() const override {
        return end_ ? 0 : partial_ ? partialRecno_ : cur_.recnos[size_t(pos_)];
    }
    std::string_view key() const override;
    bool seek(std::string_view key) override;
    bool find(std::string_view key, uint32_t recno) override;
    void insert(std::string_view key, uint32_t recno) override;
    void remove(std::string_view key, uint32_t recno) override;

    uint32_t headerOffset() const { return header_; }
    // Puts the held-back inserts into the tree, reporting failures; commitPending() throws.
    void commit();
    void commitPending();
    // After another program changed the file: the root as its header now says.
    void reset(uint32_t root) {
        root_ = root;
        end_ = true;
        partial_ = false;
    }

  private:
    struct PathStep {
        Node node;
        size_t index;
    };
    // An entry bound of a subtree: the entries it may hold lie above `low` and up to `high`.
    struct Bound {
        std::string key;
        uint32_t recno = 0;
        bool open = true;  // no bound on this side
    };
    // The leaf being filled by a batch, with its path and the range of entries it covers.
    struct HotLeaf {
        bool valid = false;
        Node leaf;
        std::vector<PathStep> path;
        Bound low, high;
        size_t bytes = 0;        // upper estimate of its encoded size
        bool appendOnly = true;  // every addition went after the last entry of the last leaf
    };
    // Entry order used to descend: a callable (std::string_view key, uint32_t recno) -> bool,
    // true when (key, recno) of the entry comes before the target. A template parameter, so
    // that the comparisons of a seek are inlined.

    bool guarded(const char* operation, const std::function<bool()>& body);
    std::string normalized(std::string_view key) const;
    void load(uint32_t page, Node& into);
    // The leaf reached from the root by reading the interior pages in place, taking at each the
    // entry pick(entries, count) chooses; its bytes go to `leaf` when asked for (valid until the
    // next read of a page).
    template <class Pick>
    uint32_t leafBy(const Pick& pick, const uint8_t** leaf = nullptr);
    // The leaf that holds the first entry not before the target.
    uint32_t leafFor(const SearchTarget& target, const uint8_t** leaf = nullptr);
    // Puts the cursor on the first entry not before the target, reading its leaf in place as
    // far as that entry (partial_), or decoding it when the entry lies past its end.
    void seekLeaf(const SearchTarget& target);
    // The whole leaf of a cursor left by seekLeaf(), before it moves; false (at the end) when
    // the file changed since and the cursor's entry is gone.
    bool decodeCurrent();
    // Descends to the leaf that holds the first entry not before the target, keeping the
    // interior pages passed in `path` for a change of the tree.
    template <class Before>
    void descend(const Before& before, std::vector<PathStep>& path, Node& leaf,
                 Bound* low = nullptr, Bound* high = nullptr);
    void storeHot(HotLeaf& hot);
    void edge(bool leftmost);
    bool step(bool forward);  // moves one entry physically; false (position kept) at an end
    bool settleForward();     // from pos_ (maybe past a leaf's end) to the next real entry
    // Before the walk moves onto the leaf at `page`: CdxError when it has been there already.
    void enterLeaf(uint32_t page, bool forward);
    bool physicalSeek(std::string_view prefix, bool after);
    void rememberPosition(std::string& key, uint32_t& recno, bool& had) const;
    void restorePosition(const std::string& key, uint32_t recno, bool had);

    void requireWritable() const;
    void storeNode(Node& node, std::vector<PathStep>& path, bool appending);
    void updateSeparator(std::vector<PathStep>& path, std::string_view key, uint32_t recno);
    void deleteNode(Node& node, std::vector<PathStep>& path);
    void patchSibling(int32_t page, bool leftPointer, int32_t value);
    void writeNode(const Node& node);
    void setRoot(uint32_t page);
    void collapseRoot();

    PageFile& file_;
    uint32_t header_;
    uint32_t root_;
    TagInfo info_;
    NodeCodec codec_;
    Reporter report_;
    int kl_;
    Node cur_;
    long pos_ = 0;
    bool end_ = true;
    // After a seek, cur_ holds its leaf's header only: the entry at pos_ is partialKey_ and
    // partialRecno_, read in place, and the rest of the leaf is decoded when the cursor moves
    // (a seek that is followed by no step decodes nothing), from the page as it was at the
    // file's version() partialVersion_.
    bool partial_ = false;
    std::string partialKey_;
    uint32_t partialRecno_ = 0;
    uint64_t partialVersion_ = 0;
    // The leaves a walk has stood on since its last jump (walkFresh_ until it leaves the first
    // one), in its direction: a leaf met again is a chain that loops, told before any of its
    // entries comes a second time. A walk that turns starts again from where it stands.
    std::unordered_set<uint32_t> walked_;
    bool walkFresh_ = true;
    bool walkForward_ = true;
    std::vector<KeyEntry> pending_;
};

}  // namespace dbf::cdx
