#pragma once

#include <functional>

#include "engine/storage/index/btree.h"
#include "engine/storage/index/field_codec.h"  // Each record class's layout reads its fields with it.
#include "engine/storage/index/typed_record.h"
#include "engine/storage/pages/page_store.h"
#include "engine/storage/support/engine_object.h"

namespace kestrune::engine {

class Language;

// A record that knows which B+tree of a store holds its kind: the base of every stored object.
//
// Each operation works on one layer's store, and the record's `layer` must be that layer. Above
// layer 0 an entry's flags say how it stands to the layers below:
//
//   ENTRY_WRITTEN   a whole entry; nothing below has to go
//   both            a whole entry that takes the place of whatever lies below
//   ENTRY_HIDES     a deletion marker
//   neither         a change to the entry below, in the parts that its change bits name
//
// One store cannot tell what the others hold, so a caller that knows says `held_below`.
class IndexRecord : public EngineObject, public TypedRecord {
 public:
  using TypedRecord::TypedRecord;

  virtual uint32_t GetRoot(PageStore& store) const { return store.GetRoot(TypeId()); }
  virtual void SetRoot(PageStore& store, uint32_t root) const { store.SetRoot(TypeId(), root); }
  virtual uint16_t TypeId() const { return 0; }

  // Gives the infobase's language to a class that keeps names in collation form.
  virtual void Bind(const Language&) {}

  // Takes over the parts of `other`, a record of the same class in `other_store`, that its flags
  // name. Returns whether the result is worth storing.
  virtual bool Merge(PageStore& store, PageStore& other_store, const IndexRecord& other);

  // Loads the entry with this key, flags included. It may be a deletion marker. With a trail, it
  // keeps the way there for the Put or Delete of this key that follows (see BTree::Trail).
  bool Find(PageStore& store, BTree::Trail* trail = nullptr);
  bool Exists(PageStore& store) const;

  // Find, and the entry is no deletion marker.
  bool IsLive(PageStore& store);

  // These three store the flags as they stand, and touch no block chain. Insert is for a key that
  // the tree lacks; Put replaces an entry if there is one, and is the way to store a change.
  void Insert(PageStore& store, const BTree::Trail* trail = nullptr) const;
  void Put(PageStore& store, const BTree::Trail* trail = nullptr) const;
  bool Delete(PageStore& store, const BTree::Trail* trail = nullptr) const;

  // Stores a whole entry. It also hides when the key is in this tree already or `held_below`.
  void Write(PageStore& store, bool held_below = false);

  // Deletes the entry with this key and frees its chains; returns whether there was one. Above
  // layer 0 it leaves a deletion marker, unless the entry was new here and is not `held_below`.
  bool Remove(PageStore& store, bool held_below = false);

  // Merges `other` into the entry with this key, or into a copy of `other` when there is no live
  // one, adds its flags and stores the result. Returns what Merge answered: after false the entry
  // is gone, though what it hid stays hidden.
  bool Replace(PageStore& store, PageStore& other_store, const IndexRecord& other);

  // BTree::Scan over this type's tree, into this record.
  void Scan(PageStore& store, SeekMode start, const ScanCallback& callback);

  // Loads every entry of this type's tree in turn, markers included, and calls `visit`, which
  // must leave that tree alone.
  void ForEach(PageStore& store, const std::function<void()>& visit);
};

// Frees the chain at `destination` and puts there a copy of the chain at `source`, which may be
// null. Within one store the chain itself changes hands.
void CopyBlockChain(PageStore& source_store, BlockAddress source, PageStore& destination_store,
                    BlockAddress& destination, BlockCategory category);

}  // namespace kestrune::engine
