// The order of typed records: by their key fields, the first difference deciding.
#include <algorithm>
#include <cmath>

#include "engine/storage/index/field_codec.h"

namespace kestrune::engine {
namespace {

int ComparePackedTumblers(ByteView& a, ByteView& b) {
  const size_t a_count = TakeComponentCount(a);
  const size_t b_count = TakeComponentCount(b);
  for (size_t i = 0; i < std::min(a_count, b_count); ++i) {
    if (const int order = Order(ReadVarint(a), ReadVarint(b))) return order;
  }
  return Order(a_count, b_count);
}

// clang-format off

// Takes one key field off the front of `in`. Any other letter takes nothing.
ByteView TakeKeyField(char letter, ByteView& in) {
  const ByteView before = in;
  Tumbler ignored;
  switch (letter) {
    case 'D':           TakeDouble(in); break;
    case 'L': case 'S': ReadVarint(in); break;
    case 'N': case 'P': TakeText(in); break;
    case 'T':           TakeTumbler(in, ignored); break;
    default:            break;
  }
  return before.first(before.size() - in.size());
}

}  // namespace

int TypedRecord::Compare(ByteView packed) const { return layout_->compare_key(*this, packed); }

int TypedRecord::CompareSeparator(ByteView a, ByteView b) const {
  for (const RecordField& field : layout_->fields) {
    int order;
    switch (field.letter) {
      case 'D':           order = Order(TakeDouble(a), TakeDouble(b)); break;
      case 'L':           order = Order(TakeSigned(a), TakeSigned(b)); break;
      case 'S':           order = Order(ReadVarint16(a), ReadVarint16(b)); break;
      case 'N': case 'P': order = TakeText(a).compare(TakeText(b)); break;
      case 'T':           order = ComparePackedTumblers(a, b); break;
      default:            return 0;
    }
    if (order != 0) return order;
  }
  return 0;
}

// clang-format on

// The right key, with each text cut after the first character that the left one does not share.
Bytes TypedRecord::MakeSeparator(ByteView left, ByteView right) const {
  Bytes separator;
  for (const RecordField& field : layout_->fields) {
    const ByteView left_field = TakeKeyField(field.letter, left);
    const ByteView right_field = TakeKeyField(field.letter, right);
    if (right_field.empty()) break;
    if (field.letter != 'N' && field.letter != 'P') {
      AppendBytes(separator, right_field);
      continue;
    }
    const ByteView text = right_field.first(right_field.size() - 1);
    const size_t shared = std::ranges::mismatch(text, left_field).in1 - text.begin();
    AppendBytes(separator, text.first(std::min(shared + 1, text.size())));
    separator.push_back(0);
  }
  return separator;
}

}  // namespace kestrune::engine
