/*
 * Compares an infobase with a plain model of it by putting the same question to both: the engine
 * answers through requests and queries, the model by going through its records. ExpectSame checks
 * records, IDs, levels, groups and fields in turn. Depth and ParentsOf work out the parents of a
 * record from the order of levels and records alone, as an independent answer to compare with the
 * engine's.
 */
#include "tests/engine/manager/model/plain_infobase.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/system/ascii.h"

namespace kestrune::test {

using namespace protocol;
namespace {

// The engine lists items by name without regard to case. The parameter is a copy, so the model's
// own order is left as it was.
NamedList SortedByName(NamedList items) {
  std::ranges::sort(items, {}, [](const Named& item) { return ToLowerAscii(item.name); });
  return items;
}

bool HasWord(const PlainRecord& record, uint32_t item_id, const std::string& word) {
  return record.words.contains(item_id) && record.words.at(item_id).contains(word);
}

void ExpectSameRecords(const Infobase& book, const PlainInfobase& plain) {
  const RecordSet all(book, {{QN_ALL}});
  // The loop below reads each place of the model and counts along in the query's result, so it
  // makes sense only if both hold the same records in the same order. A failure leaves this
  // function, but ExpectSame goes on.
  ASSERT_EQ(all.Records(), plain.Where([](const PlainRecord&) { return true; }));

  uint32_t index = 0;
  for (const auto& [place, record] : plain.records) {
    SCOPED_TRACE("record " + testing::PrintToString(place));
    const RecordPath path = PathOf(place);
    EXPECT_EQ(book.ReadRecord(path), record.content);
    EXPECT_EQ(+Send(book, FE_GET_RECORD_ID, GetRecordIdBlock{.path = &path}).record_id, record.id);
    EXPECT_EQ(+Send(book, FE_GET_RECORD_LEVEL, RecordLevelBlock{.path = &path}).level_id,
              record.level_id);
    EXPECT_EQ(Parents(book, place), plain.ParentsOf(place));

    NamedList groups = plain.groups;
    // Keeps the groups that hold this record, in the order of the model's list, which GroupsOf
    // must follow too.
    std::erase_if(groups, [&in = record.groups](const Named& one) { return !in.contains(one.id); });
    EXPECT_EQ(all.GroupsOf(index++), groups);
  }
}

void ExpectSameIds(const Infobase& book, const PlainInfobase& plain,
                   const std::set<uint32_t>& issued_ids) {
  // The IDs include those whose record is gone from the model, and the engine must not find these.
  for (const uint32_t id : issued_ids) {
    RecordPath path;
    const int16_t result =
        Attempt(book, FE_FIND_RECORD_BY_ID, FindRecordByIdBlock{.path = &path, .record_id = id});
    const Places owners = plain.Where([&](const PlainRecord& record) { return record.id == id; });
    EXPECT_EQ(result, owners.empty() ? FE_ERROR_NOT_FOUND : FE_OK) << "ID " << id;
    EXPECT_EQ(result == FE_OK ? Places{PlaceOf(path)} : Places{}, owners) << "ID " << id;
  }
}

void ExpectSameLevels(const Infobase& book, const PlainInfobase& plain) {
  EXPECT_EQ(Levels(book), plain.levels);
  for (const Named& level : plain.levels) {
    SCOPED_TRACE(level);
    EXPECT_EQ(+Send(book, FE_GET_LEVEL_ID, GetLevelIdBlock{.name = level.name.c_str()}).level_id,
              level.id);
    // Level 0 is the level of records without a heading level, so only its name and ID are
    // compared.
    if (level.id == 0) continue;
    EXPECT_EQ(Find(book, {{QN_LEVEL, level.id}}),
              plain.Where([&](const PlainRecord& record) { return record.level_id == level.id; }));
    EXPECT_EQ(Find(book, {{QN_ALL}, {QN_SCOPE, level.id}}),
              plain.InUnits(level.id, [](const PlainRecord&) { return true; }));
    for (const std::string& word : VOCABULARY) {
      const auto is_word = [&](const PlainRecord& record) { return record.heading == word; };
      EXPECT_EQ(Find(book, {{QN_TEXT, level.id, word}}), plain.InUnits(level.id, is_word)) << word;
    }
  }
}

void ExpectSameGroups(const Infobase& book, const PlainInfobase& plain) {
  EXPECT_EQ(Items(book, ITEM_GROUP), SortedByName(plain.groups));
  for (const Named& group : plain.groups) {
    const auto is_member = [&](const PlainRecord& one) { return one.groups.contains(group.id); };
    EXPECT_EQ(Find(book, {{QN_FIELD_PATTERN, 0, group.name}}), plain.Where(is_member)) << group;
  }
  EXPECT_EQ(Find(book, {{QN_FIELD_PATTERN, 0, "*"}}),
            plain.Where([](const PlainRecord& record) { return !record.groups.empty(); }));
}

void ExpectSameWords(const Infobase& book, const PlainInfobase& plain, uint32_t item_id) {
  SCOPED_TRACE("item " + std::to_string(item_id));
  std::vector<std::string> terms;
  for (const std::string& word : VOCABULARY) {
    const Places places =
        plain.Where([&](const PlainRecord& record) { return HasWord(record, item_id, word); });
    EXPECT_EQ(Find(book, {{QN_WORD, item_id, word}}), places) << word;
    // The words are gathered in the order of VOCABULARY, and the comparison with Terms below
    // relies on that being the order of the index.
    if (!places.empty()) terms.push_back(word);
  }
  // The two words must be all those in VOCABULARY that begin with b. Another one would have to be
  // added here.
  EXPECT_EQ(Find(book, {{QN_WORD, item_id, "b*"}}), plain.Where([&](const PlainRecord& record) {
    return HasWord(record, item_id, "beech") || HasWord(record, item_id, "birch");
  }));

  // The whole text holds the digits of the numbers as well.
  if (item_id == plain.whole_text_item) return;
  EXPECT_EQ(Terms(book, item_id), terms);
  EXPECT_EQ(Find(book, {{QN_FIELD, item_id}}),
            plain.Where([&](const PlainRecord& record) { return record.words.contains(item_id); }));
}

void ExpectSameFields(const Infobase& book, const PlainInfobase& plain) {
  EXPECT_EQ(Items(book, ITEM_FIELD), SortedByName(plain.fields));
  ExpectSameWords(book, plain, plain.whole_text_item);
  for (const Named& field : plain.fields) ExpectSameWords(book, plain, field.id);
  // The comparison is strict, so a record with the number 3 must not be found.
  EXPECT_EQ(Find(book, {{QN_GREATER, plain.number_item, "3"}}),
            plain.Where([](const PlainRecord& record) { return record.number > 3; }));
}

}  // namespace

// The position in the list is the depth, so a smaller number is a higher level. An ID that is not
// in the list gives the size of the list, deeper than every level.
size_t PlainInfobase::Depth(uint32_t level_id) const {
  return std::ranges::find(levels, level_id, &Named::id) - levels.begin();
}

Places PlainInfobase::ParentsOf(const Place& place) const {
  const auto own = records.find(place);
  // A record without a level is below all levels, so it starts from a depth that each of them can
  // undercut. The place must exist in the model, as the iterator is used without a check.
  size_t depth = own->second.level_id == 0 ? levels.size() : Depth(own->second.level_id);
  Places parents;
  // The reverse iterator made from own points to the record before it, so a record is not its own
  // parent, and the first record has none.
  for (auto earlier = std::reverse_iterator(own); earlier != records.rend(); ++earlier) {
    const uint32_t level_id = earlier->second.level_id;
    // Only a higher level than the last one taken is a parent. Going back from a plain record over
    // Chapter, Verse, Chapter, Book takes the nearest Chapter, passes over Verse and the other
    // Chapter, and then takes Book.
    if (level_id == 0 || Depth(level_id) >= depth) continue;
    depth = Depth(level_id);
    // The walk meets the nearest parent first, so putting each in front leaves the topmost at the
    // start.
    parents.insert(parents.begin(), earlier->first);
  }
  return parents;
}

void ExpectSame(const Infobase& book, const PlainInfobase& plain,
                const std::set<uint32_t>& issued_ids) {
  ExpectSameRecords(book, plain);
  ExpectSameIds(book, plain, issued_ids);
  ExpectSameLevels(book, plain);
  ExpectSameGroups(book, plain);
  ExpectSameFields(book, plain);
}

}  // namespace kestrune::test
