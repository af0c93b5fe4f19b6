// Expands a record's stored content into its content stream. See docs/content-format.md.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/manager/content/code_stream.h"
#include "engine/manager/language/language.h"
#include "engine/manager/language/word_dictionary.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

// One reader serves any number of records in turn. `dictionary` and `language` must outlive it.
// Damaged content raises message 48 or reads as other bytes.
class RecordReader {
 public:
  RecordReader(const WordDictionary& dictionary, const Language& language);

  // Starts at the front of the content stored at `address`, leaving any that was open.
  void Open(PageStore& store, const BlockAddress& address);
  // The same for a reader of record after record, which keeps the page of the last content if
  // the next begins there: as BlobStream::OpenNextRead says, nothing may change the store between
  // them but a commit.
  void OpenNext(PageStore& store, const BlockAddress& address);

  // Lets go of the store's page.
  void Close();

  // Fills `buffer` with the next bytes; fewer than that means that the content has ended.
  size_t ReadText(ByteSpan buffer);

  // The codes of the content just opened, for one who needs no text. Once they are read, the
  // reader must be opened again to read text.
  CodeStream& Codes() { return codes_; }

  // The next bytes, as many as come handy, without a copy; empty at the end. Valid until the next
  // call.
  ByteView ReadPiece();

 private:
  static constexpr size_t CODES_PER_PIECE = 256;
  static constexpr size_t MAX_CODE_TEXT = 1 + TextModel::MAX_WORD_WIDTH;

  void ClearText();
  void ExpandCodes();
  uint8_t* ExpandMarkedWord(const WordDictionary::Entry& entry, uint8_t markers,
                            uint8_t* out) const;

  const WordDictionary& dictionary_;
  const Language& language_;
  CodeStream codes_;
  bool ended_ = true;
  size_t table_ = 0;     // Where the dictionary's entries for the present mode begin.
  uint8_t markers_ = 0;  // Those met since the last word.
  ByteView pending_;     // The part of `text_` not yet handed out.
  std::array<uint8_t, CODES_PER_PIECE * MAX_CODE_TEXT> text_;
};

}  // namespace kestrune::engine
