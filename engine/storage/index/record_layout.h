// Describes the fields of a record class to the codec that packs, reads, compares and copies them.
//
//   class WordEntry : public IndexRecord {
//    public:
//     WordEntry() : IndexRecord(Layout()) {}
//     static const RecordLayout& Layout() {
//       return LAYOUT<Field<'L', &WordEntry::field_id>, Field<'N', &WordEntry::word>,
//                     Field<'i', &WordEntry::hits>>;
//     }
//     uint32_t field_id = 0;
//     std::string word;
//     HitLists hits;
//   };
//
// A member of a member is named by its path: Field<'N', &Entry::name, &NameKey::text>. A member
// whose type does not suit its letter does not compile. The key is the leading run of key letters.
//
//   key   other   member                       packed as
//   D             double                       its eight bytes
//   L     l       32-bit integer or enum       varint; a key sorts as signed
//         m       32-bit integer or enum       varint, in the in-memory layer only
//   S     s       16-bit integer or enum       varint; a key sorts as unsigned
//         c       8-bit integer or enum        the byte
//   N P   p       std::string                  its bytes up to the first NUL, and a NUL
//   T     t       Tumbler                      a count byte, and a varint for each component
//         b f     Bytes                        varint length, and the bytes
//         R       BlockAddress, resource data  varint page and varint offset; one 0 when null
//         r       BlockAddress, content        likewise
//         o       BlockAddress, content        likewise; absent from layer 0 since format 16
//         i       HitLists                     up to three addresses
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "engine/storage/index/tumbler.h"
#include "engine/storage/pages/stored_form.h"
#include "engine/storage/streams/block_address.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

class TypedRecord;

// The hit lists of an index entry.
struct HitLists {
  BlockAddress added;
  BlockAddress spare;    // Stored only with wide ids. It is carried, but nothing reads it.
  BlockAddress removed;  // Stored only above layer 0.

  bool operator==(const HitLists&) const = default;
};

struct RecordField {
  // Where `locate` finds the field in `record`.
  void* In(TypedRecord& record) const {
    ptrdiff_t known = distance->load(std::memory_order_relaxed);
    if (known == UNKNOWN_DISTANCE) {
      known = static_cast<char*>(locate(record)) - reinterpret_cast<char*>(&record);
      distance->store(known, std::memory_order_relaxed);
    }
    return reinterpret_cast<char*>(&record) + known;
  }

  static constexpr ptrdiff_t UNKNOWN_DISTANCE = PTRDIFF_MIN;

  char letter;
  void* (*locate)(TypedRecord& record);
  // From the record to the field: the same in every record of the class, so `locate` is asked
  // once. The codec reaches each field of every entry that it packs or copies, and a call for each
  // of them costs more than the rest of the work.
  std::atomic<ptrdiff_t>* distance;
};

// Read the first `count` packed fields of a layout into a record of it, leaving `packed` past them,
// and order a
// record's key against a packed one. They are in field_codec.h, which index_record.h brings to each
// record class, and are made for each layout from its fields, since a scan reads and compares every
// entry that it passes: so no field is looked up, nor its letter asked, for each one.
template <typename... Fields>
void UnpackFields(TypedRecord& record, ByteView& packed, StoredForm form, size_t count);
template <typename... Fields>
int CompareKeyFields(const TypedRecord& record, ByteView packed);

// Each layout exists once, so its address is its identity.
struct RecordLayout {
  std::span<const RecordField> fields;
  void (*unpack_fields)(TypedRecord& record, ByteView& packed, StoredForm form, size_t count);
  int (*compare_key)(const TypedRecord& record, ByteView packed);
};

template <typename Member>
consteval bool SuitsLetter(char letter) {
  constexpr bool number = std::is_integral_v<Member> || std::is_enum_v<Member>;
  const auto among = [letter](std::string_view letters) {
    return letters.find(letter) != std::string_view::npos;
  };
  return (among("D") && std::is_same_v<Member, double>) ||
         (among("Llm") && number && sizeof(Member) == sizeof(uint32_t)) ||
         (among("Ss") && number && sizeof(Member) == sizeof(uint16_t)) ||
         (among("c") && number && sizeof(Member) == sizeof(uint8_t)) ||
         (among("NPp") && std::is_same_v<Member, std::string>) ||
         (among("Tt") && std::is_same_v<Member, Tumbler>) ||
         (among("bf") && std::is_same_v<Member, Bytes>) ||
         (among("Rro") && std::is_same_v<Member, BlockAddress>) ||
         (among("i") && std::is_same_v<Member, HitLists>);
}

template <char FIELD_LETTER, auto MEMBER, auto... INNER_MEMBERS>
struct Field {
  static constexpr char LETTER = FIELD_LETTER;
  static inline std::atomic<ptrdiff_t> distance{RecordField::UNKNOWN_DISTANCE};

  static auto& MemberIn(TypedRecord& record) {
    auto& member = (MemberOf(record, MEMBER).*....*INNER_MEMBERS);
    static_assert(SuitsLetter<std::remove_reference_t<decltype(member)>>(LETTER));
    return member;
  }
  static void* Locate(TypedRecord& record) { return &MemberIn(record); }

 private:
  template <typename Class, typename Member>
  static Member& MemberOf(TypedRecord& record, Member Class::*member) {
    return static_cast<Class&>(record).*member;
  }
};

template <typename... Fields>
inline constexpr RecordField FIELDS_OF_LAYOUT[] = {
    {Fields::LETTER, &Fields::Locate, &Fields::distance}...};

template <typename... Fields>
inline constexpr RecordLayout LAYOUT{FIELDS_OF_LAYOUT<Fields...>, &UnpackFields<Fields...>,
                                     &CompareKeyFields<Fields...>};

}  // namespace kestrune::engine
