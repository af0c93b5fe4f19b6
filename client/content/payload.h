// A writer and a reader of payloads with the same operations, so that each layout is written down
// once (see layouts.h) and serves both ways.
#pragma once

#include <kbx.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "client/core/api_records.h"
#include "platform/system/bytes.h"

namespace kestrune::client {

class PayloadWriter {
 public:
  static constexpr bool READS = false;

  void U8(uint32_t value) { bytes_.push_back(static_cast<uint8_t>(value)); }
  void Flag(uint32_t value) { U8(value != 0); }
  void U16(uint32_t value) { AppendU16(bytes_, static_cast<uint16_t>(value)); }
  void I16(uint32_t value) { U16(value); }
  void U32(uint32_t value) { AppendU32(bytes_, value); }
  void Skip(size_t count) { bytes_.resize(bytes_.size() + count); }

  void Text(std::string_view text) { AppendBytes(bytes_, AsBytes(text)); }
  // Text that runs up to the last `following` bytes of the payload.
  template <size_t SIZE>
  void TextUpTo(const char (&field)[SIZE], size_t /*following*/) {
    Text(FieldText(field));
  }
  template <size_t SIZE>
  void CountedText(const char (&field)[SIZE]) {
    U8(FieldText(field).size());
    Text(FieldText(field));
  }
  template <size_t SIZE>
  void TerminatedText(const char (&field)[SIZE]) {
    Text(FieldText(field));
    U8(0);
  }

  Bytes& Written() { return bytes_; }

 private:
  Bytes bytes_;
};

// A payload that is too short reads as if zeros followed it.
class PayloadReader {
 public:
  static constexpr bool READS = true;

  explicit PayloadReader(ByteView payload) : rest_(payload) {}

  void U8(auto& value) { value = Take<uint8_t>(); }
  void Flag(auto& value) { value = Take<uint8_t>() != 0; }
  void U16(auto& value) { value = Take<uint16_t>(); }
  void I16(auto& value) { value = Take<int16_t>(); }
  void U32(uint32_t& value) { value = Take<uint32_t>(); }
  void Skip(size_t count) { TakeBytes(count); }

  template <size_t SIZE>
  void TextUpTo(char (&field)[SIZE], size_t following) {
    SetFieldText(field, AsText(TakeUpTo(following)));
  }
  template <size_t SIZE>
  void CountedText(char (&field)[SIZE]) {
    SetFieldText(field, AsText(TakeBytes(Take<uint8_t>())));
  }
  template <size_t SIZE>
  void TerminatedText(char (&field)[SIZE]) {
    const std::string_view text = TextInField(rest_);
    SetFieldText(field, text);
    Skip(text.size() + 1);
  }

  template <typename Number>
  Number Take() {
    uint8_t bytes[sizeof(Number)] = {};
    StoreBytes(bytes, 0, TakeBytes(sizeof bytes));
    return Load<Number>(bytes, 0);
  }
  ByteView TakeBytes(size_t count) {
    const ByteView taken = rest_.first(std::min(count, rest_.size()));
    rest_ = rest_.subspan(taken.size());
    return taken;
  }
  ByteView TakeUpTo(size_t following) {
    return TakeBytes(rest_.size() - std::min(following, rest_.size()));
  }

 private:
  ByteView rest_;
};

}  // namespace kestrune::client
