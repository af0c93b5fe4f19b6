// Queries on the real engine: the records that it finds are those in which hits are marked.
#include "client/core/virezudu_handle.h"
#include "tests/client/content/markup.h"
#include "tests/client/support/client_test.h"

namespace kestrune::test {
namespace {

// The constructor appends the records that the tests search, and their positions in appended_ are
// the numbers in the expected strings. A test that adds records gets numbers from 8 on.
class Searching : public ClientTest {
 protected:
  Searching() {
    const auto format = Sized<CharFormat>();
    const auto add_field = [&](const char* name, uint32_t type) {
      return Get<ItemId>(Kbx_AddField, infobase_, name, type, 1, &format, nullptr).parts[0];
    };
    // The members are filled by position, so the order here must be that of MarkupItems.
    items_ = {add_field("Title", FIELD_TYPE_TEXT), add_field("Year", FIELD_TYPE_INTEGER),
              Get<ItemId>(Kbx_AddHighlighter, infobase_, "Yellow", &format).parts[0]};
    const ItemId book = AddLevel("Book"), chapter = AddLevel("Chapter");

    // These are records 0 to 7. Records 1 to 3 belong to the heading Job, and 2 and 3 lie below
    // Why? as well. In record 5 a format mark falls inside Shepherds, which must still be found as
    // one word.
    Add("#Job#", book);
    Add("@Why?@#Why?#", chapter);
    Add("The king's men, well-read, paid 3.50 in 1611.");
    Add("<tA shepherd's talet> of <y1611y>, <yunknowny>");
    Add("#Who#", chapter);
    Add("Shep*herds* and the <hking of menh>{a king in a note}");
    Add("#Ruth#", book);
    Add("<y2000y> CAF\xC9 men(pa popup}, well read");
    Reopen();
  }

  void Add(std::string_view markup, const ItemId& level = TEXT_LEVEL) {
    RecordId id;
    RecordHandle* record = nullptr;
    // Each record goes in after the last one appended, and the first gets no predecessor. The new
    // id joins the list only after the close, so back() is still the record before it.
    Must(Kbx_CreateRecord(infobase_, appended_.empty() ? nullptr : &appended_.back(), &level, &id,
                          &record));
    WriteMarkup(markup, items_, [record](int code, uintptr_t value1, uintptr_t value2) {
      Must(Kbx_WriteRecord(record, code, value1, value2));
    });
    Must(Kbx_CloseRecord(record));
    appended_.push_back(id);
  }

  // For each record found, its number and the text of its hits.
  std::string Found(const std::string& query) {
    auto options = Sized<ReadOptions>();
    options.all_content = 1;
    // Reading with the set of the search has the hits marked in the text.
    options.query_set = Search(query);
    std::string found;
    for (uint32_t i = 0; i < Kbx_GetRecordCount(options.query_set); ++i) {
      const auto id = Get<RecordId>(Kbx_GetRecordID, options.query_set, i);
      std::string text;
      Must(Kbx_ReadRecord(infobase_, &id, &options, CollectText, &text));
      // The number is written even if the record has no marked hit, so [Level Book] gives 06 for
      // records 0 and 6.
      found += std::to_string(std::ranges::find(appended_, id) - appended_.begin());
      // Takes each hit with its brackets. The records hold no square brackets of their own, so a
      // bracket in the text is a mark.
      for (size_t at = 0; (at = text.find('[', at)) != std::string::npos; ++at) {
        found += text.substr(at, text.find(']', at) - at + 1);
      }
    }
    return found;
  }

  MarkupItems items_;
};

// A word is matched whole: men ^king keeps record 2, which has king's but not king, and drops
// record 5. Quotes make the star of 'shep*' an ordinary character, which finds nothing. Text in
// the integer field that is no number counts as 0, so unknown is found by both 0 and <2000. A
// query with a syntax error finds no records.
TEST_F(Searching, MarksWhatTheEngineMatched) {
  const std::pair<std::string, std::string> cases[] = {
      {"king", "5[king][king]"},
      {"king's", "2[king's]"},
      {"shep*", "3[shepherd's]5[Shepherds]"},
      {"'shep*'", ""},
      {"3.50 | caf\xE9", "2[3.50]7[CAF\xC9]"},
      {"men ^king", "2[men]7[men]"},
      {"well ~ men", "5[men]"},
      {"\"well read\"", "2[well][read]7[well][read]"},
      {"\"men well\"", "2[men][well]7[men][well]"},
      {"[Note \"a king\"]", "5[a][king]"},
      {"\"well-read\"", "2[well-read]"},
      {"\"the men\"/1", "2[The][men]"},
      {"\"men the\"@2", "2[The][men]"},
      {"1611", "2[1611]3[1611]"},
      {"[Field Year:1611]", "3[1611]"},
      {"[Field Year:<2000]", "3[1611][unknown]"},
      {"[Field Year:*] ^[Field Year:2000]", "3[1611][unknown]"},
      {"[Field Year:>1611]", "7[2000]"},
      {"[Field Year:0]", "3[unknown]"},
      {"[Field Title]", "3[A shepherd's tale]"},
      {"[Field Title:a]", "3[A]"},
      {"[Highlighter Yellow:\"of men\"]", "5[of][men]"},
      {"[Note king]", "5[king]"},
      {"[Popup]", "7[a popup]"},
      {"[Jump 'why?']", "1"},
      {"[Jump 'wh?']", ""},
      {"[Level Book]", "06"},
      {"[Level Book/Job,'Why?']", "123"},
      {"[Level Book/Ruth:men]", "7[men]"},
      {"[Level Chapter:paid tale]", "2[paid]3[tale]"},
      {std::string(300, 'w'), ""},
      {"men [", ""},
  };
  for (const auto& [query, found] : cases) EXPECT_EQ(Found(query), found) << query;
}

// The English tables leave these bytes of the upper half out of words, œ and € among them. A word
// typed with one is found as the words that the index holds around it, and those are marked.
TEST_F(Searching, FindsAWordTypedWithAByteThatNoWordHolds) {
  std::vector<std::pair<char, std::string>> cases;
  for (int byte = 0x80; byte <= 0xBF; ++byte) cases.emplace_back(static_cast<char>(byte), "");
  for (const int byte : {0xD7, 0xF7}) cases.emplace_back(static_cast<char>(byte), "");
  for (auto& [byte, tag] : cases) {
    // Two letters made from the record's position, "ai" for position 8. They keep the words of
    // each record unique, so a query can find no other record.
    tag = {static_cast<char>('a' + appended_.size() / 26),
           static_cast<char>('a' + appended_.size() % 26)};
    Add("The " + std::string(1, byte) + "uvre" + tag + " of x" + byte + "y" + tag + ".");
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [byte, tag] = cases[i];
    // The new records are the last ones: with 74 in all and 66 cases, the first case is record 8.
    const std::string record = std::to_string(appended_.size() - cases.size() + i);
    const std::string word = std::string(1, byte) + "uvre" + tag;
    EXPECT_EQ(Found(word), record + "[uvre" + tag + "]") << word;
    // Here the byte stands between two letters, so the word falls into two parts and both are
    // marked. In the word above nothing is left before the byte, so there is one hit.
    const std::string parted = "x" + std::string(1, byte) + "y" + tag;
    EXPECT_EQ(Found(parted), record + "[x][y" + tag + "]") << parted;
  }
}

// The engine indexes content alike in every form, so a handle can be told to write an older one.
TEST_F(Searching, FindsADestinationOfAnOlderFormByItsStoredId) {
  infobase_->version = 779;
  Add("@Elsewhere@far away");
  // The fixture's eight records are 0 to 7, so the one just added is 8.
  EXPECT_EQ(Found("[Jump elsewhere]"), "8");
  EXPECT_EQ(Found("[Jump nowhere]"), "");
  MarkupReader reader{items_};
  Must(Kbx_ReadRecord(infobase_, &appended_.back(), nullptr, MarkupReader::OnMessage, &reader));
  // Reading must turn the stored id back into the name that was written.
  EXPECT_EQ(reader.markup, "@Elsewhere@far away$");
}

TEST_F(Searching, EncodedQueriesFollowARenamedLevel) {
  char encoded[64], decoded[64];
  Must(Kbx_EncodeQuery(infobase_, "[L Book:[F Year]]", encoded, sizeof encoded));
  // The buffer is one byte short, as there is no room for the terminating zero.
  EXPECT_EQ(Kbx_EncodeQuery(infobase_, "[L Book:[F Year]]", decoded, strlen(encoded)),
            STATUS_FAILED);
  // A slash starts a heading in a query, so the new name has to come back in quotes.
  Must(Kbx_RenameLevel(infobase_, "Book", "A/B"));
  Must(Kbx_DecodeQuery(infobase_, encoded, decoded, sizeof decoded));
  EXPECT_STREQ(decoded, "[L 'A/B':[F Year]]");

  // The cursor is at the end, after all 13 characters. The comma asks for the next heading, which
  // belongs to the level below the renamed one.
  const auto info = Get<QueryPromptInfo>(Kbx_ParseQueryInfo, infobase_, "[L 'A/B'/Job,", 13);
  EXPECT_EQ(info.item, Get<ItemId>(Kbx_GetLevelID, infobase_, "Chapter"));
}

}  // namespace
}  // namespace kestrune::test
