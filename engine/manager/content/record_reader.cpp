/*
 * Turns the codes of a record back into bytes. ReadText draws on ReadPiece, which hands out
 * pending_ and has ExpandCodes refill it from the next codes, up to 256 at a time. Mode and
 * markers are kept between batches, so one may end between a marker and its word.
 */
#include "engine/manager/content/record_reader.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kestrune::engine {
namespace {

constexpr uint8_t NO_BLANK = WordDictionary::MarkerBit(MARKER_NO_BLANK);
constexpr uint8_t CAPITALISED = WordDictionary::MarkerBit(MARKER_CAPITALISED);
constexpr uint8_t CAPITALS = WordDictionary::MarkerBit(MARKER_CAPITALS);

// Writes at most MAX_CODE_TEXT bytes, and gives the end of those that count.
uint8_t* Expand(const WordDictionary::Entry& entry, bool after_blank, uint8_t* out) {
  const size_t length = entry.length;
  *out = ' ';
  // The blank is written in any case, and the letters overwrite it if it is not wanted.
  out += after_blank;
  // All of the letter field is copied, whatever the length, so each code needs room for the
  // longest entry. The next code overwrites the surplus.
  std::memcpy(out, entry.letters.data(), entry.letters.size());
  return out + length;
}

}  // namespace

RecordReader::RecordReader(const WordDictionary& dictionary, const Language& language)
    : dictionary_(dictionary), language_(language) {}

void RecordReader::Open(PageStore& store, const BlockAddress& address) {
  Close();
  codes_.OpenForReading(store, address);
  ended_ = false;
}

void RecordReader::OpenNext(PageStore& store, const BlockAddress& address) {
  ClearText();
  codes_.OpenNextForReading(store, address);
  ended_ = false;
}

void RecordReader::Close() {
  ClearText();
  codes_.Close();
}

void RecordReader::ClearText() {
  ended_ = true;
  table_ = 0;
  markers_ = 0;
  pending_ = {};
}

size_t RecordReader::ReadText(ByteSpan buffer) {
  size_t count = 0;
  while (count < buffer.size()) {
    const ByteView piece = ReadPiece();
    if (piece.empty()) break;
    const size_t taken = std::min(piece.size(), buffer.size() - count);
    StoreBytes(buffer, count, piece.first(taken));
    // What did not fit waits for the next call.
    pending_ = piece.subspan(taken);
    count += taken;
  }
  return count;
}

// A batch may yield no bytes at all, so it repeats until there are some or the codes end.
ByteView RecordReader::ReadPiece() {
  while (pending_.empty() && !ended_) ExpandCodes();
  return std::exchange(pending_, {});
}

void RecordReader::ExpandCodes() {
  const std::span<const WordDictionary::Entry> entries = dictionary_.Entries();
  const size_t table_size = dictionary_.TableSize();
  size_t table = table_;
  uint8_t markers = markers_;
  uint8_t* out = text_.data();

  // Words, literals and switches follow each other unpredictably, so all take the same steps.
  const auto expand = [&](uint16_t code) {
    if (code >= table_size) return;
    const WordDictionary::Entry& entry = entries[table + code];
    // Code 0 swaps the two tables, which lie one behind the other: with a size of 1000, `table`
    // goes from 0 to 1000 and back.
    table ^= table_size & -size_t{code == 0};
    // The product is nonzero only for a word with markers waiting. They are cleared as they are
    // used, so they hold for one word.
    if (markers * entry.is_word != 0) [[unlikely]] {
      out = ExpandMarkedWord(entry, std::exchange(markers, 0), out);
    } else {
      markers |= entry.marker_bit;
      out = Expand(entry, entry.is_word, out);
    }
  };
  for (size_t room = CODES_PER_PIECE; room > 0 && !ended_;) {
    const size_t count = codes_.ReadCodes(room, expand);
    room -= count;
    // ReadCodes may give fewer codes than asked, but none only at the end.
    ended_ = count == 0;
  }

  table_ = table;
  markers_ = markers;
  pending_ = ByteView(text_.data(), out);
  // The piece lies in `text_`, so it outlasts the closing.
  if (ended_) codes_.Close();
}

inline uint8_t* RecordReader::ExpandMarkedWord(const WordDictionary::Entry& entry, uint8_t markers,
                                               uint8_t* out) const {
  uint8_t* const end = Expand(entry, !(markers & NO_BLANK), out);
  // Counted from the end, so that a blank in front is left out.
  uint8_t* const word = end - entry.length;
  if (markers & CAPITALS) {
    std::transform(word, end, word, [this](uint8_t letter) { return language_.Upper(letter); });
  } else if (markers & CAPITALISED) {
    *word = language_.Upper(*word);
  }
  return end;
}

}  // namespace kestrune::engine
