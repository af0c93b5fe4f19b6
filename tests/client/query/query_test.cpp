/*
 * Checks how the text of a query becomes the list of nodes that the engine evaluates, and how
 * queries are encoded, decoded and quoted. BuildQueryNodeList parses a text against a FakeCatalog,
 * which supplies the names and ids, so the fixture opens no infobase. Nodes and Error reduce the
 * list to one string, which tables of cases compare with the expected one. The same parser is also
 * asked for a map of the query and for what is being typed at a cursor. A last test joins random
 * pieces and checks properties that hold for any query without an error.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "client/query/encoded_query.h"
#include "client/query/query_node_list.h"
#include "client/query/query_parser.h"
#include "client/query/query_prompt.h"
#include "tests/client/content/fake_catalog.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using namespace client;
using testing::HasSubstr;
using Cases = std::vector<std::pair<std::string, std::string>>;

class Query : public testing::Test {
 protected:
  // The list as the engine gets it. A plain word is its text; any other node is type:value=text.
  std::string Nodes(std::string_view query) {
    std::string shown;
    QueryNodeList list = BuildQueryNodeList(catalog_, query);
    for (const QueryNode* node = list.Head(); node != nullptr; node = node->next) {
      // The length of a node counts one byte more than its text, hence the subtraction. A node
      // without text gives an empty string.
      const std::string text = node->text ? std::string(node->text, node->length - 1) : "";
      if (!shown.empty()) shown += ' ';
      // A word is shown bare only in the plain text unit. In a field it is printed in full, as
      // 128:20=a. A zero value is left out, so an operator such as 32 is just its type.
      if (node->type == QN_WORD && node->value == FakeCatalog::TEXT) {
        shown += text;
        continue;
      }
      shown += std::to_string(node->type);
      if (node->value != 0) shown += ':' + std::to_string(node->value);
      if (!text.empty()) shown += '=' + text;
    }
    return shown;
  }

  std::string Error(std::string_view query) {
    const QueryNodeList list = BuildQueryNodeList(catalog_, query);
    // An error is the last node of the list, with the message as its text. The query must give at
    // least one node, since the last one is read without a check.
    return list.Nodes().back().wire.type == QN_END ? list.Nodes().back().text : "no error";
  }

  // Made anew for each test, so a test may rename or erase its items without touching the others.
  FakeCatalog catalog_;
};

// OR and XOR bind tighter than the AND that a mere space means, and run from left to right: a b OR
// c Xor d gives a b c 33 d 34 32, so 33 joins b and c, 34 adds d, and 32 brings in a last.
// Operator words count in either case but must stand whole, so android is a word. An unclosed
// bracket ends with the query, and a stray closing one is skipped.
TEST_F(Query, BecomesNodesInPostfixOrder) {
  // The upper 16 bits hold the number of nodes that the phrase spans, the lower 16 the distance.
  // The joins count too: "a and"/3 spans a, and, 32, so its value is 3 << 16 | 3 = 196611.
  const auto phrase = [](int nodes, int distance) {
    return std::to_string(nodes << 16 | distance);
  };
  // In a level scope the operators carry the level: [L Book:a b|c~d] uses 38:10, 39:10 and 37:10
  // where plain text has 33, 34 and 32. Around a lone word or phrase the scope ends in 65:10. A
  // field puts its id on the word instead, and an inner scope replaces the outer one: in [F
  // Title:a [H Yellow:b] <c] the b gets 22, then c gets 20 again.
  const Cases cases = {
      {" \t", ""},
      {"a b & c", "a b 32 c 32"},
      {"a|b~c", "a b 33 c 34"},
      {"a b OR c Xor d", "a b c 33 d 34 32"},
      {"a aNd not b android", "a b 64 32 android 32"},
      {"(a b)|^^c", "a b 32 c 64 64 33"},
      {"(a b", "a b 32"},
      {")] a", "a"},
      {"a:b/c,d@e", "a b 32 c 32 d 32 e 32 97:" + phrase(9, 0)},
      {"=a <b <=c", "129:1=a 130:1=b 32 131:1=c 32"},
      {"<>a|>b|>=c", "132:1=a 133:1=b 33 134:1=c 33"},
      {"sh?p* 'why?' 'it''s 5%' 'and'", "sh?p* why\\? 32 it's 5\\% 32 and 32"},
      {"'not closed", "not closed"},
      {"a '", "a"},

      {"\"a\"", "a 97:" + phrase(1, 0)},
      {"\"a and\"/3 c", "a and 32 97:" + phrase(3, 3) + " c 32"},
      {"\"it's, b\"@32767", "it's 139:1=, 32 b 32 96:" + phrase(5, 32767)},

      {"[Level Book]", "135:10"},
      {"[l book:]", "135:10"},
      {"[L Book:a]", "a 65:10"},
      {"[L Book:a b|c~d] e", "a b c 38:10 d 39:10 37:10 e 32"},
      {"[L Book:\"a b\"]", "a b 32 97:" + phrase(3, 0) + " 65:10"},
      {"[L Normal Level:a b]", "a b 32"},
      {"[L Book/ Song of Songs ,'Why?']", "256:10=Song of Songs 256:11=Why\\? 32"},
      {"[L Book/Job:a b]", "256:10=Job a b 37:10 32"},
      {"[Field Title] [F 'Year':]", "137:20 137:21 32"},
      {"[F Title:a [H Yellow:b] <c] d", "128:20=a 128:22=b 32 130:20=c 32 d 32"},
      {"[Note] [n:a] [Pop b c]", "137:2 128:2=a 32 128:3=b 128:3=c 32 32"},
      {"[Group Old *]", "136=Old *"},
      {"[L Book:[G x:a]]", "136=x a 37:10 65:10"},
      {"[JUMP:'A b?'] [Book My mark] [J]", "128:4=A b\\? 128:5=My mark 32 137:4 32"},
  };
  for (const auto& [query, nodes] : cases) EXPECT_EQ(Nodes(query), nodes) << query;
}

// The index holds only what the word rule cuts from a text, so a word is cut by it too.
TEST_F(Query, PartsAWordOfTextByTheWordRule) {
  // The distance is zero, since the parts of one word must follow each other directly.
  const auto phrase = [](int nodes) { return " 97:" + std::to_string(nodes << 16); };
  // A word that is cut becomes a phrase of its parts: e-mail-box gives three words and two joins,
  // so five nodes. If one part is left, as in uvre, no phrase is needed, and a text without any
  // word in it stays as typed. Comparisons, values of the integer field and names of destinations
  // are not cut.
  const Cases cases = {
      {"\x9Cuvre \x80uro,", "uvre uro 32"},
      {"l'\x9Cuvre|x", "l uvre 32" + phrase(3) + " x 33"},
      {"e-mail-box", "e mail 32 box 32" + phrase(5)},
      {"king's don'* *'s ?", "king's don'* 32 *'s 32 ? 32"},
      {"\x80 --", "\x80 -- 32"},
      {"'a-b' =a-b", "a-b 129:1=a-b 32"},
      {"[L Book:a-b]", "a b 32" + phrase(3) + " 65:10"},
      {"[F Title:a-b] [F Year:1-2]", "128:20=a 128:20=b 32" + phrase(3) + " 128:21=1-2 32"},
      {"[Jump a-b]", "128:4=a-b"},
  };
  for (const auto& [query, nodes] : cases) EXPECT_EQ(Nodes(query), nodes) << query;
}

TEST_F(Query, NamesDestinationsByIdInTheOlderForms) {
  catalog_.older_form = true;
  catalog_.FindOrCreateName(CLASS_JUMP_DESTINATION, "Why?");
  // The text of the node is now an id in decimal digits. The name was added as a jump destination,
  // which gives 100; as a bookmark it is unknown, which gives 0.
  EXPECT_EQ(Nodes("[Jump 'Why?'] [Bookmark 'Why?']"), "128:4=100 128:5=0 32");
}

TEST_F(Query, EndsWithAPromptAtASyntaxError) {
  const std::string no_term = "Enter a word, [scope], \"phrase\", (query), or =, <>, <, >, <=, >=";
  const std::string go_on = "' : ' to continue query or ' ] ' to end scope";
  // A query is listed with both its error number and its message, because 21 and 22 share one
  // text. A distance must lie between 1 and 32767, and 0000000001 is refused for its length though
  // its value is 1. In [L Book/a,b,c] each heading goes one level down, from Book to Chapter to
  // Normal Level, so the message names the last.
  const struct {
    const char* query;
    int number;
    std::string text;
  } cases[] = {
      {"[Level]", 2, "Enter the Level name"},
      {"[Field", 3, "Enter the Field name"},
      {"[H :", 4, "Enter the Highlighter name"},
      {"[Group]", 5, "Enter the Group name"},
      {"[Jump:", 6, "Enter the Jump Destination name"},
      {"[Bookmark/", 7, "Enter the Bookmark name"},
      {"[Level 'A %s']", 8, "Level \"A %s\" not found in Raraduzi"},
      {"[Field Yellow]", 9, "Field \"Yellow\" not found in Raraduzi"},
      {"[H Title]", 10, "Highlighter \"Title\" not found in Raraduzi"},
      {"[L normal level]", 11, "Level \"Normal Level\" is not indexed"},
      {"[L Normal Level/a]", 12, "Level \"Normal Level\" has no headings"},
      {"[L Book/a,b,c]", 12, "Level \"Normal Level\" has no headings"},
      {"[L Book/]", 13, "Enter a heading"},
      {"[L Book,", 14, "Enter ' / ' for heading, " + go_on},
      {"[L Book/a", 15, "Enter ' , ' for next heading, " + go_on},
      {"[F Title", 16, "Enter " + go_on},
      {"[G a/", 16, "Enter " + go_on},
      {">=(", 17, "Enter a word"},
      {"\"\"", 17, "Enter a word"},
      {"\"a b", 18, "Enter another word or enter a \" to end phrase"},
      {"\"a b\"@32768", 19, "Enter the proximity distance"},
      {"\"a b\"/0", 19, "Enter the proximity distance"},
      {"\"a b\"/0000000001", 19, "Enter the proximity distance"},
      {"\"a b\"/", 19, "Enter the proximity distance"},
      {"[Levels x]", 20, "Which scope: Level, Field, Highlighter, Note, Popup or Group"},
      {"a |", 21, no_term},
      {"[L Book:|]", 21, no_term},
      {"[F Title:|]", 22, no_term},
      {"[Note a", 22, no_term},
  };
  // The parser needs a listener, but just the error that it returns matters here, so nothing is
  // overridden.
  struct : QueryListener {
  } nobody;
  for (const auto& [query, number, text] : cases) {
    EXPECT_EQ(ParseQuery(catalog_, query, nobody).error, QueryError{number}) << query;
    EXPECT_EQ(Error(query), text) << query;
  }
  // What was complete before the error stays in the list; the message follows as a node of type 0.
  EXPECT_EQ(Nodes("a b ="), "a b 32 0=Enter a word");
}

TEST_F(Query, IsBoundedInDepthAndSize) {
  // The depth limit itself is still allowed. Closing brackets without an opening one do not nest,
  // so their number does not count.
  EXPECT_EQ(Nodes(std::string(MAX_QUERY_DEPTH, '(') + "a"), "a");
  EXPECT_EQ(Nodes(std::string(100'000, ')') + "a"), "a");
  // Each of these openings adds a level, and the parser must stop with an error long before the
  // query ends.
  for (const std::string opening : {"(", "^", "[Note "}) {
    std::string query;
    while (query.size() < 100'000) query += opening;
    EXPECT_THAT(Error(query), HasSubstr("nested too deeply")) << opening;
  }
  EXPECT_THAT(Error('"' + std::string(32769, ',') + '"'), HasSubstr("too long"));
  // The engine takes a list of up to 65,536 nodes, the last of them the error's.
  const auto words = [](int count) {
    // n words need n - 1 joins, so 2n - 1 nodes in all. With 32769 words that makes 65,537, more
    // than the list may hold.
    std::string query;
    for (int i = 0; i < count; ++i) query += "a ";
    return query;
  };
  EXPECT_EQ(Error(words(32768)), "no error");  // 65,535 nodes.
  EXPECT_THAT(Error(words(32769)), HasSubstr("too long"));
  // A name or word this long makes the build throw, so there is no list whose last node could
  // carry a message.
  for (const std::string& query : {"[L " + std::string(128, 'n'), std::string(70'000, 'w')}) {
    EXPECT_THAT(FailureOf([&] { Nodes(query); }), HasSubstr("Insufficient memory"));
  }
}

TEST_F(Query, MapShowsEachNodeAsTyped) {
  QueryNodeList list = BuildQueryNodeList(
      catalog_,
      "^'a*'|[F Year:>=5]~[L Book:\"b,\" \"c\"@2] [L Book/Job :\"d\"/3] [Note][G g][L Book:=e] [");
  // Sets by hand a count that would otherwise come with an evaluated list; the other nodes keep
  // theirs, which the map shows without a number.
  list.Head()->hit_count = 7;
  std::string map;
  // Writes the kind, the number of operands and the label without a gap, then the hits unless they
  // are negative. The head gives 10'a*'#7: kind 1, no operands, label 'a*', 7 hits. An operator
  // that takes two operands starts with 22, and the error with 00.
  const auto show = [](void* text, int kind, int operands, const char* label, int32_t hits) {
    *static_cast<std::string*>(text) += std::to_string(kind) + std::to_string(operands) + label +
                                        (hits < 0 ? "" : '#' + std::to_string(hits)) + ' ';
    return 1;
  };
  list.EnumQueryMap(show, &map);
  EXPECT_EQ(map,
            "10'a*'#7 21^ 10[Year:>=5] 22| 10b 10, 22& 21\" 10c 21@2 22[Book]& 22~ "
            "10[Job] 10d 21/3 22& 22& 10[Note] 22& 10[g] 22& 10=e 21[Book] 22& "
            "00Which scope: Level, Field, Highlighter, Note, Popup or Group ");
  // The head alone has a hit count, so it is the one node that counts as evaluated.
  EXPECT_EQ(list.EvaluatedCount(), 1u);
  EXPECT_EQ(list.HitCount(), 0u);
}

// A path of headings ends in the units of its last heading's level, and the map says which.
TEST_F(Query, MapNamesTheLevelOfAPathsLastHeading) {
  std::string map;
  const auto show = [](void* text, int, int, const char* label, int32_t) {
    *static_cast<std::string*>(text) += std::string(label) + ' ';
    return 1;
  };
  BuildQueryNodeList(catalog_, "[L Book/Job, *: a b|c]").EnumQueryMap(show, &map);
  EXPECT_EQ(map, "[Job] [*] & a b c [Chapter]| [Chapter]& & ");
  // Job belongs to Book, 10, and * to the level below it, 11. The operators inside the scope
  // therefore carry 11, while the joins of the path itself stay plain 32.
  EXPECT_EQ(Nodes("[L Book/Job, *: a b|c]"), "256:10=Job 256:11=* 32 a b c 38:11 37:11 32");
}

TEST_F(Query, EncodedFormSurvivesRenaming) {
  const std::string query = "a  [L Book/x:[F 'Title':b] [H\tYellow]] [G g]";
  // Names of levels, fields and highlighters are encoded with their ids, between bytes 1 for a
  // level and 2 for the others. Headings and groups stay plain text. An octal escape ends after
  // three digits, so \00110 below is byte 1 followed by the digits 10.
  const std::string encoded = EncodeQuery(catalog_, query);
  EXPECT_EQ(
      encoded,
      "a  [L \00110\001 Book\001/x:[F \00220\002 'Title'\002:b] [H\00222\002\tYellow\002]] [G g]");
  EXPECT_EQ(DecodeQuery(catalog_, encoded), "a  [L Book/x:[F 'Title':b] [H Yellow]] [G g]");

  // Decoding looks up each id again. The level comes back under its new name, quoted because that
  // name now needs it, while the erased highlighter falls back to the text stored with its id, tab
  // included.
  catalog_.levels[FakeCatalog::BOOK] = "Tome: it's new";
  catalog_.items.erase(FakeCatalog::YELLOW);
  EXPECT_EQ(DecodeQuery(catalog_, encoded),
            "a  [L 'Tome: it''s new'/x:[F 'Title':b] [H\tYellow]] [G g]");

  // A marker byte in the typed text becomes a space, so it cannot pass for an encoded name. The
  // result ends where the query fails, here at the unknown level.
  EXPECT_EQ(EncodeQuery(catalog_, "a\001b [L Nowhere] c"), "a b [L");
  // A lone marker, a name without its closing marker, an id that is no number and an id too large
  // for 32 bits.
  for (const char* bad : {"\001", "\00110\001Book", "\002x\002y\002", "\00199999999999\001a\001"}) {
    EXPECT_THAT(FailureOf([&] { DecodeQuery(catalog_, bad); }), HasSubstr("bad argument"));
  }
}

TEST_F(Query, TellsWhatIsTypedAtTheCursor) {
  // The cursor stands at the underscore.
  const struct {
    // The partial text is the whole word or name around the cursor, but the scope text stops at
    // the cursor: [G Old_ ones] gives "Old ones" and "[G Old". The item is the unit the typed text
    // belongs to, so it moves from 10 to 11 after the comma of a heading path.
    std::string query;
    uint32_t expected;
    std::string partial;
    uint32_t item, scope;
    std::string scope_text, scope_name;
  } cases[] = {
      {"_", 0, "", 1, 0, "", ""},
      {"one tw_o three", 1, "two", 1, 0, "", ""},
      {"one _", 0, "", 1, 0, "", ""},
      {"\"a b\"/1_", 0, "1", 1, 0, "", ""},
      {"a [_", 2, "[", 1, 0, "[", ""},
      {"[Fi_", 2, "Fi", 1, 2, "[Fi", ""},
      {"[Level _", 3, "", 1, 1, "[Level ", ""},
      {"[Level Bo_", 3, "Bo", 1, 1, "[Level Bo", "Bo"},
      {"[G Old_ ones]", 3, "Old ones", 1, 6, "[G Old", "Old ones"},
      {"[L Book/_", 4, "", 10, 1, "[L Book/", "Book"},
      {"[L Book/Job,_", 4, "", 11, 1, "[L Book/Job,", "Book"},
      {"[L Book/Jo_", 4, "Jo", 10, 1, "[L Book/Jo", "Book"},
      {"x [F Title:ab_] y", 1, "ab", 20, 2, "[F Title:ab", "Title"},
      {"[F Title] ab_", 1, "ab", 1, 0, "", ""},
  };
  // The case is copied, as the underscore is erased from the query below. Its position then is the
  // cursor.
  for (auto [query, expected, partial, item, scope, scope_text, scope_name] : cases) {
    SCOPED_TRACE(query);
    const size_t cursor = query.find('_');
    const QueryPromptInfo info = ParseQueryInfo(catalog_, query.erase(cursor, 1), cursor);
    EXPECT_EQ(info.expected, expected);
    EXPECT_EQ(std::string(info.partial_text, info.partial_length), partial);
    EXPECT_EQ(info.item.parts[0], item);
    EXPECT_EQ(info.scope, scope);
    EXPECT_EQ(info.scope_text, scope_text);
    EXPECT_EQ(info.scope_name, scope_name);
  }
}

TEST(QueryLiterals, AreQuotedWhereNeededAndUnquotedAgain) {
  // A space calls for quotes around a term but not around a name. A quote inside is doubled, so
  // 'tis becomes '''tis', and an empty text stays empty even when quotes are forced.
  const struct {
    std::string text;
    bool is_name, force;
    std::string quoted;
  } cases[] = {{"plain", false, false, "plain"},
               {"plain", false, true, "'plain'"},
               {"", false, true, ""},
               {"a b", false, false, "'a b'"},
               {"a b", true, false, "a b"},
               {"a:b", false, false, "a:b"},
               {"it's:", true, false, "'it''s:'"},
               {"5%", true, false, "'5%'"},
               {"'tis", false, false, "'''tis'"}};
  char buffer[16];
  uint32_t length;
  for (const auto& [text, is_name, force, quoted] : cases) {
    ASSERT_EQ(Kbx_InsertQueryLiterals(text.data(), text.size(), buffer, sizeof buffer, &length,
                                      is_name, force),
              STATUS_OK);
    EXPECT_EQ(std::string(buffer, length), quoted);
    // No length is asked for, so the result is read up to its terminating zero.
    ASSERT_EQ(
        Kbx_RemoveQueryLiterals(quoted.data(), quoted.size(), buffer, sizeof buffer, nullptr, 0),
        STATUS_OK);
    EXPECT_EQ(buffer, text);
  }
  // The last argument has the wildcard escaped, which turns a* into the three characters a\* and
  // just fills the three bytes given. With two bytes the call must fail.
  EXPECT_EQ(Kbx_RemoveQueryLiterals("'a*'", 4, buffer, 3, &length, 1), STATUS_OK);
  EXPECT_EQ(std::string(buffer, length), "a\\*");
  EXPECT_EQ(Kbx_RemoveQueryLiterals("'a*'", 4, buffer, 2, &length, 1), STATUS_FAILED);
}

TEST_F(Query, AnyTextGivesAWellFormedListThatEncodingKeeps) {
  const char* pieces[] = {"a",       " ",        "'",     "\"", "(",    ")", "[", "]",
                          "|",       "^",        "<",     ":",  "/",    ",", "@", "2",
                          "[L Book", "[F Title", "[Note", "[J", "[G g", "\t"};
  // The fixed seed gives the same queries in each run, so a failure can be repeated.
  std::mt19937 random(1);
  for (int round = 0; round < 10'000; ++round) {
    std::string query;
    for (int i = random() % 9; i > 0; --i) query += pieces[random() % std::size(pieces)];
    const QueryNodeList list = BuildQueryNodeList(catalog_, query);
    // Random pieces often end in an error or give no nodes at all. Just complete lists are checked
    // further.
    if (list.Nodes().empty() || list.Nodes().back().wire.type == QN_END) continue;

    // Follows the stack of a postfix evaluation: an operand adds a result, an operator on one
    // result keeps the number, and one on two takes one away. So a b 32 runs 1, 2, 1. Falling to
    // zero means that an operator lacked operands, and more than one left over means that a join
    // is missing.
    int results = 0;
    for (const auto& node : list.Nodes()) {
      results += node.wire.type >= QN_WORD ? 1 : node.wire.type >= QN_NOT ? 0 : -1;
      ASSERT_GT(results, 0) << query;
    }
    ASSERT_EQ(results, 1) << query;
    // The nodes are compared and not the texts, as decoding may change the white space.
    ASSERT_EQ(Nodes(DecodeQuery(catalog_, EncodeQuery(catalog_, query))), Nodes(query)) << query;
  }
}

}  // namespace
}  // namespace kestrune::test
