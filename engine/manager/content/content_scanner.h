// Walks a content stream and tells a sink which words and values lie in which items.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/manager/content/content_sink.h"
#include "engine/protocol/content_stream.h"
#include "engine/protocol/word_rule.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

class Language;
class RecordReader;
class TextModel;

using ByteHistogram = std::array<uint32_t, 256>;

// One scanner serves any number of records: Begin, Feed any number of times, Finish. What it
// reports does not depend on where the chunks end. Everything passed to it must outlive it.
class ContentScanner {
 public:
  static constexpr size_t MAX_WORD = 127;
  static constexpr size_t MAX_ITEM_TEXT = 128;
  static constexpr size_t MAX_OPEN_ITEMS = 128;

  // `text_item` is the built-in item that covers every record; `format` the infobase's format
  // number. `histogram`, if given, counts every byte fed.
  ContentScanner(ContentSink& sink, const Language& language, const TextModel& model,
                 uint32_t text_item, uint16_t format, ByteHistogram* histogram = nullptr);

  // Whether characters outside words, blanks included, are reported as words of one character.
  void ReportSingleCharacters(bool report) { single_characters_ = report; }

  void Begin();
  void Feed(ByteView bytes);
  void Finish();

  // All three steps, for the content that an open `reader` has left.
  void Scan(RecordReader& reader);

 private:
  static constexpr size_t TEXT_CAPACITY = 1024;
  static constexpr size_t MAX_ID_SIZE = 4;

  struct OpenItem {
    uint32_t item;
    ItemIndexing indexing;
    std::string text;  // Collected so far.

    bool Has(uint16_t flags) const { return indexing.flags & flags; }
    bool Collects() const { return Has(INDEX_WHOLE_TEXT | INDEX_VALUE); }
  };

  // These two take what they can from the front of `bytes` and give its length.
  size_t TakeText(ByteView bytes);
  size_t SkipPayload(ByteView bytes);
  void TakeItemByte(uint8_t byte);
  void TakeToken(uint8_t token);

  void BeginRange(uint32_t item);
  void EndRange(uint32_t item);
  void ToggleHeading();
  void OpenRange(uint32_t item, ItemIndexing indexing);
  void CloseRange(size_t depth);
  void ItemsChanged();
  void FindWordItems(size_t depth, std::vector<uint32_t>& items) const;

  void FlushWord(size_t keep);
  size_t SkipToAwaited(size_t at) const;
  void ReportWord(std::string_view word, const std::vector<uint32_t>& items);
  void AppendFieldText(std::string_view text);
  void CommitFieldValue(size_t depth);
  void ReportValue(uint32_t item, uint16_t value_type, std::string_view text);

  ContentSink& sink_;
  const Language& language_;
  const protocol::WordRule& rule_;
  const uint32_t text_item_;
  const uint16_t format_;
  ByteHistogram* const histogram_;
  bool single_characters_ = false;

  std::vector<OpenItem> open_items_;  // Outermost first.
  std::vector<uint32_t> word_items_;  // Those that a word at this place belongs to.
  bool collecting_ = false;
  bool in_heading_ = false;

  // The header of a tagged item, and a range's ID, as far as they have arrived.
  std::array<uint8_t, protocol::MAX_ITEM_HEADER + MAX_ID_SIZE> item_start_{};
  size_t item_start_size_ = 0;
  size_t payload_left_ = 0;

  // Text not yet cut into words, as written and in lower case.
  std::array<uint8_t, TEXT_CAPACITY> text_;
  std::array<uint8_t, TEXT_CAPACITY> lowered_;
  size_t text_size_ = 0;
};

}  // namespace kestrune::engine
