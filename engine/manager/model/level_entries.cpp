#include "engine/manager/model/level_entries.h"

#include "engine/manager/model/entry_hit_lists.h"
#include "engine/storage/index/btree_cursor.h"

namespace kestrune::engine {
namespace {

template <typename Test>
bool FindFirst(LevelDefinition& level, PageStore& store, Test is_wanted) {
  BTreeCursor cursor;
  cursor.Seek(store, level.GetRoot(store), SeekMode::FIRST, level);
  for (; cursor.Record(); cursor.Next()) {
    if (cursor.IsLive() && is_wanted()) return true;
  }
  return false;
}

}  // namespace

const RecordLayout& LevelDefinition::Layout() {
  return LAYOUT<Field<'T', &LevelDefinition::order>, Field<'L', &LevelDefinition::level_id>,
                Field<'i', &LevelDefinition::hits>, Field<'p', &LevelDefinition::name>>;
}

bool LevelDefinition::Merge(PageStore& store, PageStore& other_store, const IndexRecord& other) {
  const auto& level = static_cast<const LevelDefinition&>(other);
  if (Carries(level, CHANGED_HITS)) MergeEntryHitLists(*this, store, other_store, level.hits);
  if (Carries(level, CHANGED_NAME)) name = level.name;
  return true;
}

bool LevelDefinition::FindByName(const Language& language, std::string_view wanted,
                                 PageStore& store) {
  return FindFirst(*this, store, [&] { return language.CompareNoCase(name, wanted) == 0; });
}

bool LevelDefinition::FindByNumber(uint32_t wanted, PageStore& store) {
  return FindFirst(*this, store, [&] { return level_id == wanted; });
}

const RecordLayout& LevelIndexEntry::Layout() {
  return LAYOUT<Field<'L', &LevelIndexEntry::level_id>, Field<'T', &LevelIndexEntry::tumbler>>;
}

}  // namespace kestrune::engine
