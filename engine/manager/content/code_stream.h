// A series of 16-bit codes, packed into nibbles in a chain of blocks. See docs/content-format.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/storage/streams/blob.h"
#include "engine/storage/streams/block_address.h"

namespace kestrune::engine {

// A code is stored as a number of one or more nibbles, low half of a byte first:
//
//   | 1 x x x | 1 x x x | 0 x x x |     three bits each, the most significant first
//
// The number 8 starts a run of the previous code, so the codes from 8 on are stored one higher.
class CodeStream {
 public:
  // What is read behind the last code. It cannot be written.
  static constexpr uint16_t END = 0xFFFF;

  // Starts a new chain. It is freed again if the stream is destroyed or reopened before Flush.
  void OpenForWriting(PageStore& store);
  void WriteCode(uint16_t code);
  void WriteCodes(std::span<const uint16_t> codes);

  // Closes the chain and gives its address. Half a byte of padding reads as one more code 0.
  BlockAddress Flush();

  // Reading raises message 48 for a number that is no code and no length of a run.
  void OpenForReading(PageStore& store, const BlockAddress& address);
  uint16_t ReadCode();

  // Fills `codes`, stopping after END. Gives the number delivered.
  size_t ReadCodes(std::span<uint16_t> codes);

  void Close();

 private:
  static constexpr size_t BATCH_BYTES = 256;

  void WriteRepeats();
  void WriteNibbleNumber(uint32_t number);
  void WriteNibble(uint8_t nibble);

  size_t TakePlainCodes(std::span<uint16_t> codes);
  bool StartRun();
  bool HasNumber();
  void UnpackNumbers(ByteView bytes);

  BlobStream blob_;
  uint16_t previous_ = 0;  // The last code, which a run repeats.
  uint32_t repeats_ = 0;   // Of it: not yet written, or not yet delivered.

  std::optional<uint8_t> low_nibble_;  // Written, and waiting for the other half of its byte.

  std::array<uint32_t, 2 * BATCH_BYTES> numbers_;  // Unpacked, and being delivered.
  size_t number_count_ = 0;
  size_t next_number_ = 0;
  uint32_t partial_number_ = 0;  // The front of a number that a batch cut in two.
};

}  // namespace kestrune::engine
