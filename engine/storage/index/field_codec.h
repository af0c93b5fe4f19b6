// The packed form of each kind of field, for the typed-record codec. The readers take their bytes
// off the front of `in`, and raise "damaged page" if it ends first.
#pragma once

#include <cstring>

#include "engine/storage/index/typed_record.h"
#include "engine/storage/streams/varint.h"

namespace kestrune::engine {

// A field of one record. Numbers pass through memcpy, since the member may be signed or an enum.
class FieldRef {
 public:
  FieldRef(const RecordField& field, const TypedRecord& record)
      : address_(field.In(const_cast<TypedRecord&>(record))) {}

  template <typename Member>
  Member& As() const {
    return *static_cast<Member*>(address_);
  }

  template <typename Number>
  Number Get() const {
    Number value;
    std::memcpy(&value, address_, sizeof value);
    return value;
  }

  template <typename Number>
  void Set(Number value) const {
    std::memcpy(address_, &value, sizeof value);
  }

 private:
  void* address_;
};

inline ByteView TakeBytes(ByteView& in, size_t count) {
  CheckSound(count <= in.size());
  const ByteView taken = in.first(count);
  in = in.subspan(count);
  return taken;
}

inline uint8_t TakeByte(ByteView& in) { return TakeBytes(in, 1)[0]; }

inline double TakeDouble(ByteView& in) { return Load<double>(TakeBytes(in, sizeof(double)), 0); }

inline std::string_view TakeText(ByteView& in) {
  const std::string_view text = TextInField(in);
  TakeBytes(in, text.size() + 1);
  return text;
}

// The count byte of a tumbler.
inline size_t TakeComponentCount(ByteView& in) {
  const size_t count = TakeByte(in);
  CheckSound(count <= Tumbler::MAX_COMPONENTS);
  return count;
}

inline void TakeTumbler(ByteView& in, Tumbler& tumbler) {
  tumbler.Clear();
  for (size_t left = TakeComponentCount(in); left > 0; --left) tumbler.Append(ReadVarint(in));
}

}  // namespace kestrune::engine
