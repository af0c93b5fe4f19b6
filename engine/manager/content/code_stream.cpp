#include "engine/manager/content/code_stream.h"

#include <algorithm>

#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {
namespace {

constexpr uint32_t GROUP_BITS = 3;
constexpr uint32_t GROUP_MASK = 7;
constexpr uint32_t MORE_GROUPS = 8;
constexpr uint32_t NIBBLE_BITS = 4;
constexpr uint32_t NIBBLE_MASK = 15;

constexpr uint32_t RUN_ESCAPE = 8;
constexpr uint32_t MIN_RUN = 3;
constexpr uint32_t MAX_RUN = 65535;
constexpr uint32_t MAX_NUMBER = 0xFFFF;

uint32_t NumberOfCode(uint16_t code) { return code + (code >= RUN_ESCAPE); }
uint16_t CodeOfNumber(uint32_t number) {
  return static_cast<uint16_t>(number - (number > RUN_ESCAPE));
}

}  // namespace

void CodeStream::Close() {
  previous_ = 0;
  repeats_ = 0;
  low_nibble_.reset();
  number_count_ = next_number_ = 0;
  partial_number_ = 0;
  blob_.Close();
}

void CodeStream::OpenForWriting(PageStore& store) {
  Close();
  blob_.OpenWrite(BlockCategory::RECORD_CONTENT, store);
}

void CodeStream::WriteCode(uint16_t code) {
  if (code == previous_ && repeats_ < MAX_RUN) {
    ++repeats_;
    return;
  }
  if (repeats_ != 0) WriteRepeats();
  WriteNibbleNumber(NumberOfCode(code));
  previous_ = code;
}

void CodeStream::WriteCodes(std::span<const uint16_t> codes) {
  for (const uint16_t code : codes) WriteCode(code);
}

BlockAddress CodeStream::Flush() {
  WriteRepeats();
  if (low_nibble_) WriteNibble(0);
  blob_.Flush();
  const BlockAddress address = blob_.StartAddress();
  Close();
  return address;
}

void CodeStream::WriteRepeats() {
  if (repeats_ >= MIN_RUN) {
    WriteNibbleNumber(RUN_ESCAPE);
    WriteNibbleNumber(repeats_ - MIN_RUN);
  } else {
    for (uint32_t i = 0; i < repeats_; ++i) WriteNibbleNumber(NumberOfCode(previous_));
  }
  repeats_ = 0;
}

// Each group but the last is stored one less, so that no number has two forms.
void CodeStream::WriteNibbleNumber(uint32_t number) {
  uint32_t nibbles = number & GROUP_MASK;  // The one to write first ends up lowest.
  while ((number >>= GROUP_BITS) != 0) {
    nibbles = nibbles << NIBBLE_BITS | MORE_GROUPS | (--number & GROUP_MASK);
  }
  for (; nibbles & MORE_GROUPS; nibbles >>= NIBBLE_BITS) WriteNibble(nibbles & NIBBLE_MASK);
  WriteNibble(static_cast<uint8_t>(nibbles));
}

void CodeStream::WriteNibble(uint8_t nibble) {
  if (low_nibble_) {
    blob_.WriteByte(static_cast<uint8_t>(*low_nibble_ | nibble << NIBBLE_BITS));
    low_nibble_.reset();
  } else {
    low_nibble_ = nibble;
  }
}

void CodeStream::OpenForReading(PageStore& store, const BlockAddress& address) {
  Close();
  blob_.OpenRead(BlockCategory::RECORD_CONTENT, store, address);
}

uint16_t CodeStream::ReadCode() {
  uint16_t code = END;
  ReadCodes({&code, 1});
  return code;
}

size_t CodeStream::ReadCodes(std::span<uint16_t> codes) {
  size_t count = 0;
  while (count < codes.size()) {
    if (repeats_ != 0) {
      codes[count++] = previous_;
      --repeats_;
    } else if (!HasNumber() || (numbers_[next_number_] == RUN_ESCAPE && !StartRun())) {
      codes[count++] = END;
      break;
    } else if (repeats_ == 0) {
      count += TakePlainCodes(codes.subspan(count));
    }
  }
  return count;
}

// Delivers the unpacked numbers up to the next run; the first is none.
size_t CodeStream::TakePlainCodes(std::span<uint16_t> codes) {
  const uint32_t* const numbers = &numbers_[next_number_];
  const size_t limit = std::min(codes.size(), number_count_ - next_number_);
  size_t count = 0;
  for (; count < limit && numbers[count] != RUN_ESCAPE; ++count) {
    codes[count] = CodeOfNumber(numbers[count]);
  }
  next_number_ += count;
  previous_ = codes[count - 1];
  return count;
}

// Takes the escape and the length behind it. False when the data ends between them.
bool CodeStream::StartRun() {
  ++next_number_;
  if (!HasNumber()) return false;
  repeats_ = numbers_[next_number_++] + MIN_RUN;
  return true;
}

bool CodeStream::HasNumber() {
  while (next_number_ == number_count_) {
    if (!blob_.IsOpen() || !blob_.HasMore()) return false;
    const ByteView bytes = blob_.Window().first(std::min(blob_.Window().size(), BATCH_BYTES));
    UnpackNumbers(bytes);
    blob_.Consume(bytes.size());
  }
  return true;
}

// Where a number ends cannot be predicted, so this loop does not branch on it: every nibble stores
// the number so far, and only a last one moves on.
void CodeStream::UnpackNumbers(ByteView bytes) {
  size_t count = 0;
  uint32_t partial = partial_number_, all_bits = 0;
  const auto take = [&](uint32_t nibble) {
    const uint32_t number = partial + (nibble & GROUP_MASK);
    const uint32_t more = nibble >> GROUP_BITS;
    numbers_[count] = number;
    all_bits |= number;
    count += more ^ 1;
    partial = (number + 1) << GROUP_BITS & -more;
  };
  for (const uint8_t byte : bytes) {
    take(byte & NIBBLE_MASK);
    take(byte >> NIBBLE_BITS);
  }
  if (all_bits > MAX_NUMBER) RaiseDamaged();
  partial_number_ = partial;
  number_count_ = count;
  next_number_ = 0;
}

}  // namespace kestrune::engine
