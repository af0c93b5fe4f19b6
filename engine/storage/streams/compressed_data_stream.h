#pragma once

#include <optional>

#include "engine/storage/streams/data_stream.h"
#include "engine/storage/streams/window_coder.h"

namespace kestrune::engine {

// Stores the bytes through three stages: escapes for runs, here; matches in a window of recent
// bytes; and ranks written as nibbles. Every detail of the three is part of the stored format.
//
// Four or more equal bytes become 172, their count as a varint, and the byte. Outside a run, the
// byte 172 is followed by a 0.
class CompressedDataStream final : public DataStream {
 private:
  void Restart() override;
  size_t Decode(ByteSpan buffer) override;
  void Encode(ByteView data) override;
  void FinishEncoding() override;

  void WriteRun();
  void WriteCount(uint32_t count);
  bool ReadRun();
  std::optional<uint32_t> ReadCount();

  std::optional<WindowEncoder> encoder_;
  std::optional<WindowDecoder> decoder_;

  // The equal bytes that wait to be written or delivered.
  uint8_t run_byte_ = 0;
  uint32_t run_length_ = 0;
};

}  // namespace kestrune::engine
