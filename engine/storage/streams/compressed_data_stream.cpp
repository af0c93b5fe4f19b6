/*
 * Folds runs of equal bytes into escape codes on the way to the window encoder, and expands them
 * on the way back. Encode and Decode share one pending run, a byte and a count, which survives
 * from call to call, so a run may cross the borders of the caller's buffers. Restart must come
 * first, since it builds the one coder that fits the chain's direction and clears that run.
 */
#include "engine/storage/streams/compressed_data_stream.h"

#include <algorithm>

#include "engine/storage/streams/varint.h"

namespace kestrune::engine {
namespace {

constexpr uint8_t ESCAPE = 172;
constexpr uint32_t MIN_RUN = 4;

}  // namespace

void CompressedDataStream::Restart() {
  encoder_.reset();
  decoder_.reset();
  if (Chain().IsWriting()) {
    encoder_.emplace(Chain());
  } else {
    decoder_.emplace(Chain());
  }
  run_byte_ = 0;
  run_length_ = 0;
}

void CompressedDataStream::Encode(ByteView data) {
  for (const uint8_t byte : data) {
    if (byte != run_byte_) {
      WriteRun();
      run_byte_ = byte;
    }
    ++run_length_;
  }
}

void CompressedDataStream::FinishEncoding() {
  // The last run is still pending here, as Encode writes a run only when a different byte follows.
  WriteRun();
  encoder_->Finish();
}

// Five 65s go out as 172, 5, 65. Three 172s are too short for a run and go out as 172, 0, 172, 0,
// 172, 0. Either way the length ends at 0, from which Encode counts the next byte.
void CompressedDataStream::WriteRun() {
  if (run_length_ >= MIN_RUN) {
    encoder_->EncodeByte(ESCAPE);
    WriteCount(std::exchange(run_length_, 0));
    encoder_->EncodeByte(run_byte_);
  }
  for (; run_length_ > 0; --run_length_) {
    encoder_->EncodeByte(run_byte_);
    if (run_byte_ == ESCAPE) WriteCount(0);
  }
}

void CompressedDataStream::WriteCount(uint32_t count) {
  std::array<uint8_t, MAX_VARINT_SIZE> code;
  const size_t size = WriteVarint(count, code);
  for (size_t i = 0; i < size; ++i) encoder_->EncodeByte(code[i]);
}

size_t CompressedDataStream::Decode(ByteSpan buffer) {
  if (!decoder_) return 0;
  size_t delivered = 0;
  while (delivered < buffer.size() && (run_length_ > 0 || ReadRun())) {
    const size_t count = std::min<size_t>(run_length_, buffer.size() - delivered);
    std::fill_n(&buffer[delivered], count, run_byte_);
    delivered += count;
    run_length_ -= static_cast<uint32_t>(count);
  }
  return delivered;
}

// A plain byte is a run of one. False at the end of the data.
bool CompressedDataStream::ReadRun() {
  int byte = decoder_->DecodeByte();
  uint32_t length = 1;
  if (byte == ESCAPE) {
    const std::optional<uint32_t> count = ReadCount();
    if (!count) return false;
    // A count of 0 leaves the escape itself as a single plain byte.
    if (*count != 0) {
      length = *count;
      byte = decoder_->DecodeByte();
    }
  }
  if (byte == BlobStream::END_OF_DATA) return false;
  run_byte_ = static_cast<uint8_t>(byte);
  run_length_ = length;
  return true;
}

std::optional<uint32_t> CompressedDataStream::ReadCount() {
  std::array<uint8_t, MAX_VARINT_SIZE> code{};
  for (uint8_t& group : code) {
    const int byte = decoder_->DecodeByte();
    if (byte == BlobStream::END_OF_DATA) return std::nullopt;
    group = static_cast<uint8_t>(byte);
    // If all five bytes carry the flag, ReadVarint raises the damage.
    if ((group & VARINT_MORE) == 0) break;
  }
  ByteView in = code;
  return ReadVarint(in);
}

}  // namespace kestrune::engine
