// A series of 16-bit codes, packed into nibbles in a chain of blocks. See docs/content-format.md.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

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

  // Codes as they are read, many at a time. Growing them leaves the new codes unset, as the stream
  // unpacks a batch in place, into room for the most codes that its bytes can hold.
  template <typename T>
  struct UnsetOnGrowth : std::allocator<T> {
    template <typename U>
    struct rebind {
      using other = UnsetOnGrowth<U>;
    };
    template <typename U>
    void construct(U* place) noexcept {
      ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args>
    void construct(U* place, Args&&... args) {
      ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
  };
  using Codes = std::vector<uint16_t, UnsetOnGrowth<uint16_t>>;

  // Starts a new chain. It is freed again if the stream is destroyed or reopened before Flush.
  void OpenForWriting(PageStore& store);
  void WriteCode(uint16_t code);
  void WriteCodes(std::span<const uint16_t> codes);

  // Closes the chain and gives its address. Half a byte of padding reads as one more code 0.
  BlockAddress Flush();

  // Reading raises message 48 for a number that is no code and no length of a run.
  void OpenForReading(PageStore& store, const BlockAddress& address);
  // The same for a reader of record after record, as BlobStream::OpenNextRead says.
  void OpenNextForReading(PageStore& store, const BlockAddress& address);
  uint16_t ReadCode();

  // Hands some of the next codes to `take`: at most `most`, and none only at the end. Gives how
  // many.
  template <typename Take>
  size_t ReadCodes(size_t most, Take take) {
    if (!HasCode()) return 0;
    if (repeats_ != 0) {
      --repeats_;
      take(previous_);
      return 1;
    }
    const uint32_t* const first = &numbers_[next_number_];
    const uint32_t* const end = first + std::min(most, number_count_ - next_number_);
    const uint32_t* number = first;
    for (; number != end && *number != RUN_ESCAPE; ++number) take(CodeOfNumber(*number));
    previous_ = CodeOfNumber(number[-1]);
    next_number_ += number - first;
    return number - first;
  }

  // Appends some of the next codes to `codes`: at least one, unless none are left, which gives
  // false.
  bool ReadMoreCodes(Codes& codes);

  void Close();

 private:
  static constexpr size_t BATCH_BYTES = 256;
  static constexpr uint32_t RUN_ESCAPE = 8;

  static uint32_t NumberOfCode(uint16_t code) { return code + (code >= RUN_ESCAPE); }
  static uint16_t CodeOfNumber(uint32_t number) {
    return static_cast<uint16_t>(number - (number > RUN_ESCAPE));
  }

  // Forgets the codes of the chain, and leaves the chain to the blob stream.
  void ClearCodes();
  void WriteRepeats();
  void WriteNibbleNumber(uint32_t number);
  void WriteNibble(uint8_t nibble);

  bool HasCode();
  std::optional<uint32_t> ReadNibbleNumber();
  bool HasNumber();
  void UnpackNumbers(ByteView bytes);
  bool UnpackCodes(Codes& codes);
  void TakeNumbers(Codes& codes);
  // Turns numbers into the codes that they are, and tells whether one of them starts a run. They
  // are taken in whole groups of so many.
  static constexpr size_t CODE_GROUP = 16;
  static bool NumbersToCodes(std::span<uint16_t> numbers);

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
