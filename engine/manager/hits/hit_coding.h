// How a hit list is coded: a sequence of items, each entry relative to the one before it and the
// first relative to the position (0).
//
//   item:   [tag] number        A tag is a byte below 5. A number n is the varint of n + 5, so its
//                               first byte is never taken for a tag.
//
//   entry                       items                             from (c0..cD) to (p0..pd)
//   a later sibling             delta                             pD = cD + delta
//   k successors                RUN k                             one successor is the delta 1
//   a child                     CHILD pd
//   a deeper descendant         DEEP p[D+1], ..., DEEP pd
//   below a later sibling       SIBLING_DEEP delta, ..., DEEP pd
//   an ancestor's sibling       UP cD, ..., UP delta              the components left behind come
//   below such a sibling        UP cD, ..., CHILD delta,          deepest first, for the backward
//                                   ..., DEEP pd                  reader to put back
//
// "..." stands for the components in between, as items without a tag.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kestrune::engine {

enum class HitTag : uint8_t { RUN = 0, CHILD = 1, SIBLING_DEEP = 2, DEEP = 3, UP = 4, NONE = 5 };

inline constexpr uint32_t HIT_NUMBER_BIAS = 5;
inline constexpr uint32_t MAX_HIT_NUMBER = UINT32_MAX - HIT_NUMBER_BIAS;
inline constexpr uint8_t HIT_NUMBER_CONTINUES = 0x80;
inline constexpr uint8_t HIT_NUMBER_BITS = 0x7F;
inline constexpr size_t MAX_HIT_DEPTH = 64;
inline constexpr int64_t MAX_HIT_COUNT = INT32_MAX;

// The components of a position.
using Position = std::span<const uint32_t>;

// -1, 0 or 1. A position sorts before those that extend it.
inline int ComparePositions(Position a, Position b) {
  const size_t shared = std::min(a.size(), b.size());
  for (size_t i = 0; i < shared; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return (a.size() > b.size()) - (a.size() < b.size());
}

}  // namespace kestrune::engine
