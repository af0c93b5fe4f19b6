#include "engine/storage/files/scramble.h"

#include <cstring>

namespace kestrune::engine {
namespace {

constexpr size_t CHECK_WORD_SIZE = 2;
constexpr size_t CRC_BITS = 16;

// One step of the check word is `crc = Advance(crc) ^ byte`, and Advance is linear: a 16 by 16
// matrix A over GF(2). So a byte taken e steps before the end adds A^e of itself to the word. This
// A has rank 11, and from its second power on its powers repeat every 16 steps: A^18 = A^2. So
// every byte but the last two taken adds through one of 16 maps, chosen by its offset modulo 16,
// and the page can be folded into 16 bytes by XOR before any map is applied.
constexpr size_t PERIOD = 16;
constexpr size_t FIRST_REPEATING_POWER = 2;

constexpr uint16_t Advance(uint16_t crc) { return UpdateCrc(crc, 0); }

// What each of the 16 bits of a word becomes after `steps` steps.
using Columns = std::array<uint16_t, CRC_BITS>;

constexpr Columns Power(size_t steps) {
  Columns columns{};
  for (size_t bit = 0; bit < CRC_BITS; ++bit) {
    auto crc = static_cast<uint16_t>(1 << bit);
    for (size_t step = 0; step < steps; ++step) crc = Advance(crc);
    columns[bit] = crc;
  }
  return columns;
}

static_assert(Power(FIRST_REPEATING_POWER + PERIOD) == Power(FIRST_REPEATING_POWER));

// By the value of the low byte of a word, and of its high byte: what those bits become.
using ByteMap = std::array<std::array<uint16_t, 256>, 2>;

constexpr ByteMap MapOf(const Columns& columns) {
  ByteMap map{};
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (size_t half = 0; half < map.size(); ++half) {
      for (size_t bit = 0; bit < 8; ++bit) {
        if (byte >> bit & 1) map[half][byte] ^= columns[8 * half + bit];
      }
    }
  }
  return map;
}

// The bytes from offset 4 on, worked from the last to offset 2, are taken at least two steps before
// the end; the byte at offset 4 + r + 16 n exactly 2 + r + 16 n steps before it.
constexpr size_t FOLDED_START = CHECK_WORD_SIZE + FIRST_REPEATING_POWER;
constexpr size_t TAKEN_BYTES = DISK_PAGE_SIZE - CHECK_WORD_SIZE;

const auto FOLDED_MAPS = [] {
  std::array<std::array<uint16_t, 256>, PERIOD> maps{};
  for (size_t offset = FOLDED_START; offset < FOLDED_START + PERIOD; ++offset) {
    maps[offset % PERIOD] = MapOf(Power(offset - CHECK_WORD_SIZE))[0];
  }
  return maps;
}();
const ByteMap SEED_MAP = MapOf(Power(TAKEN_BYTES));

using Lanes = std::array<uint8_t, PERIOD>;

// The bytes from offset 16 on, folded into 16 lanes by XOR: a byte's lane is its offset modulo 16.
// The bytes of a page that is read back are negated as they are taken, so that it is passed over
// once.
[[gnu::target_clones("avx2", "default")]] Lanes Fold(uint8_t* bytes, bool negate) {
  using Vector = uint8_t __attribute__((vector_size(2 * PERIOD)));
  Vector sum{};
  for (size_t offset = 2 * PERIOD; offset < DISK_PAGE_SIZE; offset += sizeof(Vector)) {
    Vector block;
    std::memcpy(&block, bytes + offset, sizeof(block));
    sum ^= block;
    if (negate) {
      block = -block;
      std::memcpy(bytes + offset, &block, sizeof(block));
    }
  }
  Lanes lanes;
  for (size_t lane = 0; lane < PERIOD; ++lane) {
    uint8_t& byte = bytes[PERIOD + lane];
    lanes[lane] = sum[lane] ^ sum[PERIOD + lane] ^ byte;
    if (negate) byte = static_cast<uint8_t>(-byte);
  }
  return lanes;
}

// The check word of the stored bytes, from the page's folded lanes and its first 16 bytes, worked
// from the last byte to the third and starting from `crc`.
uint16_t CheckWordOf(Lanes lanes, const uint8_t* head, uint16_t crc) {
  for (size_t offset = FOLDED_START; offset < PERIOD; ++offset) lanes[offset] ^= head[offset];
  uint16_t word = SEED_MAP[0][crc & 0xFF] ^ SEED_MAP[1][crc >> 8];
  for (size_t lane = 0; lane < PERIOD; ++lane) word ^= FOLDED_MAPS[lane][lanes[lane]];
  // The last two bytes taken: one step before the end, and at it.
  return word ^ Advance(head[CHECK_WORD_SIZE + 1]) ^ head[CHECK_WORD_SIZE];
}

// A loop over the whole page is one that the compiler turns into vector code.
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
  if (mode == ScrambleMode::A) {
    StoreU16(page, DiskPage::CHECK_WORD_OFFSET, Mask(Backwards{page}, 0xFF, seed));
    return;
  }
  Negate(page);
  StoreU16(page, DiskPage::CHECK_WORD_OFFSET,
           CheckWordOf(Fold(page.data(), false), page.data(), seed));
}

bool UnscramblePage(PageBytes page, ScrambleMode mode, uint16_t seed) {
  const uint16_t stored = LoadU16(page, DiskPage::CHECK_WORD_OFFSET);
  if (mode == ScrambleMode::A) return Unmask(Backwards{page}, 0xFF, seed) == stored;
  Lanes head;
  std::memcpy(head.data(), page.data(), PERIOD);
  const bool sound = CheckWordOf(Fold(page.data(), true), head.data(), seed) == stored;
  for (size_t offset = CHECK_WORD_SIZE; offset < PERIOD; ++offset) {
    page[offset] = static_cast<uint8_t>(-page[offset]);
  }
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
