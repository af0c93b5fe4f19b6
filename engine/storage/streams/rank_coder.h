// The last stage of resource compression: symbols become ranks, and numbers become nibbles.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/storage/streams/blob.h"

namespace kestrune::engine {

// Ranks the symbols by how often they have come so far. Writer and reader update it alike.
class RankModel {
 public:
  static constexpr uint16_t SYMBOL_COUNT = 301;

  RankModel();

  uint16_t SymbolAt(uint16_t rank) const { return symbols_[rank]; }
  uint16_t CountAt(uint16_t rank) const { return counts_[rank]; }

  // Counts the symbol, which moves ahead of its equals. Returns its rank before that.
  uint16_t UpdateModel(uint16_t symbol);

 private:
  std::array<uint16_t, SYMBOL_COUNT> ranks_;  // By symbol; the other two are by rank.
  std::array<uint16_t, SYMBOL_COUNT> symbols_;
  std::array<uint16_t, SYMBOL_COUNT> counts_{};
};

// Numbers as nibbles, the high half of a byte first. A nibble carries three bits, the most
// significant group first; bit 3 says that another follows, which adds a bias of one.
class NibbleCoder {
 public:
  void PutCode(BlobStream& out, uint32_t number);

  // Fills a last half byte with the start of a code that never ends.
  void Finish(BlobStream& out);

  // None at the end of the data. A number above `limit` raises "damaged page".
  std::optional<uint16_t> GetCode(BlobStream& in, uint16_t limit);

 private:
  void PutGroups(BlobStream& out, uint32_t number, uint8_t last_flag);
  void PutNibble(BlobStream& out, uint8_t nibble);
  int GetNibble(BlobStream& in);

  // The half byte that waits to be written or read.
  std::optional<uint8_t> waiting_;
};

}  // namespace kestrune::engine
