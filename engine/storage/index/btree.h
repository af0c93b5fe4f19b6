#pragma once

#include <array>
#include <functional>

#include "engine/storage/index/typed_record.h"
#include "engine/storage/pages/page_store.h"

namespace kestrune::engine {

// Where a scan or a cursor begins.
enum class SeekMode : uint16_t { FIRST = 0, LAST = 1, KEY = 2 };

// Called with the current entry in the scan's record and the number of entries that the last move
// covered: 1 at first, and fewer than were asked for (perhaps 0) at an end of the tree. Returns how
// far to move, backward when negative, or 0 to end. Setting `rewrite` packs the record back over
// the entry, whose key and size it must keep.
using ScanCallback = std::function<int32_t(int32_t moved, bool& rewrite)>;

// A B+tree of packed records of one layout. It grows by splitting and shrinks only by freeing
// emptied leaves. Pages are pinned only during an operation.
class BTree {
 public:
  // The nodes from the root down to a leaf, each with the child that was taken.
  class Path {
   public:
    struct Step {
      uint32_t node;
      int index;
    };

    bool IsEmpty() const { return size_ == 0; }
    void Push(Step step) { steps_[size_++] = step; }
    Step Pop() { return steps_[--size_]; }

   private:
    // A tree grows a level only when its root splits. A longer path is a loop.
    static constexpr size_t MAX_DEPTH = 40;
    friend class BTree;

    std::array<Step, MAX_DEPTH> steps_;
    size_t size_ = 0;
  };

  // Where a Find went, down to the place in the leaf, so that a change of that entry can follow
  // without a second descent or search. A change to the tree, by anyone, leaves it wrong: only the
  // change that follows may use it.
  struct Trail {
    uint32_t root = 0;  // 0 before any Find.
    uint32_t leaf = 0;
    Path path;
    int index = 0;  // Where the leaf's search ended, and how the record compared there.
    int comparison = 1;
  };

  struct Position {
    PinnedPage leaf;  // None in an empty tree.
    int index = 0;
    int comparison = 1;  // Of the record sought against the entry at `index`.
  };

  // `root` is the caller's root page number, 0 for an empty tree. The caller stores a change to it.
  BTree(PageStore& store, uint32_t& root) : store_(store), root_(root) {}

  // The entry with the record's key, or else one of the two between which it would go.
  Position Seek(const TypedRecord& record) const;
  Position First() const;
  Position Last() const;

  // Unpacks the entry with the record's key into it.
  bool Find(TypedRecord& record, Trail* trail = nullptr) const;
  bool Contains(const TypedRecord& record) const { return Seek(record).comparison == 0; }

  // Insert leaves it to the caller to keep keys unique; Put replaces an entry of the same key.
  // Both refuse a record that would take half a page.
  void Insert(const TypedRecord& record, const Trail* trail = nullptr) {
    Store(record, false, trail);
  }
  void Put(const TypedRecord& record, const Trail* trail = nullptr) { Store(record, true, trail); }

  // Returns whether there was an entry with the record's key.
  bool Delete(const TypedRecord& record, const Trail* trail = nullptr);

  // SeekMode::KEY begins at the first entry at or after the record's key. A callback that rewrites
  // entries may ask for write access; without it, only the leaves rewritten are changed.
  void Scan(SeekMode start, TypedRecord& record, const ScanCallback& callback,
            PageAccess access = PageAccess::READ) const;

 private:
  template <typename ChooseChild>
  PinnedPage Descend(ChooseChild choose) const;
  PinnedPage DescendTo(const TypedRecord& record, Path& path) const;
  // Whether the trail was followed.
  bool FollowOrDescend(const TypedRecord& record, const Trail* trail, Path& path,
                       PinnedPage& leaf) const;
  void Store(const TypedRecord& record, bool replace, const Trail* trail);
  void SplitLeaf(PinnedPage page, int index, ByteView entry, const TypedRecord& record, Path& path);
  void AddToParent(Path& path, ByteView separator, uint32_t child);
  void UnlinkLeaf(const PinnedPage& page);
  void RemoveFromParent(Path& path);

  PageStore& store_;
  uint32_t& root_;
};

}  // namespace kestrune::engine
