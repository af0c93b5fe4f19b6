#include "engine/manager/content/record_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kestrune::engine {
namespace {

constexpr uint8_t MarkerBit(uint16_t marker) { return 1 << (marker - MARKER_NO_BLANK); }

}  // namespace

RecordReader::RecordReader(const WordDictionary& dictionary, const Language& language)
    : dictionary_(dictionary), language_(language) {}

void RecordReader::Open(PageStore& store, const BlockAddress& address) {
  Close();
  codes_.OpenForReading(store, address);
  ended_ = false;
}

void RecordReader::Close() {
  ended_ = true;
  word_mode_ = false;
  markers_ = 0;
  pending_ = {};
  codes_.Close();
}

size_t RecordReader::ReadText(ByteSpan buffer) {
  size_t count = 0;
  while (count < buffer.size()) {
    const ByteView piece = ReadPiece();
    if (piece.empty()) break;
    const size_t taken = std::min(piece.size(), buffer.size() - count);
    StoreBytes(buffer, count, piece.first(taken));
    pending_ = piece.subspan(taken);
    count += taken;
  }
  return count;
}

ByteView RecordReader::ReadPiece() {
  while (pending_.empty() && !ended_) ExpandCodes();
  return std::exchange(pending_, {});
}

void RecordReader::ExpandCodes() {
  std::array<uint16_t, CODES_PER_PIECE> buffer;
  const std::span codes(buffer.data(), codes_.ReadCodes(buffer));
  const TextModel& model = dictionary_.Model();
  const size_t word_count = dictionary_.WordCount();
  bool word_mode = word_mode_;
  uint8_t markers = markers_;
  uint8_t* out = text_.data();

  // A code outside its table, END included, stands for nothing.
  for (const uint16_t code : codes) {
    if (code == 0) {
      word_mode = !word_mode;
    } else if (word_mode) {
      if (code <= word_count) out = ExpandWord(code, markers, out);
      markers = 0;
    } else if (code < TextModel::LITERAL_CODE_COUNT) {
      const uint16_t symbol = model.Symbol(code);
      if (symbol < MARKER_NO_BLANK) {
        *out++ = static_cast<uint8_t>(symbol);
      } else {
        markers |= MarkerBit(symbol);
      }
    }
  }

  word_mode_ = word_mode;
  markers_ = markers;
  pending_ = ByteView(text_.data(), out);
  ended_ = codes.back() == CodeStream::END;
  if (ended_) codes_.Close();
}

// Writes at most MAX_CODE_TEXT bytes, and gives the end of those that count.
inline uint8_t* RecordReader::ExpandWord(uint16_t code, uint8_t markers, uint8_t* out) const {
  const WordDictionary::Entry& entry = dictionary_.EntryOfCode(code);
  *out = ' ';
  out += !(markers & MarkerBit(MARKER_NO_BLANK));
  std::memcpy(out, entry.letters.data(), entry.letters.size());
  if (markers & MarkerBit(MARKER_CAPITALS)) {
    for (size_t i = 0; i < entry.length; ++i) out[i] = language_.Upper(out[i]);
  } else if (markers & MarkerBit(MARKER_CAPITALISED)) {
    *out = language_.Upper(*out);
  }
  return out + entry.length;
}

}  // namespace kestrune::engine
