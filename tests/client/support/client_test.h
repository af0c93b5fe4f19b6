// A new infobase on the real engine, and short ways to fill it and to look at it through kbx.h.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <kbx.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_folder.h"

inline bool operator==(const RecordId& a, const RecordId& b) {
  return std::ranges::equal(a.parts, b.parts);
}
inline bool operator==(const ItemId& a, const ItemId& b) {
  return std::ranges::equal(a.parts, b.parts);
}

namespace kestrune::test {

using Texts = std::vector<std::string>;

constexpr ItemId TEXT_LEVEL = {};

// Throws the library's error text, which fails the test, unless `status` is STATUS_OK.
void Must(KbxStatus status);

// The result that an export stores through its last argument. The call must succeed.
template <typename Result, typename Export, typename... Arguments>
Result Get(Export call, Arguments... arguments) {
  Result result = {};
  Must(call(arguments..., &result));
  return result;
}

// The same for a text.
template <typename Export, typename... Arguments>
std::string GetText(Export call, Arguments... arguments) {
  char text[KBX_LOCATION_SIZE] = {};
  Must(call(arguments..., text));
  return text;
}

// An API record that is empty but for its size.
template <typename Record>
Record Sized() {
  Record record = {};
  record.size = sizeof record;
  return record;
}

template <typename Pointee>
uintptr_t Value(const Pointee* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}

// The three formats of a level or paragraph style, fit to be written.
struct Formats {
  Formats() { paragraph.mask = character.mask = KBX_ALL_ATTRIBUTES; }

  ParaStyleHeader header = Sized<ParaStyleHeader>();
  ParaFormat paragraph = Sized<ParaFormat>();
  CharFormat character = Sized<CharFormat>();
};

// A ContentCallback that appends to the std::string at `text`: the text, with hits in [brackets]
// and a line end after each record of a set.
int CollectText(void* text, int message, uintptr_t value1, uintptr_t value2);

// What CollectText makes of each record of a set, or of a view's list.
Texts TextsOf(SetHandle* set, const ReadOptions* options = nullptr);
Texts TextsOf(ViewHandle* view);

// All names of an iterator, first to last.
Texts NamesOf(IteratorHandle* iterator);

class ClientTest : public testing::Test {
 protected:
  // Logs in as the owner and creates the infobase at `path_`.
  ClientTest();
  ~ClientTest() override;

  // Commits, closes and opens again.
  void Reopen();

  // Another handle of the same file, as a second user would have.
  VirezuduHandle* OpenAgain();

  // Adds a level of headings below those that are there.
  ItemId AddLevel(const std::string& name);

  // Appends a record. The text of a heading is marked as heading text.
  RecordId Append(std::string_view text, const ItemId& level = TEXT_LEVEL);

  std::string TextOf(const RecordId& id);
  SetHandle* Search(const std::string& query);
  SetHandle* AllRecords();

  TempFolder folder_;
  const std::string path_ = folder_.Path("test.kbx");
  SessionHandle* session_ = nullptr;
  VirezuduHandle* infobase_ = nullptr;
  std::vector<RecordId> appended_;
};

}  // namespace kestrune::test
