// The tables of items and of levels.
#include <gtest/gtest.h>

#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {

using namespace protocol;
namespace {

// Joins the names with single spaces in the order of the list, so one comparison checks both which
// names were found and their order. An empty list gives an empty text.
std::string NamesOf(const NamedList& list) {
  std::string names;
  for (const Named& named : list) names += (names.empty() ? "" : " ") + named.name;
  return names;
}

// One walk and its expected outcome. A positive count of steps passes over that many matches
// before the first name is reported, and a negative one goes back that many from the last. With 0
// the walk reports from where it starts.
struct Walk {
  const char* pattern;
  const char* start;
  int16_t steps;
  bool forward;
  std::string names;
  int16_t steps_left = 0;
};

class Names : public testing::Test {
 protected:
  template <typename Block>
  void ExpectWalks(Block block, std::initializer_list<Walk> walks) {
    // The same block serves for each walk, so its four inputs are set anew every time. This is
    // needed above all for steps, which the walk overwrites with the moves it could not make.
    for (const Walk& walk : walks) {
      block.pattern = walk.pattern;
      block.start = walk.start;
      block.steps = walk.steps;
      block.forward = walk.forward;
      EXPECT_EQ(NamesOf(Enumerate(book_, block)), walk.names) << walk.pattern;
      EXPECT_EQ(+block.steps, walk.steps_left) << walk.pattern;
    }
  }

  TestEngine engine_;
  Infobase book_ = engine_.Create("book.kbx");
};

TEST_F(Names, ItemsAreWalkedByPatternThroughAllLayers) {
  for (const char* name : {"Note", "author", "nothing", "\xC9t\xE9"})
    AddItem(book_, name, ITEM_FIELD);
  AddItem(book_, "Notch", ITEM_HIGHLIGHTER);
  AddItem(book_, "Notion", ITEM_GROUP);
  book_.Commit();
  // These names are not committed yet. The walks must merge them with the committed ones into a
  // single order, such as NOTEBOOK between "Note" and "nothing".
  for (const char* name : {"NOTEBOOK", "Eat", "Zone"}) AddItem(book_, name, ITEM_FIELD);
  AddItem(book_, "Number", ITEM_FIELD, VALUE_INTEGER);

  // Order and patterns ignore case, also for the accented name, and "Notch" and "Notion" stay out
  // because of their kinds. Going back 6 from "Zone" reaches "Eat". Nothing begins with q, so both
  // steps of the last walk are left over.
  ExpectWalks(EnumFieldsBlock{.kind = ITEM_FIELD},
              {{"*", nullptr, 0, true, "author Eat \xC9t\xE9 Note NOTEBOOK nothing Number Zone"},
               {"Not*", nullptr, 0, true, "Note NOTEBOOK nothing"},
               {"not*", START_AT_END, 0, false, "nothing NOTEBOOK Note"},
               {"*", START_AT_END, -6, false, "Eat author"},
               {"*o?e", nullptr, 0, true, "Note Zone"},
               {"n*", "noteb", 1, true, "nothing Number"},
               {"\xE9*", nullptr, 0, true, "\xC9t\xE9"},
               {"note", nullptr, 0, true, "Note"},
               {"q*", nullptr, 2, true, "", 2}});
  ExpectWalks(EnumFieldsBlock{.value_type = VALUE_INTEGER, .kind = ITEM_FIELD},
              {{"*", nullptr, 0, true, "Number"}});
}

TEST_F(Names, LevelsAreWalkedInTheirOrder) {
  const uint32_t book = AddLevel(book_, "Book");
  AddLevel(book_, "Verse", book);
  book_.Commit();
  // Chapter is put directly behind Book, which moves Verse down although Verse was added behind
  // Book first.
  AddLevel(book_, "Chapter", book);
  // Levels keep their own order and not that of their names. "*E?" matches "Normal Level" and
  // "Chapter", and one step passes over the first. From "chap", Verse is met going forward, but
  // Book only going back.
  ExpectWalks(EnumLevelsBlock{}, {{"*", nullptr, 0, true, "Normal Level Book Chapter Verse"},
                                  {"*", "Book", 0, false, "Verse Chapter Book Normal Level"},
                                  {"*E?", nullptr, 1, true, "Chapter"},
                                  {"*", START_AT_END, -2, true, "Book Chapter Verse"},
                                  {"verse", "chap", 0, true, "Verse"},
                                  {"book", "chap", 0, true, ""},
                                  {"book", "chap", 0, false, "Book"}});
}

TEST_F(Names, AFieldKeepsItsTypeOptionsAndPicture) {
  const AddFieldBlock add{.name = "Born",
                          .kind = ITEM_FIELD,
                          .value_type = VALUE_DATE,
                          .index_options = 8,
                          .picture = "m/d/yyyy"};
  const uint32_t id = Send(book_, FE_ADD_FIELD, add).item_id;
  book_.Commit();
  Send(book_, FE_WRITE_FIELD, WriteFieldBlock{.item_id = id, .picture = "d.m.yyyy"});
  // The old name is found without regard to case. The rename changes the kind as well, while the
  // ID, the value type, the index options and the picture stay.
  Send(book_, FE_RENAME_FIELD,
       RenameFieldBlock{.old_name = "born",
                        .old_kind = ITEM_FIELD,
                        .new_name = "Birth",
                        .new_kind = ITEM_HIGHLIGHTER});
  book_.Commit();

  char text[NAME_SIZE];
  const auto read = Send(book_, FE_READ_FIELD, ReadFieldBlock{.item_id = id, .picture = text});
  EXPECT_EQ(+read.value_type, VALUE_DATE);
  EXPECT_EQ(+read.index_options, 8);
  EXPECT_STREQ(text, "d.m.yyyy");
  const auto named = Send(book_, FE_GET_FIELD_NAME, GetFieldNameBlock{.item_id = id, .name = text});
  EXPECT_EQ(+named.kind, ITEM_HIGHLIGHTER);
  EXPECT_STREQ(text, "Birth");

  FieldValue value;
  Send(book_, FE_PARSE_FIELD_VALUE,
       ParseFieldValueBlock{.item_id = id, .text = "3.4.1990", .value = &value});
  EXPECT_EQ(+value.value_type, VALUE_DATE);
  // The new picture reads "3.4.1990" day first, as 3 April, with the year from bit 16 up, the
  // month in bits 8 to 15 and the day below.
  EXPECT_EQ(+value.integer, 1990 << 16 | 4 << 8 | 3);
}

TEST_F(Names, AWordIsFoundOnlyWhileARecordHoldsIt) {
  const uint32_t field = AddItem(book_, "Tree", ITEM_FIELD);
  const RecordPath path = book_.AddRecord(nullptr, InItem(field, "oak"));
  const FindFieldValueBlock find{.item_id = field, .text = "Oak"};
  // The word is found before any commit, so the search also has to look at changes that still
  // wait. "0" is the text for a request that succeeds.
  EXPECT_EQ(Failure(book_, FE_FIND_FIELD_VALUE, find), "0");
  book_.Commit();
  // The new text has the same word but outside the field, and the field's value must be gone at
  // once, without a commit.
  book_.RewriteRecord(path, "oak");
  EXPECT_EQ(Failure(book_, FE_FIND_FIELD_VALUE, find), "-121 18.335");
}

TEST_F(Names, BadRequestsAreRefused) {
  const uint32_t number = AddItem(book_, "Number", ITEM_FIELD, VALUE_NUMBER);
  AddItem(book_, "Other", ITEM_FIELD);
  const uint32_t part = AddLevel(book_, "Part");
  // This record uses the level "Part", which is why removing that level is refused below.
  book_.AddRecord(nullptr, "heading", part);
  // Tries to rename a field within its own kind and returns the failure as text, so that it fits
  // the table below.
  const auto rename = [&](const char* from, const char* to) {
    const RenameFieldBlock block{
        .old_name = from, .old_kind = ITEM_FIELD, .new_name = to, .new_kind = ITEM_FIELD};
    return Failure(book_, FE_RENAME_FIELD, block);
  };
  // Each failure is an error number followed by the place that raised it. A name that is taken
  // gives -5 even in another case, and something that does not exist gives -121. A name has to
  // match in kind too: "Number" is a field, so it is not found as a group.
  const std::pair<std::string, std::string> cases[] = {
      {Failure(book_, FE_ADD_FIELD, AddFieldBlock{.name = "NUMBER", .kind = ITEM_FIELD}),
       "-5 17.43"},
      {rename("none", "x"), "-121 18.114"},
      {rename("Other", "number"), "-5 17.121"},
      {Failure(book_, FE_REMOVE_FIELD, ItemIdBlock{.item_id = 99}), "-121 18.79"},
      {Failure(book_, FE_GET_FIELD_ID, GetFieldIdBlock{.name = "Number", .kind = ITEM_GROUP}),
       "-121 18.162"},
      {Failure(book_, FE_FIND_FIELD_VALUE, FindFieldValueBlock{.item_id = number}), "-121 18.340"},
      {Failure(book_, FE_REMOVE_LEVEL, LevelIdBlock{.level_id = 0}), "-134 30.77"},
      {Failure(book_, FE_REMOVE_LEVEL, LevelIdBlock{.level_id = 99}), "-121 18.85"},
      {Failure(book_, FE_REMOVE_LEVEL, LevelIdBlock{.level_id = part}), "-115 32.128"},
      {Failure(book_, FE_GET_LEVEL_NAME, GetLevelNameBlock{.level_id = 99}), "-121 18.259"},
      {Failure(book_, FE_ADD_LEVEL, AddLevelBlock{.name = "x", .after_level_id = 99}),
       "-121 18.287"},
      {Failure(book_, FE_RENAME_LEVEL, RenameLevelBlock{.old_name = "x", .new_name = "y"}),
       "-121 18.369"},
  };
  for (const auto& [failure, expected] : cases) EXPECT_EQ(failure, expected);

  // NAME_SIZE counts the closing zero, so the longest name has one character less. One more is
  // refused, while the longest must come back whole in a buffer of exactly NAME_SIZE.
  const std::string longest(NAME_SIZE - 1, 'x');
  const std::string too_long = longest + 'x';
  EXPECT_EQ(Attempt(book_, FE_ADD_FIELD, AddFieldBlock{.name = too_long.c_str(), .kind = 4}), -1);
  EXPECT_EQ(Attempt(book_, FE_ADD_LEVEL, AddLevelBlock{.name = too_long.c_str()}), -1);
  char name[NAME_SIZE];
  Send(book_, FE_GET_LEVEL_NAME,
       GetLevelNameBlock{.name = name, .level_id = AddLevel(book_, longest)});
  EXPECT_EQ(name, longest);
}

}  // namespace
}  // namespace kestrune::test
