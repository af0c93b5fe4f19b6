// Compresses a record's content stream into a chain of blocks. See docs/content-format.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/manager/content/code_stream.h"
#include "engine/manager/language/language.h"
#include "engine/manager/language/word_dictionary.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

// Open, Encode any number of times, Finish; then it may be opened again. Any bytes are taken, and
// what is stored does not depend on where the chunks end. A writer that is destroyed before Finish
// leaves no chain behind. `dictionary` and `language` must outlive it.
class RecordWriter {
 public:
  RecordWriter(const WordDictionary& dictionary, const Language& language);

  void Open(PageStore& store);
  void Encode(ByteView bytes);

  // Closes the chain and gives its address.
  BlockAddress Finish();

 private:
  enum class WordCase : uint8_t { PLAIN, CAPITALISED, CAPITALS, MIXED };

  void EncodePending(size_t keep);

  // These three encode the unit at the front of `bytes` and give its length.
  size_t EncodePayload(ByteView bytes);
  size_t EncodeItemHeader(ByteView bytes);
  size_t EncodeText(ByteView bytes);

  void EncodeWord(ByteView word, bool after_blank);
  WordCase LowerWord(ByteView word, ByteSpan lowered) const;
  void WriteWordCode(uint16_t code, bool after_blank, WordCase word_case);
  void WriteLiterals(ByteView bytes);
  void WriteSymbol(uint16_t symbol);
  void SetWordMode(bool word_mode);

  const WordDictionary& dictionary_;
  const Language& language_;
  CodeStream codes_;
  bool word_mode_ = false;
  size_t payload_left_ = 0;
  Bytes pending_;  // Content that waits for what follows it.
};

}  // namespace kestrune::engine
