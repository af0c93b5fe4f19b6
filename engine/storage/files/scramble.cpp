#include "engine/storage/files/scramble.h"

#include <cstring>

namespace kestrune::engine {
namespace {

constexpr size_t CHECK_WORD_SIZE = 2;
constexpr size_t CRC_BITS = 16;

// Four 64-bit lanes: one AVX2 register, or two SSE2 ones.
using Lanes = uint64_t __attribute__((vector_size(32)));

constexpr size_t CHUNK = 1024;
constexpr size_t CHUNK_VECTORS = CHUNK / sizeof(Lanes);
constexpr size_t BITS_PER_LANE = 64;

// For each 32 bytes of a chunk, and each bit of the word, the bits of those bytes that reach it.
using ChunkMasks = std::array<std::array<Lanes, CRC_BITS>, CHUNK_VECTORS>;

// A check word taken over a chunk of bytes is linear in its starting value and in the bits of the
// chunk. So bit k of what the chunk adds is the parity of the chunk's bits under a fixed mask: the
// set of the bits that reach bit k. An AND and an XOR for each of the 16 bits, 32 bytes at a time,
// beat a table look-up for each byte. The bytes are taken from the chunk's end to its start, and
// the first `skipped` bytes of it are left out.
class ChunkCheck {
 public:
  explicit ChunkCheck(size_t skipped) {
    for (size_t bit = 0; bit < 8; ++bit) {
      auto reached = static_cast<uint16_t>(1 << bit);  // What this bit of a byte makes of the word.
      for (size_t offset = skipped; offset < CHUNK; ++offset) {
        const uint64_t lane_bit = uint64_t{1} << (offset * 8 % BITS_PER_LANE + bit);
        const size_t lane = offset % sizeof(Lanes) / sizeof(uint64_t);
        for (size_t k = 0; k < CRC_BITS; ++k) {
          Lanes& mask = masks_[offset / sizeof(Lanes)][k];
          if (reached >> k & 1) mask[lane] |= lane_bit;
        }
        reached = UpdateCrc(reached, 0);
      }
    }
    // What each bit of the word before the chunk makes of it; a byte of it makes their sum.
    std::array<uint16_t, CRC_BITS> carried;
    for (size_t k = 0; k < CRC_BITS; ++k) {
      auto crc = static_cast<uint16_t>(1 << k);
      for (size_t step = skipped; step < CHUNK; ++step) crc = UpdateCrc(crc, 0);
      carried[k] = crc;
    }
    for (unsigned byte = 0; byte < 256; ++byte) {
      for (size_t half = 0; half < across_.size(); ++half) {
        for (size_t bit = 0; bit < 8; ++bit) {
          if (byte >> bit & 1) across_[half][byte] ^= carried[8 * half + bit];
        }
      }
    }
  }

  // The check word after the chunk, from the one before it.
  uint16_t Take(const uint8_t* chunk, uint16_t crc) const;

 private:
  ChunkMasks masks_{};
  std::array<std::array<uint16_t, 256>, 2> across_{};  // By the word's low byte, and its high one.
};

// Eight bits of the word at a time, so that their sums and the bytes fit the sixteen vector
// registers. Cloned for AVX2, which halves the instructions, and picked by the processor at load.
[[gnu::target_clones("avx2", "default")]] uint16_t ParitiesOf(const uint8_t* chunk,
                                                              const ChunkMasks& masks) {
  constexpr size_t BITS_AT_A_TIME = 8;
  unsigned word = 0;
  for (size_t first = 0; first < CRC_BITS; first += BITS_AT_A_TIME) {
    std::array<Lanes, BITS_AT_A_TIME> sums{};
    for (size_t q = 0; q < CHUNK_VECTORS; ++q) {
      Lanes bits;
      std::memcpy(&bits, chunk + q * sizeof(Lanes), sizeof(Lanes));
#pragma GCC unroll 8
      for (size_t k = 0; k < BITS_AT_A_TIME; ++k) sums[k] ^= bits & masks[q][first + k];
    }
    for (size_t k = 0; k < BITS_AT_A_TIME; ++k) {
      const Lanes& sum = sums[k];
      const auto parity =
          static_cast<unsigned>(__builtin_parityll(sum[0] ^ sum[1] ^ sum[2] ^ sum[3]));
      word |= parity << (first + k);
    }
  }
  return static_cast<uint16_t>(word);
}

uint16_t ChunkCheck::Take(const uint8_t* chunk, uint16_t crc) const {
  return across_[0][crc & 0xFF] ^ across_[1][crc >> 8] ^ ParitiesOf(chunk, masks_);
}

static_assert(DISK_PAGE_SIZE % CHUNK == 0);
const ChunkCheck WHOLE_CHUNK(0);
const ChunkCheck FIRST_CHUNK(CHECK_WORD_SIZE);  // It leaves out the check word.

// From the last chunk of the page to the first.
uint16_t CheckWordOfPage(PageView page, uint16_t crc) {
  for (size_t start = DISK_PAGE_SIZE - CHUNK; start > 0; start -= CHUNK) {
    crc = WHOLE_CHUNK.Take(&page[start], crc);
  }
  return FIRST_CHUNK.Take(&page[0], crc);
}

// The check word too: a loop over the whole page is one that the compiler turns into vector code.
[[gnu::target_clones("avx2", "default")]] void Negate(PageBytes page) {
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
