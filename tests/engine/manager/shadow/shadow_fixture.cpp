/*
 * Builds a master with a shadow for each test and checks an infobase against itself: its records
 * are read by ID, the expected words, headings and parents are worked out from them, and the index
 * is asked for the same. Contents are stored as bytes but written and compared as markup, and
 * Content and Markup translate between the two through the table from Signs. Reconcile and
 * CommitToMaster end with the full index check, so tests call them after their edits.
 */
#include "tests/engine/manager/shadow/shadow_fixture.h"

#include "engine/manager/content/content_sink.h"
#include "engine/protocol/content_stream.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using namespace std::string_literals;

constexpr uint16_t ITEM_NOTE = 6;
// The scan for records stops here, so a record with a higher ID would go unnoticed.
constexpr uint32_t MAX_RECORD_ID = 64;

std::string Range(RangeCode code, uint32_t item_id) {
  Bytes item;
  AppendIdItem(item, TAG_ITEM_RANGE, code, item_id);
  return std::string(AsText(item));
}

// Each sign of the markup with its bytes.
std::vector<std::pair<std::string, std::string>> Signs(const Infobase& book) {
  const uint32_t field = ItemId(book, "Field", ITEM_FIELD);
  const uint32_t note = ItemId(book, "", ITEM_NOTE);
  // The s suffix keeps the zero bytes; a plain literal would end at its first one.
  return {{"|", "\0"s},
          {"/", "\t"},
          {"*", "\x14\x01\x01\x01"},
          {"<", "\x16\x05\x05\x01\0\0\0x"s},
          {">", "\x16\0\0"s},
          {"[", Range(RANGE_BEGIN, field)},
          {"]", Range(RANGE_END, field)},
          {"(", "\x15\x0A\x04\0\0\0\0"s + Range(RANGE_BEGIN, note)},
          {")", "\x0B" + Range(RANGE_END, note)}};
}

// The text between each `open` and the next `close`.
std::string Inside(std::string_view markup, char open, char close) {
  std::string inside;
  bool in = false;
  for (const char c : markup) {
    // Each sign that opens or closes becomes a space, so neighbouring ranges do not run into one
    // word: a[b]c[d] gives b and d with spaces around them.
    if (c == (in ? close : open)) {
      in = !in;
      inside += ' ';
    } else if (in) {
      inside += c;
    }
  }
  return inside;
}

using WordPlaces = std::map<std::string, Places>;

void ExpectWords(const Infobase& book, uint32_t item_id, const WordPlaces& expected) {
  WordPlaces found;
  for (const std::string& term : Terms(book, item_id)) {
    // A term without records gets an empty list here, which the text never yields, so stale terms
    // fail as well.
    found[term] = Find(book, {{QN_EQUAL, item_id, term}});
  }
  EXPECT_EQ(found, expected);
}

void ExpectOutline(const Infobase& book, const std::map<Place, ShownRecord>& records) {
  const NamedList levels = Levels(book);
  std::map<uint32_t, Places> members;
  std::map<size_t, Place> open_headings;  // By depth.
  for (const auto& [place, record] : records) {
    // Depth is the position in the list of levels. Position 0 is the normal level, whose records
    // lie below the open headings but open none themselves.
    const size_t depth = std::ranges::find(levels, record.level_id, &Named::id) - levels.begin();
    ASSERT_LT(depth, levels.size());
    // A heading closes those of its own depth and deeper before its parents are read. If records 1
    // to 4 have the depths 1, 2, 0 and 1, their parents are none, {1}, {1, 2} and none.
    if (depth > 0) open_headings.erase(open_headings.lower_bound(depth), open_headings.end());
    Places parents;
    for (const auto& heading : open_headings) parents.push_back(heading.second);
    EXPECT_EQ(Parents(book, place), parents);
    if (depth > 0) open_headings[depth] = place;
    members[record.level_id].push_back(place);
  }
  for (const Named& level : std::span(levels).subspan(1)) {
    EXPECT_EQ(Find(book, {{QN_LEVEL, level.id}}), members[level.id]) << level;
  }
}

void ExpectGroups(const Infobase& book, const Places& places) {
  const RecordSet all(book, {{QN_ALL}});
  // GroupsOf takes positions in the set, so these must line up with `places`.
  ASSERT_EQ(all.Records(), places);
  std::map<uint32_t, Places> members;
  for (uint32_t index = 0; index < places.size(); ++index) {
    for (const Named& group : all.GroupsOf(index)) members[group.id].push_back(places[index]);
  }
  for (const Named& group : Items(book, ITEM_GROUP)) {
    EXPECT_EQ(Members(book, group.id), members[group.id]) << group;
  }
}

}  // namespace

// Braces have no sign in the table, so merge marks cannot be written this way, only shown.
std::string Content(const Infobase& book, std::string_view markup) {
  const auto signs = Signs(book);
  std::string content;
  for (const char c : markup) {
    const auto sign = std::ranges::find_if(signs, [&](auto& pair) { return pair.first[0] == c; });
    content += sign == signs.end() ? std::string(1, c) : sign->second;
  }
  return content;
}

std::string Markup(const Infobase& book, const std::string& content) {
  auto signs = Signs(book);
  // Merge marks are ranges of certain fields. These are found by listing, not with ItemId, which
  // would throw for an infobase that has none of them. The first letter of the name and the word
  // Additions make the sign: a field named "Local Additions" would show as {L+.
  for (const auto& [id, name] : Items(book, ITEM_FIELD)) {
    if (!name.starts_with("Local ") && !name.starts_with("Master ")) continue;
    const char change = name.find("Additions") != std::string::npos ? '+' : '-';
    signs.push_back({{'{', name[0], change}, Range(RANGE_BEGIN, id)});
    signs.push_back({"}", Range(RANGE_END, id)});
  }
  std::string markup;
  for (std::string_view rest = content; !rest.empty();) {
    const auto sign =
        std::ranges::find_if(signs, [&](auto& pair) { return rest.starts_with(pair.second); });
    markup += sign == signs.end() ? rest.substr(0, 1) : sign->first;
    rest.remove_prefix(sign == signs.end() ? 1 : sign->second.size());
  }
  return markup;
}

std::set<std::string> WordsOf(std::string_view markup, bool with_notes) {
  std::set<std::string> words;
  std::string word;
  bool in_note = false;
  // The added space ends the last word.
  for (const char c : std::string(markup) + ' ') {
    if (std::islower(c) || std::isdigit(c)) {
      word += c;
    } else if (c != '*' && c != '<' && c != '>') {
      // Bold and link signs do not break a word, so t*w*o gives two. Capitals and other signs do,
      // which keeps the letters of merge marks out. The word is stored before in_note changes, so
      // a(b)c gives a and c when notes are left out.
      if (!word.empty() && (with_notes || !in_note)) words.insert(word);
      word.clear();
      in_note = c == '(' || (in_note && c != ')');
    }
  }
  return words;
}

std::map<Place, ShownRecord> RecordsOf(const Infobase& book) {
  std::map<Place, ShownRecord> records;
  for (uint32_t id = 1; id <= MAX_RECORD_ID; ++id) {
    RecordPath path;
    // Any failure is taken to mean an unused ID and is skipped.
    if (Attempt(book, FE_FIND_RECORD_BY_ID, FindRecordByIdBlock{.path = &path, .record_id = id})) {
      continue;
    }
    EXPECT_EQ(+Send(book, FE_GET_RECORD_ID, GetRecordIdBlock{.path = &path}).record_id, id);
    const auto opened = Send(book, FE_OPEN_RECORD, OpenRecordBlock{.path = &path});
    Send<CloseRecordBlock>(opened.handle, FE_CLOSE_RECORD);
    // Keyed by place, so the map lists the records in their order whatever their IDs are.
    records[PlaceOf(path)] = {id, opened.level_id, Markup(book, book.ReadRecord(path)),
                              opened.header.status == FE_STATUS_RECORD_MARKED};
  }
  return records;
}

Texts TextsOf(const Infobase& book) {
  Texts texts;
  for (const auto& [place, record] : RecordsOf(book)) texts.push_back(record.text);
  return texts;
}

uint32_t ItemId(const Infobase& book, const char* name, uint16_t kind) {
  return Send(book, FE_GET_FIELD_ID, GetFieldIdBlock{.name = name, .kind = kind}).item_id;
}

Places Members(const Infobase& book, uint32_t item_id) { return Find(book, {{QN_FIELD, item_id}}); }

Places ReconcileSet(const Infobase& book) {
  return Members(book, ItemId(book, "\001reconcileset", ITEM_WHOLE_TEXT));
}

Texts Everything(const Infobase& book) {
  using testing::PrintToString;
  Texts lines = {PrintToString(Levels(book))};
  for (const uint16_t kind : {ITEM_GROUP, ITEM_WHOLE_TEXT, ITEM_FIELD}) {
    for (const Named& item : Items(book, kind)) {
      lines.push_back(PrintToString(std::pair(item, Members(book, item.id))));
    }
  }
  for (const uint16_t resource_class : {STYLE_CLASS, FIELD_FORMAT_CLASS}) {
    for (const Named& resource : Resources(book, resource_class)) {
      lines.push_back(PrintToString(std::pair(resource, book.ReadResource(resource.id))));
    }
  }
  for (const auto& [place, r] : RecordsOf(book)) {
    lines.push_back(PrintToString(std::tuple(place, r.id, r.level_id, r.text, r.marked)));
  }
  return lines;
}

void ExpectIndexMatchesText(const Infobase& book) {
  const auto records = RecordsOf(book);
  Places places;
  WordPlaces in_text, in_field, in_notes;
  for (const auto& [place, record] : records) {
    const std::string& text = record.text;
    places.push_back(place);
    for (const auto& word : WordsOf(text, false)) in_text[word].push_back(place);
    for (const auto& word : WordsOf(Inside(text, '[', ']'), false)) in_field[word].push_back(place);
    for (const auto& word : WordsOf(Inside(text, '(', ')'), true)) in_notes[word].push_back(place);
  }
  ExpectWords(book, WholeTextItem(book), in_text);
  ExpectWords(book, ItemId(book, "Field", ITEM_FIELD), in_field);
  ExpectWords(book, ItemId(book, "", ITEM_NOTE), in_notes);
  ExpectOutline(book, records);
  ExpectGroups(book, places);
}

Place Add(const Infobase& book, const Place& after, std::string_view markup, uint32_t level) {
  // The block carries only a pointer, so the path needs a variable that outlives the request.
  const RecordPath path = PathOf(after);
  return PlaceOf(book.AddRecord(&path, Content(book, markup), level));
}

void Rewrite(const Infobase& book, const Place& place, std::string_view markup) {
  book.RewriteRecord(PathOf(place), Content(book, markup));
}

void Destroy(const Infobase& book, const Place& place) {
  const RecordPath path = PathOf(place);
  Send(book, FE_DESTROY_RECORD, DestroyRecordBlock{.path = &path});
}

void SetLevel(const Infobase& book, const Place& place, uint32_t level_id) {
  const RecordPath path = PathOf(place);
  Send(book, FE_SET_RECORD_LEVEL, RecordLevelBlock{.path = &path, .level_id = level_id});
}

void SetMember(const Infobase& book, uint32_t group, const Place& place, bool member) {
  const RecordPath path = PathOf(place);
  Send(book, member ? FE_ADD_RECORD_TO_GROUP : FE_REMOVE_RECORD_FROM_GROUP,
       GroupRecordBlock{.item_id = group, .path = &path});
}

ShadowTest::ShadowTest(const std::optional<OlderFormat>& format)
    : master_(format ? CreateOlder(engine_, "book.kbx", *format) : engine_.Create("book.kbx")) {
  // Signs looks up this field and the note item for every content, so both must exist before the
  // first record is added.
  AddItem(master_, "Field", ITEM_FIELD);
  Send(master_, FE_ADD_FIELD,
       AddFieldBlock{.name = "",
                     .kind = ITEM_NOTE,
                     .value_type = VALUE_TEXT,
                     .index_options = engine::INDEX_SEPARATE});
  // Add answers the new place, so the calls run from the inside out and fill places 1, 2 and 3.
  Add(master_, Add(master_, Add(master_, {}, "one"), "two"), "three");
  StartShadow();
}

void ShadowTest::StartShadow() {
  master_.Commit();
  shadow_name_ = "notes" + std::to_string(++shadow_count_) + ".sdw";
  // The assignment closes the former shadow without a commit.
  shadow_ = engine_.CreateShadow(shadow_name_, "book.kbx");
}

void ShadowTest::Reconcile(uint32_t three_way, uint32_t omissions) {
  shadow_.Commit();
  master_.Commit();
  // Read after the master's commit, so that the commit's own writing does not count as a change
  // made by the reconcile.
  const std::string masters_bytes = ReadFile(engine_.Path("book.kbx"));
  Send(shadow_, FE_RECONCILE_SHADOW,
       ReconcileShadowBlock{.option_a = three_way, .option_b = omissions});
  EXPECT_TRUE(ReadFile(engine_.Path("book.kbx")) == masters_bytes);
  ExpectIndexMatchesText(shadow_);
}

void ShadowTest::CommitToMaster(const Infobase& shadow) {
  // Taken before the commit, as the measure for both sides. The master is closed for the commit
  // and opened anew, so the comparison does not rest on the old handle.
  const Texts shown = Everything(shadow);
  master_.Close();
  EXPECT_EQ(+Send<TransactionBlock>(shadow, FE_COMMIT_TO_LOWER_LAYER).depth, 1);
  master_ = engine_.Open("book.kbx");
  EXPECT_EQ(Everything(master_), shown);
  EXPECT_EQ(Everything(shadow), shown);
  ExpectIndexMatchesText(master_);
}

}  // namespace kestrune::test
