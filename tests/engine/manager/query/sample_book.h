// An infobase of random records, kept beside a plain model of it for the tests to scan.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {

// Records, by their indexes in the model.
using Hits = std::vector<size_t>;

class SampleBook : public testing::Test {
 protected:
  static constexpr size_t BODY = 4;  // The depth of a record that is no heading.

  struct Record {
    size_t depth = BODY;
    std::string heading = {};  // Lower case. A body record's heading is only text.
    std::vector<std::string> words = {};
    std::vector<std::string> author = {};  // Text too.
    std::vector<std::string> note = {};    // Not text.
    std::optional<int> year = {};
    std::optional<int> quarters = {};  // A number field: a quarter of this.
    std::optional<int> day = {};       // A date field: this day of March 1995.
    protocol::RecordPath path = {};

    // The words of the whole-text item, in order.
    std::vector<std::string> Text() const;
  };

  SampleBook();

  size_t Below(size_t limit) { return random_() % limit; }
  std::string AnyWord();
  std::string AnyHeading();

  // Each changes the infobase and the model alike.
  void Insert(size_t index, Record record);
  void Rewrite(size_t index, Record record);
  void Destroy(size_t index);
  void EditAtRandom(int count);

  // Runs `check` on changes in memory, on a file, on changes over a file, and after reopening.
  void AtEveryStage(const std::function<void()>& check);

  Node Word(std::string text) const { return {protocol::QN_WORD, text_item_, std::move(text)}; }
  Hits HitsOf(protocol::EngineHandle* set) const;
  Hits Find(const Query& query) const { return HitsOf(RecordSet(book_, query)); }

  Hits Scan(const std::function<bool(const Record&)>& wanted) const;
  Hits WithWord(const std::string& word) const;

  // The index behind the last record of the unit that begins at `heading`.
  size_t UnitEnd(size_t heading) const;

  TestEngine engine_;
  Infobase book_ = engine_.Create("book.kbx");
  std::vector<Record> records_;
  uint32_t levels_[BODY + 1] = {};  // By depth, from 1.
  uint32_t text_item_, author_, note_, year_, price_, date_;

 private:
  Record AnyRecord();
  std::string ContentOf(const Record& record);

  std::mt19937 random_{11};
};

Hits Filter(const Hits& hits, const std::function<bool(size_t)>& wanted);

inline bool Has(const auto& list, const auto& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace kestrune::test
