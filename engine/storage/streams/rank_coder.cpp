/*
 * Turns symbols into ranks that adapt as data passes, and numbers into nibbles packed two to a
 * byte. Both sides must feed UpdateModel the same symbols in the same order, or their tables part
 * and later ranks mean other symbols. A NibbleCoder keeps at most a half byte between calls, so a
 * code may straddle bytes.
 */
#include "engine/storage/streams/rank_coder.h"

#include <numeric>

#include "engine/storage/pages/damage.h"

namespace kestrune::engine {
namespace {

constexpr uint16_t FULL_COUNT = 0xFFFF;

constexpr int NIBBLE_BITS = 4;
constexpr uint8_t LOW_NIBBLE = 0x0F;
constexpr int GROUP_BITS = 3;
constexpr uint8_t GROUP = 7;
constexpr uint8_t MORE = 8;

}  // namespace

RankModel::RankModel() {
  std::iota(ranks_.begin(), ranks_.end(), 0);
  std::iota(symbols_.begin(), symbols_.end(), 0);
}

uint16_t RankModel::UpdateModel(uint16_t symbol) {
  const uint16_t rank = ranks_[symbol];
  // Trading places with the first of its equals lets the count grow without passing the one ahead.
  // With counts 5, 3, 3, 3, the symbol at rank 3 moves to rank 1, the counts become 5, 4, 3, 3,
  // and 3 is returned.
  uint16_t best = rank;
  while (best > 0 && counts_[best - 1] == counts_[rank]) --best;
  std::swap(ranks_[symbol], ranks_[symbols_[best]]);
  std::swap(symbols_[rank], symbols_[best]);

  if (++counts_[best] == FULL_COUNT) {
    // The last rank keeps its count. Stored data decodes only if that stays so.
    for (uint16_t i = 0; i < SYMBOL_COUNT - 1; ++i) counts_[i] /= 2;
  }
  return rank;
}

void NibbleCoder::PutCode(BlobStream& out, uint32_t number) { PutGroups(out, number, 0); }

void NibbleCoder::PutGroups(BlobStream& out, uint32_t number, uint8_t last_flag) {
  // 100 becomes the nibbles 8, 11, 4: 100 >> 3 less one is 11, which is above 7 and splits again
  // into 0 and 3.
  if (number > GROUP) PutGroups(out, (number >> GROUP_BITS) - 1, MORE);
  PutNibble(out, (number & GROUP) | last_flag);
}

void NibbleCoder::PutNibble(BlobStream& out, uint8_t nibble) {
  if (!waiting_) {
    waiting_ = nibble;
    return;
  }
  out.WriteByte(static_cast<uint8_t>(*waiting_ << NIBBLE_BITS | nibble));
  waiting_.reset();
}

void NibbleCoder::Finish(BlobStream& out) {
  // A filler of 0 would read back as the number 0. This one asks for another nibble, so GetCode
  // meets the end and returns none.
  if (waiting_) PutNibble(out, MORE);
}

int NibbleCoder::GetNibble(BlobStream& in) {
  if (waiting_) return *std::exchange(waiting_, std::nullopt);
  const int byte = in.ReadByte();
  if (byte == BlobStream::END_OF_DATA) return byte;
  waiting_ = byte & LOW_NIBBLE;
  return byte >> NIBBLE_BITS;
}

std::optional<uint16_t> NibbleCoder::GetCode(BlobStream& in, uint16_t limit) {
  for (uint32_t number = 0;; ++number) {
    const int nibble = GetNibble(in);
    if (nibble == BlobStream::END_OF_DATA) return std::nullopt;
    number = number << GROUP_BITS | (nibble & GROUP);
    // Checked at each group, so the number cannot outgrow 32 bits and the cast below loses
    // nothing.
    CheckSound(number <= limit);
    if ((nibble & MORE) == 0) return static_cast<uint16_t>(number);
  }
}

}  // namespace kestrune::engine
