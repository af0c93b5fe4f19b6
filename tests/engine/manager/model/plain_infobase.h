// What an infobase should hold, in ordinary containers, and the check that an open one does.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {

// The words of all texts. They are few, so that each comes and goes many times.
inline const std::vector<std::string> VOCABULARY = {"ash", "aspen", "beech", "birch", "cedar",
                                                    "elm", "oak",   "the",   "yew"};

struct PlainRecord {
  uint32_t id = 0;
  uint32_t level_id = 0;
  std::string content;
  std::string heading;
  std::map<uint32_t, std::set<std::string>> words;  // By item.
  std::optional<int> number;
  std::set<uint32_t> groups;
};

struct PlainInfobase {
  std::map<Place, PlainRecord> records;
  NamedList levels;  // By depth.
  NamedList groups;
  NamedList fields;  // Of text.
  uint32_t whole_text_item = 0;
  uint32_t number_item = 0;  // A highlighter, so that it stays out of `fields`.

  template <typename Test>
  Places Where(Test test) const {
    Places places;
    for (const auto& [place, record] : records) {
      if (test(record)) places.push_back(place);
    }
    return places;
  }

  // The headings above a record, from the top level down.
  Places ParentsOf(const Place& place) const;

  // The records in those units of a level whose heading passes `test`.
  template <typename Test>
  Places InUnits(uint32_t level_id, Test test) const {
    bool inside = false;
    return Where([&](const PlainRecord& record) {
      if (record.level_id != 0 && Depth(record.level_id) <= Depth(level_id)) {
        inside = record.level_id == level_id && test(record);
      }
      return inside;
    });
  }

  size_t Depth(uint32_t level_id) const;
};

// `issued_ids` are all record IDs that were ever handed out.
void ExpectSame(const Infobase& book, const PlainInfobase& plain,
                const std::set<uint32_t>& issued_ids);

}  // namespace kestrune::test
