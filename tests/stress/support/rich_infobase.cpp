/*
 * Builds a master infobase and a shadow of it through the client library, with raw engine requests
 * for a compressed resource, an account group and a record group. The order in MakeRichInfobase
 * matters: items and resources come first because records look them up by name, and the group
 * comes after the records it gathers. The master is committed before the shadow is made, and
 * Revise then changes each side differently. Contents come from fixed seeds, so repeated runs
 * write the same text.
 */
#include "tests/stress/support/rich_infobase.h"

#include <random>

#include "client/core/virezudu_handle.h"
#include "tests/gateway/support/pictures.h"
#include "tests/stress/support/sample_content.h"

namespace kestrune::test {

using namespace protocol;

// These queries depend on names and words set elsewhere: the items from AddItems, the group
// "Chosen" from AddGroup, the headings from AddRecords, and words such as "aside", "window" and
// "mark" from WriteSampleContent. Rename one there and its query must follow.
const std::vector<const char*> RICH_QUERIES = {
    "the",
    "ba* & ^c?b | the ~ of",
    "\"the of\"/3 | \"of the\"@4 | \"of the\" | \"the ba*\"",
    "[Field Year: >=1950] [Field Price: <50.5] | [Field Day: <>1/2/1990]",
    "[Field Title: t*] | [Highlighter Yellow]",
    "[Level Chapter: the ^bab] | [Level Book/Heading 0,Heading 1: of]",
    "[Note aside] [Popup window] [Jump here] [Bookmark mark] | [Group Chosen]"};

namespace {

using namespace client;

// Revise also counts on this number, since it picks records at positions up to 53.
constexpr uint32_t RECORD_COUNT = 300;  // Too many for one leaf.

// Common words, which the dictionary codes, among words that are spelt out.
std::string Words(uint32_t seed, int count) {
  // The generator is used without a distribution, so a seed gives the same letters with any
  // standard library. A shorter text is a prefix of a longer one with the same seed.
  std::mt19937 random(seed);
  const auto letter = [&] { return char('a' + random() % 9); };
  // The prefix has 7 bytes and each further word 4, so Words(2, 2200) has 7 + 4 * 2200 = 8807
  // bytes.
  std::string text = "the of ";
  while (count-- > 0) text += {letter(), letter(), letter(), ' '};
  return text;
}

void WriteText(RecordHandle* record, std::string_view text) {
  Must(Kbx_WriteRecord(record, CONTENT_TEXT, Value(text.data()), text.size()));
}

void AddObject(VirezuduHandle* book, const char* class_name, const char* name, ByteView data) {
  auto* object = Get<ObjectHandle*>(Kbx_CreateObject, book, class_name, name, nullptr);
  Must(Kbx_WriteObject(object, data.data(), data.size()));
  Must(Kbx_CloseObject(object));
}

// The library itself never asks for compression.
void AddCompressedObject(VirezuduHandle* book, const char* class_name, const char* name) {
  // The class is known here by name only, so its number is read from an object that already has
  // it. "Long" must therefore exist before this is called.
  const auto sibling = Get<ItemId>(Kbx_GetObjectID, book, class_name, "Long");
  const uint16_t resource_class = Request(FE_GET_RESOURCE_NAME, book->Engine(),
                                          GetResourceNameBlock{.resource_id = sibling.parts[0]})
                                      .resource_class;
  EngineResource stream(
      Request(FE_CREATE_RESOURCE, book->Engine(),
              CreateResourceBlock{.name = name, .resource_class = resource_class, .compressed = 1})
          .handle);
  // Random words, a run of one letter, and then a repeat of the opening 407 bytes: 6007 + 900 +
  // 407 = 7314 bytes in all. The length must fit the 16-bit count of the write request.
  const std::string data = Words(1, 1500) + std::string(900, 'x') + Words(1, 100);
  Request(FE_WRITE_RESOURCE, stream.get(),
          WriteBlock{.data = data.data(), .count = static_cast<uint16_t>(data.size())});
  CloseOrThrow(stream);
}

void AddItems(VirezuduHandle* book) {
  const Formats formats;
  const auto& [header, paragraph, character] = formats;
  for (const char* level : {"Book", "Chapter"}) {
    Must(Kbx_AddLevel(book, level, "Normal Level", &header, &paragraph, &character, nullptr));
  }
  // The types must suit the text that WriteSampleContent puts in each field: for seed 3 that is
  // "title 3", "1903", "3.25" and "3/4/1903".
  const std::pair<const char*, uint32_t> fields[] = {{"Title", FIELD_TYPE_TEXT},
                                                     {"Year", FIELD_TYPE_INTEGER},
                                                     {"Price", FIELD_TYPE_NUMBER},
                                                     {"Day", FIELD_TYPE_DATE}};
  for (const auto& [name, type] : fields) {
    Must(Kbx_AddField(book, name, type, FIELD_INDEX_VALUES, &character, nullptr, nullptr));
  }
  Must(Kbx_AddHighlighter(book, "Yellow", &character, nullptr));
  Must(Kbx_AddCharStyle(book, "Strong", &character, nullptr));
  Must(Kbx_AddLinkStyle(book, "Link", &character, nullptr));
  Must(Kbx_AddParaStyle(book, "Verse", &header, &paragraph, &character, nullptr));
  Must(Kbx_SetAuthor(book, "Nobody"));
  Request(FE_ADD_ACCOUNT, book->Engine(),
          AccountRightsBlock{.name = "Editors", .kind = ACCOUNT_RIGHTS_GROUP});
}

void AddResources(VirezuduHandle* book) {
  AddObject(book, "Metafile", "Shapes", SampleMetafile());
  AddObject(book, "Bitmap", "Dot", MakeBitmap({1, 1, 24, {}, {1, 2, 3, 0}}));
  AddObject(book, "Data", "Long", AsBytes(Words(2, 2200)));
  AddCompressedObject(book, "Data", "Compressed");

  auto* layout = Get<VmxItemHandle*>(Kbx_CreateVmxItem, book, "Page Layout", "Footer", nullptr);
  Must(Kbx_WriteVmxItem(layout, CONTENT_TEXT, Value("footer"), 6));
  Must(Kbx_CloseVmxItem(layout));
}

void AddRecords(VirezuduHandle* book) {
  RecordId last;
  for (uint32_t i = 0; i < RECORD_COUNT; ++i) {
    // Records 0, 100 and 200 become books, and 1, 21, 41 and so on to 281 become chapters. No
    // number meets both conditions.
    const char* level_name = i % 100 == 0 ? "Book" : i % 20 == 1 ? "Chapter" : "Normal Level";
    const auto level = Get<ItemId>(Kbx_GetLevelID, book, level_name);
    // The call below reads the place of the record before and writes the new ID to `last`, so the
    // place is passed as a copy. The first record has no predecessor and passes null.
    const RecordId previous = last;
    auto* record =
        Get<RecordHandle*>(Kbx_CreateRecord, book, i ? &previous : nullptr, &level, &last);
    if (level != TEXT_LEVEL) {
      // The same message opens and closes the heading. Records 0 and 1 get the texts "Heading 0"
      // and "Heading 1", which a query names.
      Must(Kbx_WriteRecord(record, CONTENT_HEADING_TOGGLE, 0, 0));
      WriteText(record, "Heading " + std::to_string(i));
      Must(Kbx_WriteRecord(record, CONTENT_HEADING_TOGGLE, 0, 0));
    }
    // Record 7 alone is long, 7 + 4 * 2500 = 10007 bytes, while the others get 19 bytes here.
    WriteText(record, Words(i, i == 7 ? 2500 : 3));
    // Twelve records, 3, 28, 53 and so on to 278, get rich content, with their own number as the
    // seed.
    if (i % 25 == 3) Must(WriteRichContent(book, record, i));
    Must(Kbx_CloseRecord(record));
  }
}

void AddGroup(VirezuduHandle* book) {
  const AddFieldBlock group{.name = "Chosen", .kind = ITEM_GROUP, .value_type = VALUE_TEXT};
  const uint32_t id = Request(FE_ADD_FIELD, book->Engine(), group).item_id;
  // The set covers the whole infobase, and the request below takes nine of its records, starting
  // at 2.
  QueryNode all{.type = QN_ALL};
  const EngineSet records(
      Request(FE_CREATE_SET, book->Engine(), CreateSetBlock{.nodes = &all}).handle);
  Request(FE_ADD_SET_TO_GROUP, records.get(), GroupSetBlock{.item_id = id, .first = 2, .count = 9});
}

// Rewrites a record, replaces another, and destroys an object, which leaves free pages.
void Revise(VirezuduHandle* book, uint32_t seed, uint32_t destroyed) {
  auto* all = Get<SetHandle*>(Kbx_CreateUniverseSet, book);
  // Both IDs are taken before anything changes, as a position may mean another record once one has
  // been added.
  const auto rewritten = Get<RecordId>(Kbx_GetRecordID, all, 3);
  const auto victim = Get<RecordId>(Kbx_GetRecordID, all, destroyed);
  // The list is complete before the loop starts, so both records are open at once. The new one
  // takes the victim's ID as its place, so the victim can be destroyed only afterwards.
  for (auto* record : {Get<RecordHandle*>(Kbx_OpenRecord, book, &rewritten),
                       Get<RecordHandle*>(Kbx_CreateRecord, book, &victim, &TEXT_LEVEL, nullptr)}) {
    Must(WriteRichContent(book, record, seed));
    Must(Kbx_CloseRecord(record));
  }
  Must(Kbx_DestroyRecord(book, &victim));
  Must(Kbx_DestroyObject(book, "Data", "Passing"));
  Must(Kbx_Commit(book));
}

}  // namespace

KbxStatus WriteRichContent(VirezuduHandle* book, RecordHandle* record, uint32_t seed) {
  KbxStatus status = STATUS_OK;
  // Keeps the highest status and not the first, which relies on failures being numbered above
  // STATUS_OK.
  const auto note = [&](KbxStatus step) { status = std::max(status, step); };
  // The library's getters take the names first and the result last, so one helper serves them all,
  // whether they need one name or two.
  const auto id = [&](auto get, auto... names) {
    ItemId item = {};
    note(get(book, names..., &item));
    return item;
  };
  const SampleItems items = {.title = id(Kbx_GetFieldID, "Title"),
                             .year = id(Kbx_GetFieldID, "Year"),
                             .price = id(Kbx_GetFieldID, "Price"),
                             .day = id(Kbx_GetFieldID, "Day"),
                             .highlighter = id(Kbx_GetHighlighterID, "Yellow"),
                             .char_style = id(Kbx_GetCharStyleID, "Strong"),
                             .link_style = id(Kbx_GetLinkStyleID, "Link"),
                             .para_style = id(Kbx_GetParaStyleID, "Verse"),
                             .picture = id(Kbx_GetObjectID, "Metafile", "Shapes")};
  WriteSampleContent(items, seed, true, [&](int code, uintptr_t value1, uintptr_t value2) {
    note(Kbx_WriteRecord(record, code, value1, value2));
  });
  return status;
}

// Kbx_Initialize is left to the caller.
void MakeRichInfobase(const std::string& master_path, const std::string& shadow_path) {
  auto* session = Get<SessionHandle*>(Kbx_Login, "Owner", nullptr);
  auto* master = Get<VirezuduHandle*>(Kbx_CreateVirezudu, session, master_path.c_str(), "ENU", 0);
  AddItems(master);
  AddResources(master);
  // Made before the commit, so that both the master and the shadow have it for Revise to destroy.
  AddObject(master, "Data", "Passing", AsBytes(Words(3, 3000)));
  AddRecords(master);
  AddGroup(master);
  Must(Kbx_Commit(master));

  // Both sides rewrite the record at position 3, with different seeds, but each replaces a
  // different one: 28 in the shadow and 53 in the master.
  Revise(
      Get<VirezuduHandle*>(Kbx_ShadowVirezudu, session, master_path.c_str(), shadow_path.c_str()),
      1, 28);
  Revise(master, 2, 53);
  Kbx_Logout(session);
}

}  // namespace kestrune::test
