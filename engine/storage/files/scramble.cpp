#include "engine/storage/files/scramble.h"

namespace kestrune::engine {
namespace {

constexpr size_t CHECK_WORD_SIZE = 2;
constexpr size_t STRIDE = 16;

// The check word is linear in its bytes: LATER[n][byte] is what a byte has made of it n steps
// later. That lets STRIDE bytes be taken at once, with look-ups that do not wait for each other.
constexpr auto LATER = [] {
  std::array<std::array<uint16_t, 256>, STRIDE + 2> tables{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    auto crc = static_cast<uint16_t>(byte);
    for (auto& table : tables) {
      table[byte] = crc;
      crc = UpdateCrc(crc, 0);
    }
  }
  return tables;
}();

uint16_t CheckWordOfPage(PageView page, uint16_t crc) {
  size_t end = DISK_PAGE_SIZE;
  for (; end >= CHECK_WORD_SIZE + STRIDE; end -= STRIDE) {
    const uint8_t* bytes = &page[end - STRIDE];
    unsigned sum = 0;
#pragma GCC unroll 16
    for (size_t i = 0; i < STRIDE; ++i) sum ^= LATER[i][bytes[i]];
    crc = static_cast<uint16_t>(sum ^ LATER[STRIDE][crc & 0xFF] ^ LATER[STRIDE + 1][crc >> 8]);
  }
  while (end > CHECK_WORD_SIZE) crc = UpdateCrc(crc, page[--end]);
  return crc;
}

// The check word too: a loop over the whole page is one that the compiler turns into vector code.
void Negate(PageBytes page) {
  for (uint8_t& byte : page) byte = static_cast<uint8_t>(-byte);
}

template <typename Range>
uint16_t Mask(Range bytes, uint8_t mask, uint16_t crc) {
  for (uint8_t& byte : bytes) {
    byte ^= mask & crc;
    crc = UpdateCrc(crc, byte);
  }
  return crc;
}

template <typename Range>
uint16_t Unmask(Range bytes, uint8_t mask, uint16_t crc) {
  for (uint8_t& byte : bytes) {
    const uint8_t stored = byte;
    byte ^= mask & crc;
    crc = UpdateCrc(crc, stored);
  }
  return crc;
}

// The bytes of a page after its check word, from the last to the first.
struct Backwards {
  auto begin() const { return page.rbegin(); }
  auto end() const { return page.rend() - CHECK_WORD_SIZE; }

  PageBytes page;
};

}  // namespace

void ScramblePage(PageBytes page, ScrambleMode mode, uint16_t seed) {
  if (mode == ScrambleMode::B) Negate(page);
  StoreU16(
      page, DiskPage::CHECK_WORD_OFFSET,
      mode == ScrambleMode::B ? CheckWordOfPage(page, seed) : Mask(Backwards{page}, 0xFF, seed));
}

bool UnscramblePage(PageBytes page, ScrambleMode mode, uint16_t seed) {
  const uint16_t stored = LoadU16(page, DiskPage::CHECK_WORD_OFFSET);
  if (mode == ScrambleMode::A) return Unmask(Backwards{page}, 0xFF, seed) == stored;
  const bool sound = CheckWordOfPage(page, seed) == stored;
  Negate(page);
  StoreU16(page, DiskPage::CHECK_WORD_OFFSET, stored);
  return sound;
}

void MaskBlock(ByteSpan block, uint8_t mask) {
  const size_t length = block.size() - CHECK_WORD_SIZE;
  StoreU16(block, length, Mask(block.first(length), mask, 0));
}

bool UnmaskBlock(ByteSpan block, uint8_t mask) {
  const size_t length = block.size() - CHECK_WORD_SIZE;
  return Unmask(block.first(length), mask, 0) == LoadU16(block, length);
}

}  // namespace kestrune::engine
