// What a ContentScanner reports to: the indexer, or a phrase matcher.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/protocol/field_requests.h"
#include "platform/system/bytes.h"

namespace kestrune::engine {

// The bits of an item's index options.
enum IndexFlag : uint16_t {
  INDEX_SEPARATE = 0x1,    // Its words do not count for the items around it.
  INDEX_WHOLE_TEXT = 0x2,  // The items around it get its whole text as one word.
  INDEX_NO_WORDS = 0x4,    // No words are indexed under it.
  INDEX_VALUE = 0x8,       // Its whole text is indexed as one value of its type.
};

// How an item is indexed. The defaults serve for an item that has no definition.
struct ItemIndexing {
  uint16_t value_type = protocol::VALUE_TEXT;
  uint16_t flags = 0;
};

class ContentSink {
 public:
  virtual ~ContentSink() = default;

  // The range of `item` begins.
  virtual ItemIndexing EnterField(uint32_t item) = 0;

  // Word() belongs to `item`. Called once for each item of a word; EndWord follows the last.
  virtual void AddWord(uint32_t item) = 0;
  virtual void EndWord() {}

  // The value of an integer, date or time item, and of a number item.
  virtual void AddLongValue(uint32_t /*item*/, int32_t /*value*/) {}
  virtual void AddNumberValue(uint32_t /*item*/, double /*value*/) {}

  // The compiled picture of a date item, if it has one. Queries read their dates by it, so the
  // index must, or "3/7/95" would be two different days.
  virtual Bytes DatePictureOf(uint32_t /*item*/) { return {}; }

  // The record's heading as it was written: at most 128 bytes, without trailing blanks.
  virtual void AddText(std::string_view /*heading*/) {}

  // The current word: in lower case, 1 to 128 bytes, valid until EndWord.
  std::string_view Word() const { return word_; }
  void PlaceWord(std::string_view word) { word_ = word; }

  // Whether the sink has heard enough of this record, so that the scanner may leave out the rest.
  bool Satisfied() const { return satisfied_; }

  // When not empty, the scanner may leave out the words before the next that begins with this.
  std::string_view Awaited() const { return awaited_; }

 protected:
  void SetSatisfied(bool satisfied) { satisfied_ = satisfied; }
  void Await(std::string_view prefix) { awaited_ = prefix; }

 private:
  std::string_view word_;
  std::string_view awaited_;
  bool satisfied_ = false;
};

}  // namespace kestrune::engine
