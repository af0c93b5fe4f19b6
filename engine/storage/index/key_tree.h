#pragma once

#include <functional>

#include "engine/storage/index/typed_record.h"
#include "engine/storage/support/engine_heap.h"

namespace kestrune::engine {

// A binary search tree in memory of packed records of one layout, one layer and one stored form. It
// is not balanced as it grows; a path of more than 64 levels has the crooked part rebuilt.
class KeyTree {
 public:
  // Called with the entry in the caller's record. Setting `changed` packs the record back, and it
  // must then have kept its key and its packed size.
  using Callback = std::function<void(bool& changed)>;

  // The allocator must outlive the tree.
  KeyTree(HeapAllocator& allocator, StoredForm form) : allocator_(allocator), form_(form) {}
  KeyTree(const KeyTree&) = delete;
  KeyTree& operator=(const KeyTree&) = delete;
  ~KeyTree() { Clear(); }

  size_t Count() const { return count_; }

  // Raises "already exists" when the key is in the tree.
  void Insert(const TypedRecord& record);

  // Returns false when the key is in the tree.
  bool TryInsert(const TypedRecord& record);

  // Returns false, without a call, when the record's key is not in the tree.
  bool FindAndUpdate(TypedRecord& record, const Callback& callback);

  // Visits every entry in key order. The callback must not insert into this tree.
  void Walk(TypedRecord& record, const Callback& callback);

  void Clear();

  // Balances the whole tree.
  void Rebuild();

 private:
  struct Node;

  void StraightenPath(std::span<Node* const> path);

  HeapAllocator& allocator_;
  const StoredForm form_;
  Node* root_ = nullptr;
  size_t count_ = 0;
};

}  // namespace kestrune::engine
