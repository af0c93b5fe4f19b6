// The packed form of each kind of field, for the typed-record codec. The readers take their bytes
// off the front of `in`, and raise "damaged page" if it ends first.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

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

template <typename Value>
int Order(Value a, Value b) {
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

// Only a damaged file holds a NaN. It sorts last: a key beyond itself would never end a walk.
inline int Order(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) - std::isnan(b);
  return Order<double>(a, b);
}

inline int32_t TakeSigned(ByteView& in) { return static_cast<int32_t>(ReadVarint(in)); }

// These stop at the first difference, and leave their input past the field only when there is
// none. Most probes of a search end at the first byte or two.

inline int CompareText(const std::string& text, ByteView& in) {
  for (const char* own = text.c_str();; ++own) {
    const int difference = static_cast<uint8_t>(*own) - TakeByte(in);
    if (difference != 0 || *own == '\0') return difference;
  }
}

inline int CompareTumbler(const Tumbler& tumbler, ByteView& in) {
  const size_t count = TakeComponentCount(in);
  for (size_t i = 0; i < std::min(count, tumbler.Count()); ++i) {
    if (const int order = Order(tumbler[i], ReadVarint(in))) return order;
  }
  return Order(tumbler.Count(), count);
}

// Compared letter by letter, since each search asks it, and a search of a string would be a call.
constexpr bool IsKeyLetter(char letter) {
  return letter == 'D' || letter == 'L' || letter == 'S' || letter == 'N' || letter == 'P' ||
         letter == 'T';
}

// The order of a key field against its packed form. Any other field is never compared.
template <char LETTER, typename Member>
int CompareMember(const Member& member, ByteView& in) {
  if constexpr (LETTER == 'D') {
    return Order(member, TakeDouble(in));
  } else if constexpr (LETTER == 'L') {
    return Order(static_cast<int32_t>(member), TakeSigned(in));
  } else if constexpr (LETTER == 'S') {
    return Order(static_cast<uint16_t>(member), ReadVarint16(in));
  } else if constexpr (LETTER == 'N' || LETTER == 'P') {
    return CompareText(member, in);
  } else if constexpr (LETTER == 'T') {
    return CompareTumbler(member, in);
  } else {
    static_assert(!IsKeyLetter(LETTER));
    return 0;
  }
}

// The key is the leading run of key fields: the first field that differs, or that is not one of
// them, ends the comparison.
template <typename... Fields>
int CompareKeyFields(const TypedRecord& record, ByteView packed) {
  TypedRecord& own = const_cast<TypedRecord&>(record);  // Only read.
  int order = 0;
  (void)(... && (IsKeyLetter(Fields::LETTER) &&
                 (order = CompareMember<Fields::LETTER>(Fields::MemberIn(own), packed)) == 0));
  return order;
}

inline constexpr uint16_t LAST_FORMAT_WITH_O_IN_BASE_LAYER = 15;

// Whether a record of `layer` stores fields of this letter in `form`.
constexpr bool IsStored(char letter, uint16_t layer, StoredForm form) {
  if (letter == 'm') return layer == MEMORY_LAYER;
  if (letter != 'o') return true;
  return layer != BASE_LAYER || form.format_number <= LAST_FORMAT_WITH_O_IN_BASE_LAYER;
}

inline BlockAddress TakeAddressIf(bool stored, ByteView& in) {
  return stored ? ReadBlockAddress(in) : BlockAddress{};
}

// One field of the packed form, read into its member; a field that the form lacks is cleared.
template <char LETTER, typename Member>
void UnpackMember(Member& member, uint16_t layer, StoredForm form, ByteView& in) {
  constexpr auto among = [](std::string_view letters) {
    return letters.find(LETTER) != letters.npos;
  };
  if constexpr (among("D")) {
    member = TakeDouble(in);
  } else if constexpr (among("Llm")) {
    member = IsStored(LETTER, layer, form) ? Member(ReadVarint(in)) : Member{};
  } else if constexpr (among("Ss")) {
    member = Member(ReadVarint16(in));
  } else if constexpr (among("c")) {
    member = Member(TakeByte(in));
  } else if constexpr (among("NPp")) {
    member = TakeText(in);
  } else if constexpr (among("Tt")) {
    TakeTumbler(in, member);
  } else if constexpr (among("bf")) {
    const ByteView bytes = TakeBytes(in, ReadVarint(in));
    member.assign(bytes.begin(), bytes.end());
  } else if constexpr (among("Rro")) {
    member = TakeAddressIf(IsStored(LETTER, layer, form), in);
  } else {
    static_assert(LETTER == 'i');
    member.added = ReadBlockAddress(in);
    member.spare = TakeAddressIf(form.wide_ids, in);
    member.removed = TakeAddressIf(layer != BASE_LAYER, in);
  }
}

template <typename... Fields>
void UnpackFields(TypedRecord& record, ByteView& packed, StoredForm form, size_t count) {
  (void)(... && (count-- != 0 && (UnpackMember<Fields::LETTER>(Fields::MemberIn(record),
                                                               record.layer, form, packed),
                                  true)));
}

}  // namespace kestrune::engine
