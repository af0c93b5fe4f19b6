#include "engine/storage/files/scramble.h"

#include <cstring>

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

constexpr size_t HALF = DISK_PAGE_SIZE / 2;

// What a check word makes of itself over the bytes of the lower half: by its low byte, and by its
// high one.
constexpr auto ACROSS_LOWER_HALF = [] {
  std::array<std::array<uint16_t, 256>, 2> tables{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (size_t half = 0; half < tables.size(); ++half) {
      auto crc = static_cast<uint16_t>(byte << (8 * half));
      for (size_t step = 0; step < HALF - CHECK_WORD_SIZE; ++step) crc = UpdateCrc(crc, 0);
      tables[half][byte] = crc;
    }
  }
  return tables;
}();

// The bytes are loaded eight at a time, so that the look-ups are all that waits on memory.
uint16_t TakeStride(const uint8_t* bytes, uint16_t crc) {
  std::array<uint64_t, STRIDE / 8> words;
  std::memcpy(words.data(), bytes, STRIDE);
  unsigned sum = 0;
#pragma GCC unroll 16
  for (size_t i = 0; i < STRIDE; ++i) sum ^= LATER[i][words[i / 8] >> (8 * (i % 8)) & 0xFF];
  return static_cast<uint16_t>(sum ^ LATER[STRIDE][crc & 0xFF] ^ LATER[STRIDE + 1][crc >> 8]);
}

// The two halves are taken side by side, the lower from 0, and the upper's word is then carried
// across the lower half: two chains of look-ups that do not wait for each other.
uint16_t CheckWordOfPage(PageView page, uint16_t crc) {
  uint16_t upper = crc, lower = 0;
  size_t top = DISK_PAGE_SIZE;
  for (size_t strides = HALF / STRIDE - 1; strides-- > 0; top -= STRIDE) {
    upper = TakeStride(&page[top - STRIDE], upper);
    lower = TakeStride(&page[top - HALF - STRIDE], lower);
  }
  upper = TakeStride(&page[top - STRIDE], upper);
  for (size_t end = top - HALF; end > CHECK_WORD_SIZE;) lower = UpdateCrc(lower, page[--end]);
  return ACROSS_LOWER_HALF[0][upper & 0xFF] ^ ACROSS_LOWER_HALF[1][upper >> 8] ^ lower;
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
