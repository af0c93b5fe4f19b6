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

constexpr uint32_t MIN_RUN = 3;
constexpr uint32_t MAX_RUN = 65535;
constexpr uint32_t MAX_NUMBER = 0xFFFF;

// What a byte does to `partial`, the front of a number that the bytes before it have begun. Each
// nibble gives the number so far, which counts if it is the last nibble. The front is kept, moved
// up by a group or two, only where the nibbles before do not end it: a mask rather than a product,
// which would make each byte wait longer for the one before.
struct ByteStep {
  uint8_t low_ends, ends;  // How many numbers end with the low nibble, and with the whole byte.
  // The second number is (partial << 3 & high_keeps) + high, the new front
  // (partial << 6 & next_keeps) + next, where a keep of 1 is every bit.
  uint8_t high_keeps, next_keeps;
  uint16_t high, next;
};

constexpr auto BYTE_STEPS = [] {
  std::array<ByteStep, 256> steps{};
  for (uint32_t byte = 0; byte < steps.size(); ++byte) {
    const bool low_more = byte & MORE_GROUPS, high_more = byte >> NIBBLE_BITS & MORE_GROUPS;
    ByteStep& step = steps[byte];
    step.low_ends = !low_more;
    step.ends = !low_more + !high_more;
    step.high_keeps = low_more;
    step.high =
        low_more * ((byte & GROUP_MASK) + 1) << GROUP_BITS | (byte >> NIBBLE_BITS & GROUP_MASK);
    step.next_keeps = low_more && high_more;
    step.next = high_more * (step.high + 1) << GROUP_BITS;
  }
  return steps;
}();

// Unpacks `bytes` into `numbers`, which has room for two for each byte, and gives how many end
// there. `partial` is the front of a number that the bytes before began, and of one that they end
// in. Where a number ends cannot be predicted, so this loop does not branch on it: every nibble
// stores the number so far, and only a last one moves on.
template <typename Number>
size_t Unpack(ByteView bytes, Number* __restrict numbers, uint32_t& partial) {
  size_t count = 0;
  uint32_t front = partial, all_bits = 0;
  for (const uint8_t byte : bytes) {
    const ByteStep& step = BYTE_STEPS[byte];
    const uint32_t low = front + (byte & GROUP_MASK);
    const uint32_t high = (front << GROUP_BITS & -uint32_t{step.high_keeps}) + step.high;
    numbers[count] = static_cast<Number>(low);
    numbers[count + step.low_ends] = static_cast<Number>(high);
    count += step.ends;
    all_bits |= low | high;
    front = (front << 2 * GROUP_BITS & -uint32_t{step.next_keeps}) + step.next;
  }
  if (all_bits > MAX_NUMBER) RaiseDamaged();
  partial = front;
  return count;
}

}  // namespace

void CodeStream::Close() {
  ClearCodes();
  blob_.Close();
}

void CodeStream::ClearCodes() {
  previous_ = 0;
  repeats_ = 0;
  low_nibble_.reset();
  number_count_ = next_number_ = 0;
  partial_number_ = 0;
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

void CodeStream::OpenNextForReading(PageStore& store, const BlockAddress& address) {
  ClearCodes();
  blob_.OpenNextRead(BlockCategory::RECORD_CONTENT, store, address);
}

uint16_t CodeStream::ReadCode() {
  uint16_t code = END;
  ReadCodes(1, [&](uint16_t next) { code = next; });
  return code;
}

bool CodeStream::ReadMoreCodes(Codes& codes) {
  const size_t size = codes.size();
  while (repeats_ == 0 && next_number_ == number_count_) {
    // All that was unpacked is taken: the stream ends with its bytes.
    if (!blob_.IsOpen() || !blob_.HasMore()) return false;
    if (!UnpackCodes(codes)) break;
    if (codes.size() != size) return true;
  }
  if (!HasCode()) return false;
  if (repeats_ != 0) {
    codes.insert(codes.end(), repeats_, previous_);
    repeats_ = 0;
  } else {
    TakeNumbers(codes);
  }
  return true;
}

// The numbers unpacked and not yet taken, up to a run: after a batch in which one lies.
void CodeStream::TakeNumbers(Codes& codes) {
  const uint32_t* const first = numbers_.data() + next_number_;
  const uint32_t* const last = numbers_.data() + number_count_;
  const uint32_t* const end = std::find(first, last, RUN_ESCAPE);
  for (const uint32_t* number = first; number != end; ++number) {
    codes.push_back(CodeOfNumber(*number));
  }
  previous_ = codes.back();
  next_number_ += end - first;
}

// A group at a time, in a loop without branches that the compiler turns into vector code, and into
// vectors as wide as the group where the processor has them: each of the group notes a run for
// itself, so that the notes are joined once, behind the loop. Records are short, so a part group at
// the end would cost as much as the whole ones.
[[gnu::target_clones("avx2", "default")]] bool CodeStream::NumbersToCodes(
    std::span<uint16_t> numbers) {
  std::array<uint16_t, CODE_GROUP> runs{};
  for (size_t i = 0; i < numbers.size(); i += CODE_GROUP) {
    for (size_t k = 0; k < CODE_GROUP; ++k) {
      runs[k] |= numbers[i + k] == RUN_ESCAPE;
      numbers[i + k] = CodeOfNumber(numbers[i + k]);
    }
  }
  return std::ranges::any_of(runs, [](uint16_t run) { return run != 0; });
}

// Unpacks the next batch of bytes straight into codes, where no run lies in it. False, with nothing
// taken, where one does: the numbers are then unpacked to be taken up to it.
bool CodeStream::UnpackCodes(Codes& codes) {
  const ByteView bytes = blob_.Window().first(std::min(blob_.Window().size(), BATCH_BYTES));
  const size_t size = codes.size();
  codes.resize(size + 2 * bytes.size() + CODE_GROUP);
  uint16_t* __restrict const out = &codes[size];
  uint32_t partial = partial_number_;
  const size_t count = Unpack(bytes, out, partial);
  // The last group is filled out with zeros, which are codes as they stand and start no run.
  std::fill_n(out + count, CODE_GROUP, 0);
  if (NumbersToCodes({out, (count + CODE_GROUP - 1) / CODE_GROUP * CODE_GROUP})) {
    codes.resize(size);
    return false;
  }
  codes.resize(size + count);
  if (count != 0) previous_ = codes.back();
  partial_number_ = partial;
  blob_.Consume(bytes.size());
  return true;
}

// Starts the run that comes next, if one does. The data may end between its escape and its length.
bool CodeStream::HasCode() {
  if (repeats_ != 0) return true;
  if (!HasNumber()) return false;
  if (numbers_[next_number_] != RUN_ESCAPE) return true;
  ++next_number_;
  const std::optional<uint32_t> length = ReadNibbleNumber();
  if (length) repeats_ = *length + MIN_RUN;
  return length.has_value();
}

std::optional<uint32_t> CodeStream::ReadNibbleNumber() {
  if (!HasNumber()) return std::nullopt;
  return numbers_[next_number_++];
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

void CodeStream::UnpackNumbers(ByteView bytes) {
  number_count_ = Unpack(bytes, numbers_.data(), partial_number_);
  next_number_ = 0;
}

}  // namespace kestrune::engine
