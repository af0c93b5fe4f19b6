/*
 * Turns an infobase into text by which two runs can be compared, and checks it on the way. The
 * walk over the records builds an index of its own from their text, which must equal the one that
 * the engine answers from. A contradiction is thrown as a runtime_error; the interruption trials
 * take its message for the description, so it shows up as a state that nobody expected.
 */
#include "tests/stress/crashes/description.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/system/ascii.h"
#include "tests/engine/manager/support/requests.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using Index = std::map<std::string, Places>;

std::string Title(const Infobase& book) {
  VirezuduInfo info{};
  char title[128];
  info.title = title;
  Send(book, FE_GET_VIREZUDU_INFO, VirezuduInfoBlock{.info = &info});
  return title;
}

// A record is passed once, with all its text, so a look at the last place is enough to keep a
// repeated word from being noted twice: "ab cd ab" adds its place once under "ab" and once under
// "cd".
void NoteWords(std::string content, const Place& place, Index& index) {
  std::ranges::replace_if(
      content, [](char c) { return !IsAsciiLetter(c); }, ' ');
  std::istringstream words(content);
  for (std::string word; words >> word;) {
    Places& places = index[word];
    if (places.empty() || places.back() != place) places.push_back(place);
  }
}

Index StoredIndex(const Infobase& book) {
  Index index;
  const uint32_t item = WholeTextItem(book);
  for (const std::string& term : Terms(book, item)) {
    index[term] = Find(book, {{QN_WORD, item, term + '\0'}});
  }
  return index;
}

void RequireOwnId(const Infobase& book, const RecordPath& path) {
  const uint32_t id = Send(book, FE_GET_RECORD_ID, GetRecordIdBlock{.path = &path}).record_id;
  RecordPath found;
  Send(book, FE_FIND_RECORD_BY_ID, FindRecordByIdBlock{.path = &found, .record_id = id});
  if (found != path) throw std::runtime_error("a record ID leads to another record");
}

void DescribeRecords(const Infobase& book, std::ostream& out) {
  Index index;
  const RecordSet all(book, {{QN_ALL}});
  uint32_t position = 0;
  for (const Place& place : all.Records()) {
    const RecordPath path = PathOf(place);
    RequireOwnId(book, path);
    const std::string content = book.ReadRecord(path);
    NoteWords(content, place, index);
    out << "record under " << Parents(book, place).size() << " headings: " << content;
    // `position` counts along with the places, because GroupsOf is asked by position in the set.
    for (const Named& group : all.GroupsOf(position++)) out << " in " << group.name;
    out << '\n';
  }
  // The lists of places are compared in order, so Find must answer in the order of this walk.
  if (index != StoredIndex(book)) throw std::runtime_error("the index does not match the text");
}

void DescribeResources(const Infobase& book, std::ostream& out) {
  for (const auto& [id, name] : Resources(book, DESCRIBED_RESOURCE_CLASS)) {
    out << "resource " << name << ": " << book.ReadResource(id) << '\n';
  }
}

}  // namespace

std::string DescribeInfobase(const Infobase& book) {
  std::ostringstream out;
  out << "title " << Title(book) << '\n';
  for (const Named& level : Levels(book)) out << "level " << level.name << '\n';
  for (const Named& group : Items(book, ITEM_GROUP)) out << "group " << group.name << '\n';
  DescribeRecords(book, out);
  DescribeResources(book, out);
  return out.str();
}

}  // namespace kestrune::test
