#include "engine/storage/index/index_record.h"

#include "engine/storage/index/leaf_walker.h"
#include "engine/storage/streams/blob.h"
#include "engine/storage/streams/virtual_blocks.h"

namespace kestrune::engine {
namespace {

// Runs `change` on the record's tree, and stores the root if it moved.
template <typename Change>
void ChangeTree(const IndexRecord& record, PageStore& store, Change change) {
  const uint32_t old_root = record.GetRoot(store);
  uint32_t root = old_root;
  change(BTree(store, root));
  if (root != old_root) record.SetRoot(store, root);
}

void PutDeletionMarker(IndexRecord& record, PageStore& store) {
  // The addresses may be those of another layer's store, and must never be freed in this one.
  record.ForgetBlocks();
  record.flags = ENTRY_HIDES;
  record.Put(store);
}

}  // namespace

bool IndexRecord::Merge(PageStore&, PageStore&, const IndexRecord&) { return false; }

bool IndexRecord::Find(PageStore& store, BTree::Trail* trail) {
  uint32_t root = GetRoot(store);
  return BTree(store, root).Find(*this, trail);
}

bool IndexRecord::Exists(PageStore& store) const {
  uint32_t root = GetRoot(store);
  return BTree(store, root).Contains(*this);
}

bool IndexRecord::IsLive(PageStore& store) { return Find(store) && !IsDeletionMarker(flags); }

void IndexRecord::Insert(PageStore& store, const BTree::Trail* trail) const {
  ChangeTree(*this, store, [&](BTree tree) { tree.Insert(*this, trail); });
}

void IndexRecord::Put(PageStore& store, const BTree::Trail* trail) const {
  ChangeTree(*this, store, [&](BTree tree) { tree.Put(*this, trail); });
}

bool IndexRecord::Delete(PageStore& store, const BTree::Trail* trail) const {
  bool deleted = false;
  ChangeTree(*this, store, [&](BTree tree) { deleted = tree.Delete(*this, trail); });
  return deleted;
}

void IndexRecord::Write(PageStore& store, bool held_below) {
  flags = held_below || Exists(store) ? ENTRY_WRITTEN | ENTRY_HIDES : ENTRY_WRITTEN;
  Put(store);
}

bool IndexRecord::Remove(PageStore& store, bool held_below) {
  const bool found = Find(store);
  const bool new_here = found && (flags & (ENTRY_WRITTEN | ENTRY_HIDES)) == ENTRY_WRITTEN;
  if (found) FreeBlocks(store);
  if (layer != BASE_LAYER && (held_below || !new_here)) {
    PutDeletionMarker(*this, store);
  } else if (found) {
    Delete(store);
  }
  return found;
}

bool IndexRecord::Replace(PageStore& store, PageStore& other_store, const IndexRecord& other) {
  const bool found = Find(store);
  if (!found || IsDeletionMarker(flags)) {
    // A marker's fields are the remains of a dead entry: nothing of them may come back.
    CopyAll(other);
    flags = found ? ENTRY_WRITTEN | ENTRY_HIDES : 0;
  }
  const bool hides = (flags & ENTRY_HIDES) != 0;

  if (Merge(store, other_store, other)) {
    flags |= other.flags;
    Put(store);
    return true;
  }
  if (hides) {
    PutDeletionMarker(*this, store);
  } else if (found) {
    Delete(store);
  }
  return false;
}

void IndexRecord::Scan(PageStore& store, SeekMode start, const ScanCallback& callback) {
  uint32_t root = GetRoot(store);
  BTree(store, root).Scan(start, *this, callback);
}

void IndexRecord::ForEach(PageStore& store, const std::function<void()>& visit) {
  const uint16_t own_layer = layer;  // `visit` may use the record on another layer.
  LeafWalker walker;
  walker.Seek(store, GetRoot(store), SeekMode::FIRST, *this);
  for (bool more = walker.IsOnEntry(); more; more = walker.Step(true)) {
    layer = own_layer;
    Unpack(walker.Entry(), store.Form());
    visit();
  }
}

void CopyBlockChain(PageStore& source_store, BlockAddress source, PageStore& destination_store,
                    BlockAddress& destination, BlockCategory category) {
  const bool same_store = &source_store == &destination_store;
  if (same_store && source == destination) return;
  FreeBlockChain(destination_store, std::exchange(destination, {}), category);
  if (same_store || source.IsNull()) {
    destination = source;
    return;
  }
  BlobStream reader;
  reader.OpenRead(category, source_store, source);
  destination = BlobStream::CopyChain(category, destination_store, reader);
}

}  // namespace kestrune::engine
