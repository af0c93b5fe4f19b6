#pragma once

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
  bool Find(TypedRecord& record) const;
  bool Contains(const TypedRecord& record) const { return Seek(record).comparison == 0; }

  // Insert leaves it to the caller to keep keys unique; Put replaces an entry of the same key.
  // Both refuse a record that would take half a page.
  void Insert(const TypedRecord& record) { Store(record, false); }
  void Put(const TypedRecord& record) { Store(record, true); }

  // Returns whether there was an entry with the record's key.
  bool Delete(const TypedRecord& record);

  // SeekMode::KEY begins at the first entry at or after the record's key. A callback that rewrites
  // entries may ask for write access; without it, only the leaves rewritten are changed.
  void Scan(SeekMode start, TypedRecord& record, const ScanCallback& callback,
            PageAccess access = PageAccess::READ) const;

 private:
  class Path;

  template <typename ChooseChild>
  PinnedPage Descend(ChooseChild choose) const;
  PinnedPage DescendTo(const TypedRecord& record, Path& path) const;
  void Store(const TypedRecord& record, bool replace);
  void SplitLeaf(PinnedPage page, int index, ByteView entry, const TypedRecord& record, Path& path);
  void AddToParent(Path& path, ByteView separator, uint32_t child);
  void UnlinkLeaf(const PinnedPage& page);
  void RemoveFromParent(Path& path);

  PageStore& store_;
  uint32_t& root_;
};

}  // namespace kestrune::engine
