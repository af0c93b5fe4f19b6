// Clearing, packing, unpacking and copying typed records. Their order is in record_order.cpp.
#include "engine/storage/index/typed_record.h"

#include "engine/storage/index/field_codec.h"
#include "engine/storage/streams/virtual_blocks.h"

namespace kestrune::engine {
namespace {

// A key-only copy stops at the first field with one of these letters. The letters l, m, b and f
// are not among them, so such a field does not end the copy when it follows the key.
constexpr std::string_view LETTERS_THAT_END_A_KEY_COPY = "ciRropst";

// Calls visit(address, category) for each address that a record of `layer` stores in the field.
template <typename Visit>
void ForEachAddress(char letter, FieldRef field, uint16_t layer, StoredForm form, Visit visit) {
  // Packing and freeing both use this choice, so they agree on which addresses a record stores.
  // The order of the visits is the packed order. The visitor gets the field itself, not a copy,
  // and may change it.
  if (letter == 'i') {
    HitLists& lists = field.As<HitLists>();
    visit(lists.added, BlockCategory::HIT_LISTS);
    if (form.wide_ids) visit(lists.spare, BlockCategory::HIT_LISTS);
    if (layer != BASE_LAYER) visit(lists.removed, BlockCategory::HIT_LISTS);
  } else if (letter == 'R') {
    visit(field.As<BlockAddress>(), BlockCategory::RESOURCE_DATA);
  } else if (letter == 'r' || (letter == 'o' && IsStored(letter, layer, form))) {
    visit(field.As<BlockAddress>(), BlockCategory::RECORD_CONTENT);
  }
}

// Sets the addresses to null whatever the layer or form, and frees no blocks. Other letters are
// left alone.
void ClearAddresses(char letter, FieldRef field) {
  if (letter == 'i') field.As<HitLists>() = {};
  if (letter == 'R' || letter == 'r' || letter == 'o') field.As<BlockAddress>() = {};
}

// clang-format off
void ClearField(char letter, FieldRef field) {
  // The letter alone tells the type of the member. SuitsLetter has checked the match at compile
  // time, so an enum or a signed integer can be set through an unsigned type of the same size.
  switch (letter) {
    case 'D':                     return field.Set(0.0);
    case 'L': case 'l': case 'm': return field.Set(uint32_t{0});
    case 'S': case 's':           return field.Set(uint16_t{0});
    case 'c':                     return field.Set(uint8_t{0});
    case 'N': case 'P': case 'p': return field.As<std::string>().clear();
    case 'T': case 't':           return field.As<Tumbler>().Clear();
    case 'b': case 'f':           return field.As<Bytes>().clear();
    default:                      return ClearAddresses(letter, field);
  }
}

void CopyField(char letter, FieldRef from, FieldRef to) {
  switch (letter) {
    case 'D':                     to.Set(from.Get<double>()); break;
    case 'L': case 'l': case 'm': to.Set(from.Get<uint32_t>()); break;
    case 'S': case 's':           to.Set(from.Get<uint16_t>()); break;
    case 'c':                     to.Set(from.Get<uint8_t>()); break;
    case 'N': case 'P': case 'p': to.As<std::string>() = from.As<std::string>(); break;
    case 'T': case 't':           to.As<Tumbler>() = from.As<Tumbler>(); break;
    case 'b': case 'f':           to.As<Bytes>() = from.As<Bytes>(); break;
    // Addresses are not copied but cleared in the target. If two records held the same address,
    // FreeBlocks on each would free the same chain twice.
    default:                      ClearAddresses(letter, to);
  }
}

template <typename Out>
void PackField(char letter, FieldRef field, uint16_t layer, StoredForm form, Out& out) {
  switch (letter) {
    case 'D':                     return out.Raw({&field.As<uint8_t>(), sizeof(double)});
    case 'L': case 'l': case 'm': return out.Varint(field.Get<uint32_t>());
    case 'S': case 's':           return out.Varint(field.Get<uint16_t>());
    case 'c':                     return out.Byte(field.Get<uint8_t>());
    case 'N': case 'P': case 'p':
      // Going through c_str() ends the text at its first NUL, which keeps the packed form
      // readable: a string of a, b, NUL, c is packed as a, b and the closing NUL.
      out.Raw(AsBytes(field.As<std::string>().c_str()));
      return out.Byte(0);
    case 'T': case 't':
      // One byte is enough for the count, since a tumbler has at most 64 components. 3.125 is
      // packed as the count 2 and the varints 3 and 125.
      out.Byte(static_cast<uint8_t>(field.As<Tumbler>().Count()));
      for (const uint32_t component : field.As<Tumbler>().Components()) out.Varint(component);
      return;
    case 'b': case 'f':
      out.Varint(static_cast<uint32_t>(field.As<Bytes>().size()));
      return out.Raw(field.As<Bytes>());
    default:
      ForEachAddress(letter, field, layer, form, [&](BlockAddress address, BlockCategory) {
        out.Address(address);
      });
  }
}
// clang-format on

// The two things that a record is packed into.
struct SizeCounter {
  // Each method must add just what its namesake in BufferWriter writes, because Pack sizes its
  // buffer by this count.
  void Byte(uint8_t) { ++size; }
  void Raw(ByteView bytes) { size += bytes.size(); }
  void Varint(uint32_t value) { size += VarintSize(value); }
  void Address(BlockAddress address) { size += BlockAddressSize(address); }

  size_t size = 0;
};

struct BufferWriter {
  // `size` is both the offset of the next write and, at the end, the packed length. The buffer
  // does not grow, so the caller must supply at least PackedSize() bytes.
  void Byte(uint8_t byte) { StoreU8(buffer, size++, byte); }
  void Raw(ByteView bytes) {
    StoreBytes(buffer, size, bytes);
    size += bytes.size();
  }
  void Varint(uint32_t value) { size += WriteVarint(value, buffer.subspan(size)); }
  void Address(BlockAddress address) { size += WriteBlockAddress(address, buffer.subspan(size)); }

  ByteSpan buffer;
  size_t size = 0;
};

template <typename Out>
size_t PackInto(const TypedRecord& record, StoredForm form, Out out) {
  for (const RecordField& field : record.GetLayout().fields) {
    // The layer and the form decide which fields are present, and the packed bytes do not say
    // which were left out. A reader must therefore use the same layer and form.
    if (IsStored(field.letter, record.layer, form)) {
      PackField(field.letter, {field, record}, record.layer, form, out);
    }
  }
  // The flags follow the last field, and only above the base layer; Unpack takes them from the
  // same place.
  if (record.layer != BASE_LAYER) out.Byte(static_cast<uint8_t>(record.flags));
  return out.size;
}

}  // namespace

void TypedRecord::Init(const RecordLayout& layout) {
  layout_ = &layout;
  layer = BASE_LAYER;
  flags = 0;
  // The layout pointer is kept, not copied. Clearing the fields drops any addresses without
  // freeing their blocks.
  for (const RecordField& field : layout.fields) ClearField(field.letter, {field, *this});
}

size_t TypedRecord::PackedSize(StoredForm form) const {
  return PackInto(*this, form, SizeCounter{});
}

size_t TypedRecord::Pack(ByteSpan out, StoredForm form) const {
  return PackInto(*this, form, BufferWriter{out});
}

Bytes TypedRecord::Pack(StoredForm form) const {
  // A first pass over the fields measures the record and a second writes it, so the result has
  // exactly the packed length.
  Bytes packed(PackedSize(form));
  Pack(packed, form);
  return packed;
}

void TypedRecord::Unpack(ByteView packed, StoredForm form) {
  layout_->unpack_fields(*this, packed, form, layout_->fields.size());
  // unpack_fields has moved `packed` past the fields, so the next byte is the flags. `layer` must
  // be set before the call, as it is not in the packed bytes; in the base layer old flags are
  // reset to 0.
  flags = layer == BASE_LAYER ? 0 : TakeByte(packed);
}

void TypedRecord::UnpackLeading(ByteView packed, StoredForm form, size_t count) {
  // A full count goes through Unpack so that the flags are read too. With a smaller count they
  // keep their former value.
  if (count >= layout_->fields.size()) return Unpack(packed, form);
  layout_->unpack_fields(*this, packed, form, count);
}

void TypedRecord::CopyFields(const TypedRecord& source, bool key_only) {
  // Both records must have this layout, since it locates the fields in each. `layer` is not
  // copied. A full copy clears the target's addresses, while a key-only copy stops before the
  // first address field and leaves those and the flags as they were.
  for (const RecordField& field : layout_->fields) {
    if (key_only && LETTERS_THAT_END_A_KEY_COPY.find(field.letter) != std::string_view::npos) break;
    // The target's layer decides: outside the memory layer its own value of the field stays.
    if (field.letter == 'm' && layer != MEMORY_LAYER) continue;
    CopyField(field.letter, {field, source}, {field, *this});
  }
  if (!key_only) flags = source.flags;
}

void TypedRecord::FreeBlocks(PageStore& store) {
  for (const RecordField& field : layout_->fields) {
    ForEachAddress(field.letter, {field, *this}, layer, store.Form(),
                   [&](BlockAddress& address, BlockCategory category) {
                     // The address is set to null in the record before its chain is freed, so the
                     // record no longer refers to the blocks, and a second call does not pass the
                     // same address again.
                     FreeBlockChain(store, std::exchange(address, {}), category);
                   });
  }
}

void TypedRecord::ForgetBlocks() {
  // Unlike FreeBlocks, this leaves the blocks in the store and also clears addresses that the
  // record's layer does not store.
  for (const RecordField& field : layout_->fields) ClearAddresses(field.letter, {field, *this});
}

}  // namespace kestrune::engine
