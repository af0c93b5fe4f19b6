// Every kind of query node, against a plain scan of the model.
#include <fnmatch.h>

#include <algorithm>

#include "tests/engine/manager/query/sample_book.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using namespace std::string_literals;
using Words = std::vector<std::string>;

constexpr uint16_t COMPARISONS[] = {QN_EQUAL,     QN_LESS,    QN_LESS_EQUAL,
                                    QN_NOT_EQUAL, QN_GREATER, QN_GREATER_EQUAL};

template <typename Value>
bool Holds(const Value& value, uint16_t comparison, const Value& operand) {
  const bool answers[] = {value == operand, (value < operand), value <= operand,
                          value != operand, (value > operand), value >= operand};
  // The answers stand in the order of the node types, so this needs the six types to be
  // consecutive from QN_EQUAL on, in the order used above.
  return answers[comparison - QN_EQUAL];
}

bool AnyMatches(const Words& words, const char* pattern) {
  // fnmatch returns 0 for a match, hence the negation.
  return std::ranges::any_of(words, [&](auto& word) { return !fnmatch(pattern, word.c_str(), 0); });
}

// Whether `phrase` occurs in order from `at` on, and ends at or before `last`.
bool OccursInOrder(const Words& text, const Words& phrase, size_t at, size_t last) {
  // Taking the earliest match for each word leaves the most room for the rest, so one pass is
  // enough. For "the old sea" and the phrase "the sea" from 0 to 2, matched goes 1, 1, 2 and the
  // answer is true; with last 1 it stays at 1.
  size_t matched = 0;
  // The caller's last may lie behind the end of the text, so the size is checked as well.
  for (; at <= last && at < text.size() && matched < phrase.size(); ++at) {
    matched += text[at] == phrase[matched];
  }
  return matched == phrase.size();
}

class Queries : public SampleBook {
 protected:
  // The records of those units of a level that `wanted` accepts, given their bounds.
  Hits InUnits(size_t depth, const std::function<bool(size_t, size_t)>& wanted) const {
    Hits hits;
    // A heading of the same depth ends the unit before it, so units of one depth do not overlap
    // and the hits come out ascending without duplicates. With depths 1, 2, 4, 2, the units of
    // depth 2 are records 1 to 2 and record 3.
    for (const size_t heading : Scan([&](auto& record) { return record.depth == depth; })) {
      const size_t end = UnitEnd(heading);
      for (size_t i = heading; i < end && wanted(heading, end); ++i) hits.push_back(i);
    }
    return hits;
  }

  // Joins the words with AND in postfix order and puts the phrase or proximity node last. Three
  // words give five nodes: word, word, AND, word, AND.
  Query Phrase(const Words& words, uint16_t type, uint32_t distance) const {
    Query query;
    for (const std::string& word : words) {
      query.push_back(Word(word));
      if (query.size() > 1) query.push_back({QN_AND});
    }
    // The size is taken before the node itself is added, so the upper half counts only the operand
    // nodes: five words and ANDs give 5 << 16.
    query.push_back({type, static_cast<uint32_t>(query.size()) << 16 | distance});
    return query;
  }
};

TEST_F(Queries, FindWordsAndPatterns) {
  AtEveryStage([&] {
    for (const char* pattern : {"the", "seal", "gull", "whale", "se*", "s*d", "*s", "tid?", "?a*",
                                "sea?*", "w*e*", "zz*", "a*"}) {
      SCOPED_TRACE(pattern);
      EXPECT_EQ(Find({Word(pattern)}),
                Scan([&](auto& r) { return AnyMatches(r.Text(), pattern); }));
      EXPECT_EQ(Find({{QN_WORD, author_, pattern}}),
                Scan([&](auto& r) { return AnyMatches(r.author, pattern); }));
      EXPECT_EQ(Find({{QN_WORD, note_, pattern}}),
                Scan([&](auto& r) { return AnyMatches(r.note, pattern); }));
    }
    EXPECT_EQ(Find({Word("SEAL")}), WithWord("seal"));
    // The operand may be a list of words separated by zero characters. An empty word ends it, so
    // "the" is not looked up; the s suffix keeps the zeros in the string.
    EXPECT_EQ(Find({Word("Sea*")}), Find({Word("sea\0seal\0seals\0\0the"s)}));
  });
}

TEST_F(Queries, FindWhatCarriesAnItemOrALevel) {
  const AddFieldBlock add{.name = "Chosen", .kind = ITEM_GROUP, .value_type = VALUE_TEXT};
  const uint32_t group = Send(book_, FE_ADD_FIELD, add).item_id;
  AtEveryStage([&] {
    EXPECT_EQ(Find({{QN_ALL}}), Scan([](auto&) { return true; }));
    EXPECT_EQ(Find({{QN_FIELD, note_}}), Scan([](auto& r) { return !r.note.empty(); }));
    // A lone asterisk matches each value, so this finds the records where the field is filled at
    // all.
    EXPECT_EQ(Find({{QN_WORD, year_, "*"}}), Scan([](auto& r) { return r.year.has_value(); }));
    for (size_t depth = 1; depth < BODY; ++depth) {
      EXPECT_EQ(Find({{QN_LEVEL, levels_[depth]}}),
                Scan([&](auto& r) { return r.depth == depth; }));
    }
  });

  // The model knows nothing of groups, so this comes after the stages and the expected index is
  // written out.
  Send(book_, FE_ADD_RECORD_TO_GROUP, GroupRecordBlock{{}, group, &records_[7].path});
  EXPECT_EQ(Find({{QN_FIELD_PATTERN, 0, "chosen"}}), Hits{7});
  EXPECT_EQ(Find({{QN_FIELD_PATTERN, 0, "C*n"}}), Hits{7});
  // None of these is an error; each gives an empty result. "Author" does exist, but as a field and
  // not as a group.
  for (const Node& nothing : {Node{QN_FIELD_PATTERN, 0, "Author"}, Node{QN_FIELD, 999},
                              Node{QN_WORD, 999, "the"}, Word(""), Node{138}, Node{40}}) {
    EXPECT_EQ(Find({nothing}), Hits{});
  }
}

TEST_F(Queries, CompareWordsAndTypedValues) {
  AtEveryStage([&] {
    for (const uint16_t op : COMPARISONS) {
      for (const int operand : {-9, -2, 0, 3, 9}) {
        SCOPED_TRACE(testing::Message() << op << " " << operand);
        // Takes the member to compare as a parameter, so one scan serves all three fields. A
        // record without a value meets no comparison, not even QN_NOT_EQUAL.
        const auto scan = [&](std::optional<int> Record::*field, int value) {
          return Scan([&](auto& r) { return r.*field && Holds(*(r.*field), op, value); });
        };
        // Maps the operands to days 10, 3, 1, 4 and 10. Stored days run from 1 to 9, so 10 lies
        // beyond them all, as -9 and 9 do for the years from -4 to 4.
        const int day = std::abs(operand) + 1;
        EXPECT_EQ(Find({{op, year_, std::to_string(operand)}}), scan(&Record::year, operand));
        // The model compares whole quarters and so avoids fractions: operand 3 is sent as 0.750000
        // and compared as 3.
        EXPECT_EQ(Find({{op, price_, std::to_string(operand / 4.0)}}),
                  scan(&Record::quarters, operand));
        // Records hold the date as 3/4/95 while the query says Mar 4, 1995; both have to be read
        // as the same day.
        EXPECT_EQ(Find({{op, date_, "Mar " + std::to_string(day) + ", 1995"}}),
                  scan(&Record::day, day));
      }
      for (const std::string operand : {"a", "seal", "shop", "zz"}) {
        const auto holds = [&](const std::string& word) { return Holds(word, op, operand); };
        // One author that fits is enough, so a record by seal and gull is both equal and not equal
        // to seal.
        EXPECT_EQ(Find({{op, author_, operand}}),
                  Scan([&](auto& r) { return std::ranges::any_of(r.author, holds); }));
      }
    }
  });
}

// A pattern stands in the order of words where its literal prefix does, and the words of that
// prefix which fail it are neither below nor equal to it.
TEST_F(Queries, ComparePatternsByTheirLiteralPrefix) {
  // Words that match a pattern stand behind words of its prefix that fail it.
  for (const char* author : {"sea", "seal", "seals", "wave", "waves", "tide", "tidy", "sand"}) {
    Insert(records_.size(), {.author = {author}});
  }
  EditAtRandom(20);
  for (const std::string pattern : {"se?l", "sea?", "wav?s", "tid?", "s*d", "t?e", "a*", "zz?"}) {
    // Each pattern above has a wildcard, so the search finds a position: "se?l" gives "se" and
    // "s*d" gives "s".
    const std::string prefix = pattern.substr(0, pattern.find_first_of("*?"));
    const auto matches = [&](const std::string& w) {
      return !fnmatch(pattern.c_str(), w.c_str(), 0);
    };
    const auto within = [&](const std::string& w) { return w.starts_with(prefix); };
    // For "sea?" the prefix is "sea". Then "sand" is less, "seal" is equal, and "sea", "seals" and
    // "tide" are greater, although "sea" is the prefix itself.
    const std::pair<uint16_t, std::function<bool(const std::string&)>> cases[] = {
        {QN_EQUAL, matches},
        {QN_LESS, [&](auto& w) { return w < prefix; }},
        {QN_LESS_EQUAL, [&](auto& w) { return w < prefix || matches(w); }},
        {QN_NOT_EQUAL, [&](auto& w) { return !matches(w); }},
        {QN_GREATER,
         [&](auto& w) { return (w > prefix && !within(w)) || (within(w) && !matches(w)); }},
        {QN_GREATER_EQUAL, [&](auto& w) { return w > prefix || within(w); }},
    };
    for (const auto& [op, holds] : cases) {
      SCOPED_TRACE(testing::Message() << op << " " << pattern);
      EXPECT_EQ(Find({{op, author_, pattern}}),
                Scan([&](auto& r) { return std::ranges::any_of(r.author, holds); }));
    }
  }
}

TEST_F(Queries, CombineResultsInPostfixOrder) {
  AtEveryStage([&] {
    for (int round = 0; round < 10; ++round) {
      const std::string a = AnyWord(), b = AnyWord(), c = AnyWord();
      const auto expect = [&](const Query& query, auto&& wanted) {
        EXPECT_EQ(Find(query), Scan([&](const Record& record) {
                    const Words text = record.Text();
                    return wanted(Has(text, a), Has(text, b), Has(text, c));
                  }));
      };
      // NOT takes only the operand on top, here b, and AND then joins it with a.
      expect({Word(a), Word(b), {QN_NOT}, {QN_AND}}, [](bool x, bool y, bool) { return x && !y; });
      expect({Word(a), Word(b), {QN_AND}, Word(c), {QN_OR}},
             [](bool x, bool y, bool z) { return (x && y) || z; });
      // The OR of b and c is formed first and then combined with a. The extra bit in the type must
      // not change the operation.
      expect({Word(a), Word(b), Word(c), {QN_OR}, {QN_XOR | 0x8000}},
             [](bool x, bool y, bool z) { return x != (y || z); });
    }
  });
}

TEST_F(Queries, KeepToTheUnitsOfALevel) {
  AtEveryStage([&] {
    for (int round = 0; round < 12; ++round) {
      // Depth runs through 1, 2 and 3 while b alternates, so twelve rounds meet each pairing of
      // the two twice.
      const size_t depth = 1 + round % 3;
      const uint32_t level = levels_[depth];
      const std::string a = AnyWord(), b = round % 2 ? "storm" : "tidy", heading = AnyHeading();
      const Hits with_a = WithWord(a), with_b = WithWord(b);

      // The operator decides on a unit as a whole, but the result holds only those of its records
      // that contain a or b. If a is in a unit's first record and b in its fourth, the scoped AND
      // gives just these two.
      const auto scoped = [&](auto&& wanted) {
        const Hits units = InUnits(depth, [&](size_t first, size_t end) {
          const auto inside = [&](size_t i) { return first <= i && i < end; };
          return wanted(std::ranges::any_of(with_a, inside), std::ranges::any_of(with_b, inside));
        });
        return Filter(units, [&](size_t i) { return Has(with_a, i) || Has(with_b, i); });
      };
      EXPECT_EQ(Find({Word(a), Word(b), {QN_SCOPED_AND, level}}), scoped(std::logical_and()));
      EXPECT_EQ(Find({Word(a), Word(b), {QN_SCOPED_OR, level}}), scoped(std::logical_or()));
      EXPECT_EQ(Find({Word(a), Word(b), {QN_SCOPED_XOR, level}}), scoped(std::not_equal_to()));
      // A scope with one operand drops the hits that lie in no unit of the level, such as text
      // directly under a chapter when the level is Section.
      EXPECT_EQ(Find({Word(a), {QN_SCOPE, level}}),
                Filter(InUnits(depth, [](size_t, size_t) { return true; }),
                       [&](size_t i) { return Has(with_a, i); }));

      // The text is compared with the heading, but the hit is the whole unit under it.
      EXPECT_EQ(Find({{QN_TEXT, level, heading}}),
                InUnits(depth, [&](size_t i, size_t) { return records_[i].heading == heading; }));
      EXPECT_EQ(Find({{QN_TEXT, level, "SEA*"}}), InUnits(depth, [&](size_t i, size_t) {
                  return records_[i].heading.starts_with("sea");
                }));
    }
    EXPECT_EQ(Find({Word("the"), {QN_SCOPE, 999}}), Hits{});
  });
}

TEST_F(Queries, FindPhrasesAndNearWords) {
  AtEveryStage([&] {
    for (const Words& words : {Words{"the", "sea"}, Words{"sea", "sea"}, Words{"sand", "the"},
                               Words{"the", "seal", "sea"}}) {
      for (const uint32_t distance : {0, 2, 5}) {
        SCOPED_TRACE(testing::PrintToString(words) + std::to_string(distance));
        // The last position allowed after the first word. Two words at distance 2 may be three
        // positions apart; three words at distance 0 still get the two positions they need to
        // stand side by side.
        const size_t span = std::max<size_t>(words.size() - 1, distance + 1);
        const auto occurs = [](const Words& text, const Words& phrase, size_t reach) {
          for (size_t at = 0; at < text.size(); ++at) {
            if (OccursInOrder(text, phrase, at, at + reach)) return true;
          }
          return false;
        };
        EXPECT_EQ(Find(Phrase(words, QN_PHRASE, distance)),
                  Scan([&](auto& r) { return occurs(r.Text(), words, span); }));
        EXPECT_EQ(Find(Phrase(words, QN_PROXIMITY, distance)), Scan([&](auto& r) {
                    Words order = words;
                    // next_permutation reaches every order only when it starts from the lowest
                    // one. It reports false on wrapping around, which ends the search.
                    std::ranges::sort(order);
                    // Nearness allows any order but one position less than a phrase does. At
                    // distance 0 the reach is 0, so two words never fit and nothing is found.
                    while (!occurs(r.Text(), order, span - 1)) {
                      if (!std::ranges::next_permutation(order).found) return false;
                    }
                    return true;
                  }));
      }
    }
  });
}

TEST_F(Queries, TakeEscapedWildcardsLiterally) {
  for (const char* heading : {"Why?", "Whys", "5% of $2*", "Why? Because"}) {
    Insert(records_.size(), {.depth = 1, .heading = heading});
  }
  // The book holds only these four records, so hits 0 to 3 follow the order above. Unescaped,
  // "why?" also takes "Whys"; escaped, it takes the question mark alone.
  const std::pair<const char*, Hits> cases[] = {{"why\\?", {0}},
                                                {"why?", {0, 1}},
                                                {"why\\?*", {0, 3}},
                                                {"5\\% of \\$2\\*", {2}},
                                                {"w\\*", {}}};
  for (const auto& [text, hits] : cases)
    EXPECT_EQ(Find({{QN_TEXT, levels_[1], text}}), hits) << text;
}

TEST_F(Queries, WriteTheirCountsAndEndBeforeAnErrorNode) {
  Insert(0, {.words = {"sea", "salt"}});
  Insert(1, {.words = {"sea"}});
  NodeList list({Word("sea"), Word("salt"), {QN_AND}, {QN_END}, Word("sea")});
  EXPECT_EQ(
      HitsOf(RecordSet(Send(book_, FE_CREATE_SET, CreateSetBlock{.nodes = list.First()}).handle)),
      Hits{0});
  // The result is that of the AND before the end node. The end node and the word behind it keep
  // -1, as they are not evaluated.
  EXPECT_EQ(list.Counts(), (std::vector{2, 1, 1, -1, -1}));
  EXPECT_EQ(Find({}), Hits{});

  // A negation, whose operand is counted after it was combined.
  const int32_t with_text = static_cast<int32_t>(Find({{QN_ALL}}).size());
  // Two records have text and one has salt, so NOT counts 2 - 1 = 1, and AND leaves the record
  // with sea alone.
  NodeList negated({Word("sea"), Word("salt"), {QN_NOT}, {QN_AND}});
  Send(book_, FE_CREATE_SET, CreateSetBlock{.nodes = negated.First()});
  EXPECT_EQ(negated.Counts(), (std::vector{2, 1, with_text - 1, 1}));
}

TEST_F(Queries, AreRefusedWhenMalformed) {
  // NOT without an operand, OR with only one, and a phrase that claims two nodes where one stands
  // before it.
  for (const Query& query :
       {Query{{QN_NOT}}, Query{Word("sea"), {QN_OR}}, Query{Word("sea"), {QN_PHRASE, 2 << 16}}}) {
    // The temporary NodeList lives until the full expression ends, so its nodes stay valid during
    // the call.
    EXPECT_EQ(Attempt(book_, FE_CREATE_SET, CreateSetBlock{.nodes = NodeList(query).First()}),
              FE_ERROR_INTERNAL);
  }
  // A list that leads back to itself has no end; it must be refused rather than followed forever.
  QueryNode circle{.next = &circle, .type = QN_ALL};
  EXPECT_EQ(Attempt(book_, FE_CREATE_SET, CreateSetBlock{.nodes = &circle}), FE_ERROR_INTERNAL);
}

}  // namespace
}  // namespace kestrune::test
