/*
 * Codes a content stream as dictionary words and literals, for RecordReader to expand. Encode
 * gathers bytes and codes them from the front once enough are in sight; Finish codes the rest and
 * closes the chain. Literals and markers share one mode and words have the other, with a switch
 * written between them. Open must come before each record, as it resets the mode and drops bytes
 * left over.
 */
#include "engine/manager/content/record_writer.h"

#include <algorithm>
#include <array>

#include "engine/protocol/content_stream.h"

namespace kestrune::engine {
namespace {

constexpr uint16_t SWITCH_MODE = 0;
constexpr size_t MAX_WORD = 128;

// All that can decide how the front of the content is coded: a blank, a word, and the byte behind.
constexpr size_t LOOK_AHEAD = 1 + MAX_WORD + 1;

}  // namespace

RecordWriter::RecordWriter(const WordDictionary& dictionary, const Language& language)
    : dictionary_(dictionary), language_(language) {}

void RecordWriter::Open(PageStore& store) {
  // The reader starts in its first table, so both sides must begin with literals.
  word_mode_ = false;
  payload_left_ = 0;
  pending_.clear();
  codes_.OpenForWriting(store);
}

void RecordWriter::Encode(ByteView bytes) {
  AppendBytes(pending_, bytes);
  // With 129 bytes held back, whatever is coded has at least 130 in sight, so the codes do not
  // depend on how the content was cut into chunks.
  EncodePending(LOOK_AHEAD - 1);
}

BlockAddress RecordWriter::Finish() {
  EncodePending(0);
  return codes_.Flush();
}

void RecordWriter::EncodePending(size_t keep) {
  // A view into `pending_`, which must not change until the coded front is erased below.
  ByteView rest = pending_;
  while (rest.size() > keep) {
    if (payload_left_ != 0) {
      rest = rest.subspan(EncodePayload(rest));
    } else if (protocol::IsTagByte(rest.front())) {
      rest = rest.subspan(EncodeItemHeader(rest));
    } else {
      rest = rest.subspan(EncodeText(rest));
    }
  }
  pending_.erase(pending_.begin(), pending_.end() - std::ssize(rest));
}

size_t RecordWriter::EncodePayload(ByteView bytes) {
  const size_t length = std::min(bytes.size(), payload_left_);
  WriteLiterals(bytes.first(length));
  payload_left_ -= length;
  return length;
}

size_t RecordWriter::EncodeItemHeader(ByteView bytes) {
  // Only the end of the content can cut a header short.
  const auto header = protocol::ReadItemHeader(bytes);
  // The header counts as payload too, so that both go out as literals: 3 bytes of header and 5 of
  // payload make 8. Of a header cut short, all that is left is taken.
  payload_left_ = header ? header->size + header->payload_length : bytes.size();
  return EncodePayload(bytes);
}

size_t RecordWriter::EncodeText(ByteView bytes) {
  // A single blank is taken together with the word behind it, as a word's code implies one.
  const bool after_blank = bytes[0] == ' ' && bytes.size() > 1 && protocol::IsTextByte(bytes[1]);
  const ByteView text = bytes.subspan(after_blank);
  const size_t length =
      protocol::IsTextByte(text[0]) ? dictionary_.Model().Rule().WordLength(text, MAX_WORD) : 0;
  if (length == 0) {
    WriteLiterals(bytes.first(after_blank + 1));
    return after_blank + 1;
  }
  EncodeWord(text.first(length), after_blank);
  return after_blank + length;
}

void RecordWriter::EncodeWord(ByteView word, bool after_blank) {
  std::array<uint8_t, MAX_WORD> lowered;
  // For MIXED, `lowered` may be filled only in part, and it is not used then.
  WordCase word_case = LowerWord(word, lowered);
  size_t done = 0;
  // A word longer than the dictionary's width may be made of several of its entries.
  while (word_case != WordCase::MIXED && done < word.size()) {
    const auto code = dictionary_.CodeOfWord(AsText({&lowered[done], word.size() - done}));
    if (!code) break;
    WriteWordCode(*code, after_blank, word_case);
    // With a width of 10, a word of 23 letters is coded in steps to 10, 20 and 23. The later
    // pieces follow without a blank, and only the first can be capitalised, while CAPITALS holds
    // for each.
    done = std::min(done + dictionary_.WordWidth(), word.size());
    after_blank = false;
    if (word_case == WordCase::CAPITALISED) word_case = WordCase::PLAIN;
  }
  // Still set only if no code was written that would imply the blank.
  if (after_blank) WriteSymbol(' ');
  WriteLiterals(word.subspan(done));
}

RecordWriter::WordCase RecordWriter::LowerWord(ByteView word, ByteSpan lowered) const {
  size_t changed = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    lowered[i] = language_.Lower(word[i]);
    if (lowered[i] == word[i]) continue;
    // The reader could not tell two capitals of the same small letter apart.
    if (language_.Upper(lowered[i]) != word[i]) return WordCase::MIXED;
    ++changed;
  }
  if (changed == 0) return WordCase::PLAIN;
  // Tested first, so that a single capital letter counts as CAPITALS. "Word" has one change, at
  // its front, and is CAPITALISED; "wOrd" has one elsewhere and is MIXED.
  if (changed == word.size()) return WordCase::CAPITALS;
  return changed == 1 && lowered[0] != word[0] ? WordCase::CAPITALISED : WordCase::MIXED;
}

void RecordWriter::WriteWordCode(uint16_t code, bool after_blank, WordCase word_case) {
  // Markers go in front, as the reader applies them to the next word. They are literal symbols, so
  // between two words a marker costs a switch on either side.
  if (!after_blank) WriteSymbol(MARKER_NO_BLANK);
  if (word_case == WordCase::CAPITALISED) WriteSymbol(MARKER_CAPITALISED);
  if (word_case == WordCase::CAPITALS) WriteSymbol(MARKER_CAPITALS);
  SetWordMode(true);
  codes_.WriteCode(code);
}

void RecordWriter::WriteLiterals(ByteView bytes) {
  for (const uint8_t byte : bytes) WriteSymbol(byte);
}

void RecordWriter::WriteSymbol(uint16_t symbol) {
  // The same code means something else in word mode, so the switch must come first.
  SetWordMode(false);
  codes_.WriteCode(dictionary_.Model().LiteralCode(symbol));
}

void RecordWriter::SetWordMode(bool word_mode) {
  // Written only on a change, since the reader toggles at each switch and a needless one would
  // turn the modes around.
  if (word_mode_ != word_mode) codes_.WriteCode(SWITCH_MODE);
  word_mode_ = word_mode;
}

}  // namespace kestrune::engine
