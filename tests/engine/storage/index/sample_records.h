#pragma once

#include "engine/storage/index/index_record.h"

namespace kestrune::test {

// A word, a text of any length and a chain. A merge takes the other's text, and fails on an empty
// one.
class WordRecord : public engine::IndexRecord {
 public:
  explicit WordRecord(std::string key = {}, std::string value = {}, uint16_t in_layer = 0)
      : IndexRecord(engine::LAYOUT<engine::Field<'N', &WordRecord::word>,
                                   engine::Field<'p', &WordRecord::text>,
                                   engine::Field<'r', &WordRecord::chain>>),
        word(std::move(key)),
        text(std::move(value)) {
    layer = in_layer;
  }

  uint16_t TypeId() const override { return 10; }

  bool Merge(engine::PageStore&, engine::PageStore&, const IndexRecord& other) override {
    text = static_cast<const WordRecord&>(other).text;
    return !text.empty();
  }

  std::string word;
  std::string text;
  engine::BlockAddress chain;
};

// Keys that sort as their numbers do.
inline std::string WordOf(uint32_t number) { return std::to_string(1000000 + number); }

}  // namespace kestrune::test
