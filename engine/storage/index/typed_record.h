#pragma once

#include <cstdint>

#include "engine/storage/index/record_layout.h"
#include "engine/storage/pages/stored_form.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

class PageStore;

// The layers through which an infobase is read.
inline constexpr uint16_t BASE_LAYER = 0;  // The infobase file, or a shadow's master.
inline constexpr uint16_t SHADOW_LAYER = 1;
inline constexpr uint16_t MEMORY_LAYER = 2;

// Entry flags. The other bits of the low byte say which parts of an entry changed, for its merge.
inline constexpr uint16_t ENTRY_WRITTEN = 1;  // The whole entry was written in this layer.
inline constexpr uint16_t ENTRY_HIDES = 2;    // What lower layers hold under this key is gone.

constexpr bool IsDeletionMarker(uint16_t flags) {
  return (flags & (ENTRY_WRITTEN | ENTRY_HIDES)) == ENTRY_HIDES;
}

// The base of everything that is kept in an index. A derived class has the fields, and its layout
// describes them. The packed form is the fields in the layout's order and, above layer 0, the low
// byte of the flags; the layer and the stored form decide which fields are in it. Reading packed
// bytes that end too soon raises "damaged page".
class TypedRecord {
 public:
  // The derived class gives its fields their first values.
  explicit TypedRecord(const RecordLayout& layout) : layout_(&layout) {}

  const RecordLayout& GetLayout() const { return *layout_; }

  // Binds the record to a layout of its class, and clears layer, flags and every field.
  void Init(const RecordLayout& layout);

  size_t PackedSize(StoredForm form) const;

  // Writes the packed form at the start of `out`, and returns its size.
  size_t Pack(ByteSpan out, StoredForm form) const;
  Bytes Pack(StoredForm form) const;

  // The fields that the packed form lacks are cleared.
  void Unpack(ByteView packed, StoredForm form);

  // Only the first `count` fields, for one who reads many entries and wants only what leads them:
  // the others, and the flags, keep what they held.
  void UnpackLeading(ByteView packed, StoredForm form, size_t count);

  // The order of this record's key against a packed entry or separator: negative when before it.
  int Compare(ByteView packed) const;

  // The order of two packed keys of this record's layout.
  int CompareSeparator(ByteView a, ByteView b) const;

  // A short key that sorts after `left` and not after `right`.
  Bytes MakeSeparator(ByteView left, ByteView right) const;

  // Copies from a record of the same layout. The layer is never copied. With `key_only` the copy
  // stops at the first field of letter c, i, R, r, o, p, s or t. Without it the flags are copied
  // too, and block addresses are cleared, since a chain belongs to one store.
  void CopyFields(const TypedRecord& source, bool key_only);
  void CopyKey(const TypedRecord& source) { CopyFields(source, true); }
  void CopyAll(const TypedRecord& source) { CopyFields(source, false); }

  // Frees every chain that the record's addresses name in `store`, and clears them.
  void FreeBlocks(PageStore& store);

  // Clears the addresses and leaves their chains alone.
  void ForgetBlocks();

  // The layer of the store that the record is read from or written to. Its user sets it.
  uint16_t layer = BASE_LAYER;
  uint16_t flags = 0;

 private:
  const RecordLayout* layout_;
};

}  // namespace kestrune::engine
