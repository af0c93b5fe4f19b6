/*
 * Follows one date field as its picture changes: the record's text stays the same, but the date it
 * is indexed under moves from July 3 to March 7.
 */
#include <gtest/gtest.h>

#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using Texts = std::vector<std::string>;

TEST(DateField, IsIndexedByItsOwnPictureAlsoAfterThatChanges) {
  TestEngine engine;
  const Infobase book = engine.Create("book.kbx");
  const uint32_t field =
      Send(book, FE_ADD_FIELD,
           AddFieldBlock{
               .name = "Due", .kind = ITEM_FIELD, .value_type = VALUE_DATE, .picture = "d/m/y"})
          .item_id;
  const RecordPath record = book.AddRecord(nullptr, InItem(field, "3/7/95"));
  book.Commit();
  // The field reads "3/7/95" day first. The query's text does not fit d/m/y and is read by the
  // language's own pictures.
  EXPECT_EQ(Find(book, {{QN_EQUAL, field, "July 3, 1995"}}), Places{PlaceOf(record)});

  Send(book, FE_WRITE_FIELD, WriteFieldBlock{.item_id = field, .picture = "m/d/y"});
  book.Commit();
  EXPECT_EQ(Find(book, {{QN_EQUAL, field, "March 7, 1995"}}), Places{PlaceOf(record)});
  EXPECT_EQ(Terms(book, field), Texts{"3/7/95"});
  // The words of the whole text do not depend on the picture.
  EXPECT_EQ(Find(book, {{QN_WORD, WholeTextItem(book), "95"}}), Places{PlaceOf(record)});

  book.RewriteRecord(record, "undated");
  book.Commit();
  EXPECT_EQ(Terms(book, field), Texts{});
}

}  // namespace
}  // namespace kestrune::test
