/*
 * Applies each random edit twice, first to the infobase by requests and then to the plain model,
 * so that the two can be compared afterwards. One seeded generator drives the choice of edit and
 * its arguments, so a run can be repeated from its seed as long as the engine answers the same.
 * Where a name may clash, the expected result is worked out from the plain list before that list
 * changes. The plain side changes only as far as the infobase should have, and places and IDs that
 * the engine chooses are copied back from its answers.
 */
#include "tests/engine/manager/model/random_editor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/system/ascii.h"

namespace kestrune::test {

using namespace protocol;
namespace {

constexpr size_t USUAL_RECORD_COUNT = 25;

// The result of giving `name` to the one with `id`, or with id ~0 to a new one.
int16_t ResultOfNaming(const NamedList& list, const std::string& name, uint32_t id = ~0u) {
  // Names clash without regard to case, so "RED" is taken when "red" is listed. Leaving out `id`
  // lets an entry be renamed to another spelling of its own name.
  const bool taken = std::ranges::any_of(list, [&](const Named& other) {
    return other.id != id && ToLowerAscii(other.name) == ToLowerAscii(name);
  });
  return taken ? FE_ERROR_EXISTS : FE_OK;
}

// Adding a member twice or removing one that is not there leaves the set as it was.
void SetMembership(PlainRecord& record, uint32_t group_id, bool member) {
  if (member) {
    record.groups.insert(group_id);
  } else {
    record.groups.erase(group_id);
  }
}

}  // namespace

// Level 0 is listed from the start and no edit removes it, so `AnyOf(plain.levels)` has something
// to draw from. `book_` is a reference, so the handle must outlive the editor, and assigning
// another infobase to it redirects later edits.
RandomEditor::RandomEditor(const Infobase& book, unsigned seed) : book_(book), random_(seed) {
  plain.levels = {{0, "Normal Level"}};
  plain.whole_text_item = WholeTextItem(book);
  plain.number_item = AddItem(book, "Number", ITEM_HIGHLIGHTER, VALUE_INTEGER);
}

// The limits are cumulative: a choice of 0 to 3 is a level edit, 4 or 5 a level renaming, and so
// on, which gives creation and destruction 32 choices in 100 and rewriting 18.
void RandomEditor::Edit() {
  const size_t choice = Below(100);
  if (choice < 4) return AddOrRemoveLevel();
  if (choice < 6) return RenameLevel();
  if (choice < 10) return AddOrRemoveItem(plain.groups, ITEM_GROUP);
  if (choice < 13) return RenameItem(plain.groups, ITEM_GROUP);
  if (choice < 16) return AddOrRemoveItem(plain.fields, ITEM_FIELD);
  if (choice < 18) return RenameItem(plain.fields, ITEM_FIELD);
  // With no records every choice from 18 up lands here, and `Below(50) < 0` is false, so a record
  // is created. The branches below can therefore count on a record to draw.
  if (choice < 50 || plain.records.empty()) {
    // The chance of a destruction is the record count out of 50: even at 25 records, certain at
    // 50. The model thus hovers about the usual count and this line does not take it past 50.
    return Below(2 * USUAL_RECORD_COUNT) < plain.records.size() ? DestroyRecord() : CreateRecord();
  }
  if (choice < 68) return RewriteRecord();
  // Without groups the choices from 80 up also move a record, since the membership edits must draw
  // a group.
  if (choice < 80 || plain.groups.empty()) return MoveRecordToLevel();
  if (choice < 95) return ChangeOneMembership();
  ChangeMembershipsOfSet();
}

// Seven spellings of only four names make clashes frequent, also those that differ in case alone.
// They also keep the lists short, as no list can hold more than four of these names at once.
std::string RandomEditor::AnyName() {
  static const std::vector<std::string> NAMES = {"Red",   "red",  "RED", "Green",
                                                 "green", "Blue", "tan"};
  return AnyOf(NAMES);
}

// Replaces the text and all that is derived from it, but leaves ID, level and groups alone. Each
// word is noted under the whole text as it is drawn, so `content` and `words` stay in step.
void RandomEditor::ComposeContent(PlainRecord& record) {
  record.words.clear();
  const auto word = [&] {
    const std::string& chosen = AnyOf(VOCABULARY);
    record.words[plain.whole_text_item].insert(chosen);
    return chosen;
  };

  record.heading = Below(3) == 0 ? "" : word();
  // Without a heading the text starts with a plain word, so it is never empty.
  record.content = record.heading.empty() ? word() : Heading(record.heading);
  for (size_t count = Below(3); count > 0; --count) record.content += ' ' + word();
  if (!plain.fields.empty() && Below(2) == 0) {
    const uint32_t field_id = AnyOf(plain.fields).id;
    const std::string text = word();
    // The word counts twice: `word()` has put it under the whole text, and this puts it under the
    // field as well.
    record.words[field_id].insert(text);
    record.content += ' ' + InItem(field_id, text);
  }
  // A third of the records have no number, the others one from 1 to 6. It is kept in `number` and
  // not among the words.
  record.number = Below(3) == 0 ? std::optional<int>(1 + Below(6)) : std::nullopt;
  if (record.number) {
    record.content += ' ' + InItem(plain.number_item, std::to_string(*record.number));
  }

  // Now and then a text that needs more than one page.
  for (size_t count = Below(60) == 0 ? 3000 : 0; count > 0; --count) record.content += ' ' + word();
}

// The engine chooses the place, so the model checks only that it lies between its neighbours.
// After {1} with {2} next, {1, 16384} would pass and {2} would not.
void RandomEditor::CreateRecord() {
  PlainRecord record;
  record.level_id = Below(2) == 0 ? 0 : AnyOf(plain.levels).id;
  ComposeContent(record);

  // Appending often meets the place of a record that was destroyed.
  Place after;
  if (!plain.records.empty() && Below(8) != 0) {
    after = Below(2) == 0 ? plain.records.rbegin()->first : AnyOf(plain.records).first;
  }
  const RecordPath after_path = PathOf(after);
  const RecordPath path =
      book_.AddRecord(after.empty() ? nullptr : &after_path, record.content, record.level_id);

  const Place place = PlaceOf(path);
  EXPECT_GT(place, after);
  // If `after` is empty, this finds the first record, so a record added after nothing must come
  // before all others.
  if (const auto next = plain.records.upper_bound(after); next != plain.records.end()) {
    EXPECT_LT(place, next->first);
  }
  record.id = Send(book_, FE_GET_RECORD_ID, GetRecordIdBlock{.path = &path}).record_id;
  if (has_record_ids) {
    // Destroying a record does not take its ID out of `issued_ids`, so an ID that comes back later
    // is noticed too.
    EXPECT_TRUE(issued_ids.insert(record.id).second) << "ID " << record.id << " was used before";
  }
  plain.records[place] = record;
}

// Level, groups and ID stay as they are in the plain record, so the comparison also shows whether
// a rewrite disturbs them.
void RandomEditor::RewriteRecord() {
  auto& [place, record] = AnyOf(plain.records);
  ComposeContent(record);
  book_.RewriteRecord(PathOf(place), record.content);
}

void RandomEditor::DestroyRecord() {
  // Copied, since the key is still needed for the erase and goes with it. One time in three the
  // last record is taken, which frees the place that the next append may get. `Edit` comes here
  // only when there is a record.
  const Place place = Below(3) == 0 ? plain.records.rbegin()->first : AnyOf(plain.records).first;
  const RecordPath path = PathOf(place);
  Send(book_, FE_DESTROY_RECORD, DestroyRecordBlock{.path = &path});
  plain.records.erase(place);
  EXPECT_EQ(Attempt(book_, FE_OPEN_RECORD, OpenRecordBlock{.path = &path}), FE_ERROR_NO_RECORD);
}

void RandomEditor::MoveRecordToLevel() {
  auto& [place, record] = AnyOf(plain.records);
  record.level_id = AnyOf(plain.levels).id;
  const RecordPath path = PathOf(place);
  Send(book_, FE_SET_RECORD_LEVEL, RecordLevelBlock{.path = &path, .level_id = record.level_id});
}

void RandomEditor::ChangeOneMembership() {
  auto& [place, record] = AnyOf(plain.records);
  const uint32_t group_id = AnyOf(plain.groups).id;
  const bool add = Below(2) == 0;
  const RecordPath path = PathOf(place);
  Send(book_, add ? FE_ADD_RECORD_TO_GROUP : FE_REMOVE_RECORD_FROM_GROUP,
       GroupRecordBlock{.item_id = group_id, .path = &path});
  SetMembership(record, group_id, add);
}

void RandomEditor::ChangeMembershipsOfSet() {
  // The range may be empty, as the count is 0 to 11, and may run past the last record, in which
  // case only those that exist change.
  const GroupSetBlock range{.item_id = AnyOf(plain.groups).id,
                            .first = static_cast<uint32_t>(Below(plain.records.size())),
                            .count = static_cast<uint32_t>(Below(12))};
  const bool add = Below(3) != 0;
  Send(RecordSet(book_, {{QN_ALL}}), add ? FE_ADD_SET_TO_GROUP : FE_REMOVE_SET_FROM_GROUP, range);

  uint32_t index = 0;
  for (auto& [place, record] : plain.records) {
    // Unsigned subtraction tests both ends at once. With `first` 3 and `count` 2, index 2 wraps to
    // 4294967295 and fails, 3 and 4 give 0 and 1 and pass, 5 gives 2 and fails. This needs the map
    // to have the order of the set of all records.
    if (index++ - range.first < range.count) SetMembership(record, range.item_id, add);
  }
}

void RandomEditor::AddOrRemoveLevel() {
  const size_t depth = Below(plain.levels.size());
  const uint32_t level_id = plain.levels[depth].id;
  // Depth 0 can only gain a level below it, as level 0 is not to be removed.
  if (depth == 0 || Below(2) == 0) {
    const std::string name = AnyName();
    AddLevelBlock block{.name = name.c_str(), .after_level_id = level_id};
    const int16_t result = Attempt(book_, FE_ADD_LEVEL, block);
    ASSERT_EQ(result, ResultOfNaming(plain.levels, name));
    if (result == FE_OK)
      plain.levels.insert(plain.levels.begin() + depth + 1, {block.level_id, name});
    return;
  }

  constexpr int16_t LEVEL_IN_USE = -115;
  const LevelIdBlock remove{.level_id = level_id};
  if (protected_levels.contains(level_id)) {
    EXPECT_EQ(Attempt(book_, FE_REMOVE_LEVEL, LevelIdBlock(remove)), FE_ERROR_NOT_FOUND);
    return;
  }
  // Each record still in the level must make the removal fail, so it is tried before each one is
  // moved to level 0. With three such records there are three refusals, and only then the removal
  // that succeeds.
  for (auto& [place, record] : plain.records) {
    if (record.level_id != level_id) continue;
    EXPECT_EQ(Attempt(book_, FE_REMOVE_LEVEL, LevelIdBlock(remove)), LEVEL_IN_USE);
    const RecordPath path = PathOf(place);
    Send(book_, FE_SET_RECORD_LEVEL, RecordLevelBlock{.path = &path, .level_id = 0});
    record.level_id = 0;
  }
  Send(book_, FE_REMOVE_LEVEL, remove);
  plain.levels.erase(plain.levels.begin() + depth);
}

void RandomEditor::RenameLevel() {
  Named& level = AnyOf(plain.levels);
  const std::string name = AnyName();
  // `old_name` points into the plain list, so the plain name may change only after the request.
  // Level 0 can be drawn here and lose its first name.
  const int16_t result =
      Attempt(book_, FE_RENAME_LEVEL,
              RenameLevelBlock{.old_name = level.name.c_str(), .new_name = name.c_str()});
  ASSERT_EQ(result, ResultOfNaming(plain.levels, name, level.id));
  if (result == FE_OK) level.name = name;
}

void RandomEditor::AddOrRemoveItem(NamedList& items, uint16_t kind) {
  if (items.empty() || Below(3) != 0) {
    const std::string name = AnyName();
    AddFieldBlock block{.name = name.c_str(), .kind = kind, .value_type = VALUE_TEXT};
    const int16_t result = Attempt(book_, FE_ADD_FIELD, block);
    ASSERT_EQ(result, ResultOfNaming(items, name));
    if (result == FE_OK) items.push_back({block.item_id, name});
    return;
  }

  // A copy, because erasing shifts the list and a reference would then name another item, while
  // the ID is still needed below.
  const Named item = AnyOf(items);
  Send(book_, kind == ITEM_GROUP ? FE_DESTROY_GROUP : FE_REMOVE_FIELD,
       ItemIdBlock{.item_id = item.id});
  std::erase(items, item);
  for (auto& [place, record] : plain.records) record.groups.erase(item.id);
}

void RandomEditor::RenameItem(NamedList& items, uint16_t kind) {
  if (items.empty()) return;
  Named& item = AnyOf(items);
  const std::string name = AnyName();
  const int16_t result = Attempt(book_, FE_RENAME_FIELD,
                                 RenameFieldBlock{.old_name = item.name.c_str(),
                                                  .old_kind = kind,
                                                  .new_name = name.c_str(),
                                                  .new_kind = kind});
  ASSERT_EQ(result, ResultOfNaming(items, name, item.id));
  if (result == FE_OK) item.name = name;
}

}  // namespace kestrune::test
