/*
 * Makes the same random edits to an infobase and to a plain vector of records, so that query
 * results can be checked against a scan of the vector. An edit renders a record as content, sends
 * it to the infobase and changes the vector at the same index. Both must keep the same order,
 * because an insertion finds its place by the path of the record before it. Results come back as
 * paths and are turned into vector indexes for the comparison. One generator with a fixed seed
 * supplies the choices, so an added draw changes the data drawn after it.
 */
#include "tests/engine/manager/query/sample_book.h"

#include <algorithm>
#include <numeric>
#include <sstream>

#include "engine/manager/content/content_sink.h"
#include "engine/protocol/content_stream.h"

namespace kestrune::test {

using namespace protocol;
namespace {

// Each word brings its own space, so whatever is appended does not run into the last one. No words
// give an empty string, which ContentOf relies on.
std::string Joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += word + " ";
  return text;
}

}  // namespace

Hits Filter(const Hits& hits, const std::function<bool(size_t)>& wanted) {
  Hits result;
  std::ranges::copy_if(hits, std::back_inserter(result), wanted);
  return result;
}

std::vector<std::string> SampleBook::Record::Text() const {
  // Must list the words in the order in which ContentOf writes them, or phrase queries would
  // disagree with the model. Splitting at spaces also turns the heading "sea wind" into two words.
  std::istringstream text(heading + " " + Joined(words) + Joined(author));
  std::vector<std::string> all;
  for (std::string word; text >> word;) all.push_back(word);
  return all;
}

SampleBook::SampleBook() {
  const char* const names[] = {"", "Book", "Chapter", "Section"};
  for (size_t depth = 1; depth < BODY; ++depth) {
    // Each level is added with the id of the one before it, so the depths have to go upwards. The
    // first call passes levels_[0], which is 0.
    levels_[depth] = AddLevel(book_, names[depth], levels_[depth - 1]);
  }

  // The fields are separate items, so that their values stay out of the text.
  const auto add = [&](const char* name, uint16_t type, uint16_t options, const char* picture) {
    const AddFieldBlock field{{}, name, ITEM_FIELD, type, options, picture};
    return Send(book_, FE_ADD_FIELD, field).item_id;
  };
  // Author alone lacks INDEX_SEPARATE, so its words are found in the whole text too, as
  // Record::Text expects.
  author_ = add("Author", VALUE_TEXT, 0, "");
  note_ = add("Note", VALUE_TEXT, engine::INDEX_SEPARATE, "");
  year_ = add("Year", VALUE_INTEGER, engine::INDEX_SEPARATE, "");
  price_ = add("Price", VALUE_NUMBER, engine::INDEX_SEPARATE, ".2");
  date_ = add("Date", VALUE_DATE, engine::INDEX_SEPARATE, "Mmm d, yyyy");
  text_item_ = WholeTextItem(book_);
}

// Some words are in most records, and some in hardly any.
std::string SampleBook::AnyWord() {
  static constexpr const char* WORDS[] = {
      "the",  "sea",  "seal",   "sand",  "ship",  "shore", "salt", "wind",  "wave", "storm",
      "tide", "tidy", "anchor", "zebra", "seals", "bay",   "mast", "waves", "reef", "gull"};
  // The inner draw sets a limit from 1 to 20 and the outer one picks below it. "the" is possible
  // under every limit and comes up about 18 times in 100, "gull" only under limit 20, once in 400.
  return WORDS[Below(1 + Below(std::size(WORDS)))];
}

std::string SampleBook::AnyHeading() {
  static constexpr const char* HEADINGS[] = {"sea", "sea wind", "the tide", "storm"};
  return HEADINGS[Below(std::size(HEADINGS))];
}

SampleBook::Record SampleBook::AnyRecord() {
  const auto words = [&](size_t limit) {
    std::vector<std::string> list(Below(limit));
    std::ranges::generate(list, [&] { return AnyWord(); });
    return list;
  };
  const auto sometimes = [&](int lowest, size_t range) {
    // One record in three gets a value. The sum is unsigned and wraps for a negative lowest, but
    // converts back to the intended int, here -4 to 4.
    return Below(3) ? std::nullopt : std::optional<int>(lowest + Below(range));
  };
  // Favours body records: of 28 equally likely pairs of draws, 1 gives depth 1, 3 give depth 2, 5
  // give depth 3 and 19 give BODY.
  return {.depth = std::min(BODY, 1 + std::max(Below(7), Below(4))),
          .heading = Below(4) ? AnyHeading() : "",
          .words = words(9),
          .author = words(3),
          .note = words(3),
          .year = sometimes(-4, 9),
          .quarters = sometimes(-4, 9),
          .day = sometimes(1, 9)};
}

std::string SampleBook::ContentOf(const Record& record) {
  std::string text = Joined(record.words);
  // The model keeps lower case, so a search for such a word succeeds only if case is ignored.
  if (!text.empty()) text[0] = static_cast<char>(std::toupper(text[0]));
  if (!record.author.empty()) text += InItem(author_, Joined(record.author));
  if (!record.note.empty()) text += InItem(note_, Joined(record.note));
  if (record.year) text += InItem(year_, std::to_string(*record.year));
  if (record.quarters) text += InItem(price_, std::to_string(*record.quarters / 4.0));
  if (record.day) text += InItem(date_, "3/" + std::to_string(*record.day) + "/95");
  if (record.heading.empty()) return " " + text;

  const std::string toggle(1, TOKEN_HEADING_TOGGLE);
  // A heading with nothing behind it is left without its closing toggle, so that form is tested as
  // well.
  const bool stays_open = text.empty();
  return toggle + record.heading + (stays_open ? "" : toggle + " " + text);
}

void SampleBook::Insert(size_t index, Record record) {
  // Null stands for the first place. The pointer leads into records_, so it must be used before
  // the insertion below moves the elements.
  const RecordPath* after = index > 0 ? &records_[index - 1].path : nullptr;
  record.path = book_.AddRecord(after, ContentOf(record), levels_[record.depth]);
  records_.insert(records_.begin() + index, record);
}

void SampleBook::Rewrite(size_t index, Record record) {
  record.path = records_[index].path;
  book_.RewriteRecord(record.path, ContentOf(record));
  // The content does not carry the level, so a changed depth needs a request of its own.
  Send(book_, FE_SET_RECORD_LEVEL, RecordLevelBlock{{}, &record.path, levels_[record.depth]});
  records_[index] = record;
}

void SampleBook::Destroy(size_t index) {
  // The request points to the path inside the vector, so it has to come before the erase.
  Send(book_, FE_DESTROY_RECORD, DestroyRecordBlock{.path = &records_[index].path});
  records_.erase(records_.begin() + index);
}

void SampleBook::EditAtRandom(int count) {
  while (count-- > 0) {
    // An empty model forces an append, since Below(0) would divide by zero. Otherwise five choices
    // in eight add a record and one removes one, so 100 edits leave about 50.
    const size_t choice = records_.empty() ? 0 : Below(8);
    if (choice < 3) {
      Insert(records_.size(), AnyRecord());
    } else if (choice < 5) {
      Insert(Below(records_.size()), AnyRecord());
    } else if (choice < 7) {
      Rewrite(Below(records_.size()), AnyRecord());
    } else {
      Destroy(Below(records_.size()));
    }
  }
}

void SampleBook::AtEveryStage(const std::function<void()>& check) {
  const auto check_stage = [&](const char* stage) {
    SCOPED_TRACE(stage);
    // After a failure the remaining stages are not checked, so the first trace shows where it
    // began.
    if (!HasFailure()) check();
  };
  EditAtRandom(160);
  check_stage("in memory");
  book_.Commit();
  check_stage("committed");
  EditAtRandom(80);
  check_stage("in memory over the file");
  book_.Commit();
  book_.Close();
  // The ids and record paths kept in the model are used again on the reopened book, so they have
  // to survive closing.
  book_ = engine_.Open("book.kbx");
  check_stage("reopened");
}

// An entry that is no record of the model shows as the index behind the last.
Hits SampleBook::HitsOf(EngineHandle* set) const {
  Hits hits(Send<RecordCountBlock>(set, FE_GET_RECORD_COUNT).count);
  for (uint32_t i = 0; i < hits.size(); ++i) {
    RecordPath path;
    Send(set, FE_GET_SET_RECORD, GetSetRecordBlock{.index = i, .path = &path});
    hits[i] = std::ranges::find(records_, path, &Record::path) - records_.begin();
  }
  return hits;
}

Hits SampleBook::Scan(const std::function<bool(const Record&)>& wanted) const {
  Hits all(records_.size());
  std::iota(all.begin(), all.end(), 0);
  return Filter(all, [&](size_t index) { return wanted(records_[index]); });
}

Hits SampleBook::WithWord(const std::string& word) const {
  return Scan([&](const Record& record) { return Has(record.Text(), word); });
}

size_t SampleBook::UnitEnd(size_t heading) const {
  // With depths 1, 2, 4, 4, 2, the unit that begins at index 1 ends at 4. A heading that is the
  // last record gives the size of the model.
  size_t end = heading + 1;
  while (end < records_.size() && records_[end].depth > records_[heading].depth) ++end;
  return end;
}

}  // namespace kestrune::test
