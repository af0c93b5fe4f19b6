// The entries of an infobase's outline: the levels, and which records stand at each.
#pragma once

#include <string>
#include <string_view>

#include "engine/manager/language/language.h"
#include "engine/manager/model/change_bits.h"
#include "engine/storage/index/index_record.h"

namespace kestrune::engine {

// The level of body records. It always comes first, and has no list of members.
inline constexpr uint32_t DEFAULT_LEVEL_ID = 0;

class LevelDefinition final : public IndexRecord {
 public:
  static constexpr uint16_t TYPE_ID = 2;

  LevelDefinition() : IndexRecord(Layout()) {}
  static const RecordLayout& Layout();

  uint16_t TypeId() const override { return TYPE_ID; }
  bool Merge(PageStore& store, PageStore& other_store, const IndexRecord& other) override;

  // These load the first live definition in one layer's store that has the name, in any case, or
  // the ID. After a miss the fields mean nothing. FindByName is kept though nothing calls it: the
  // definitions' published interface has the pair.
  bool FindByName(const Language& language, std::string_view wanted, PageStore& store);
  bool FindByNumber(uint32_t wanted, PageStore& store);

  Tumbler order;
  uint32_t level_id = 0;
  HitLists hits;  // The members.
  std::string name;
};

// Says that the record at `tumbler` is a member of a level. A record's parents are found here.
class LevelIndexEntry final : public IndexRecord {
 public:
  static constexpr uint16_t TYPE_ID = 21;

  LevelIndexEntry() : IndexRecord(Layout()) {}
  LevelIndexEntry(uint32_t level, const Tumbler& position)
      : IndexRecord(Layout()), level_id(level), tumbler(position) {}
  static const RecordLayout& Layout();

  uint16_t TypeId() const override { return TYPE_ID; }
  bool Merge(PageStore&, PageStore&, const IndexRecord&) override { return true; }

  uint32_t level_id = 0;
  Tumbler tumbler;
};

}  // namespace kestrune::engine
