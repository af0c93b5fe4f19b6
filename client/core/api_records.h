// The small values of kbx.h: IDs, records that carry their size, and texts in fixed buffers.
#pragma once

#include <kbx.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "platform/system/bytes.h"

namespace kestrune::client {

constexpr ItemId MakeItemId(uint32_t id) { return {{id, 0, 0, 0}}; }

// An API record with nothing set but its size. Its padding is zero too, for callers who compare.
template <typename Record>
Record EmptyRecord() {
  Record record;
  std::memset(&record, 0, sizeof record);
  record.size = sizeof record;
  return record;
}

// Gives the caller a result, if it asked for it.
template <typename Value>
void StoreIfWanted(Value* wanted, const std::type_identity_t<Value>& value) {
  if (wanted != nullptr) *wanted = value;
}

using NameBuffer = std::array<char, KBX_NAME_SIZE>;

// Copies as much of `text` as fits KBX_NAME_SIZE bytes with its NUL.
inline void CopyName(std::string_view text, char* buffer) {
  buffer[text.copy(buffer, KBX_NAME_SIZE - 1)] = '\0';
}

inline NameBuffer MakeName(std::string_view text) {
  NameBuffer name;
  CopyName(text, name.data());
  return name;
}

// The text of a record's field, which the caller may have left without its NUL.
template <size_t SIZE>
std::string_view FieldText(const char (&field)[SIZE]) {
  return TextInField(AsBytes({field, SIZE - 1}));
}

// Cuts `text` to the field.
template <size_t SIZE>
void SetFieldText(char (&field)[SIZE], std::string_view text) {
  std::fill(field + text.copy(field, SIZE - 1), field + SIZE, '\0');
}

}  // namespace kestrune::client
