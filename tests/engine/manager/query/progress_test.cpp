// A query's progress callback: what it sees, stopping, and replacing the query.
#include <algorithm>

#include "tests/engine/manager/query/sample_book.h"
#include "tests/support/fake_clock.h"

namespace kestrune::test {

using namespace protocol;
namespace {

// Drives FE_CREATE_SET with a callback that may stop the query or hand over another node list. The
// tests count the calls, so the random records and the interval passed to Run both matter to them.
class Progress : public SampleBook {
 protected:
  // Answers true to stop.
  using Tick = std::function<bool(QueryNode* nodes, QueryNode** replacement)>;

  // The commit puts the records into the file, which gives lookups pages to fetch and therefore
  // moments to tick at.
  Progress() {
    EditAtRandom(100);
    book_.Commit();
  }

  Hits Run(NodeList& list, uint16_t interval, Tick tick) {
    // The callback is a plain function without captures, so the Tick travels as the self pointer.
    // It points to Run's own parameter, which outlives the Send that uses it.
    const QueryTickCallback callback = [](QueryNode* nodes, QueryNode** replacement, void* self) {
      return static_cast<int16_t>((*static_cast<Tick*>(self))(nodes, replacement));
    };
    const auto created = Send(book_, FE_CREATE_SET,
                              CreateSetBlock{{}, nullptr, list.First(), callback, interval, &tick});
    // After a replacement this is the list that the query ended on, not the one it was sent with.
    final_list_ = created.nodes;
    return HitsOf(RecordSet(created.handle));
  }

  // How often the callback is asked up to the moment when it sees the list done.
  int TicksOf(const Query& query) {
    int ticks = 0;
    NodeList list(query);
    // The count rises before the test for the end, so the call that sees the list done is
    // included.
    Run(list, 0, [&](QueryNode* nodes, QueryNode**) { return ++ticks, IsDone(nodes); });
    return ticks;
  }

  // Nodes are evaluated in list order, so the count of the last one tells for the whole list. The
  // list needs at least one node.
  static bool IsDone(const QueryNode* node) {
    while (node->next) node = node->next;
    return node->hit_count != NOT_EVALUATED;
  }

  // In infix form: (the AND s*) kept to units of level 2, OR *a*. The base constructor has already
  // set the ids used here.
  const Query first_ = {Word("the"), Word("s*"), {QN_AND}, {QN_SCOPE, levels_[2]},
                        Word("*a*"), {QN_OR}};
  QueryNode* final_list_ = nullptr;
};

TEST_F(Progress, IsReportedAtTheIntervalAndThenUntilTheCallerStops) {
  FakeClock clock;
  const int32_t count = Find(first_).size();
  // With an interval of 500, 499 falls just short of it and 500 just reaches it.
  for (const int elapsed : {0, 499, 500}) {
    int during = 0, after = 0;
    NodeList list(first_);
    const Hits hits = Run(list, 500, [&](QueryNode* nodes, QueryNode**) {
      clock.Advance(platform::Milliseconds(elapsed));
      if (!IsDone(nodes)) return ++during, false;
      EXPECT_EQ(list.Counts().back(), count);
      return ++after == 3;
    });
    EXPECT_EQ(hits, Find(first_));
    EXPECT_EQ(after, 3);
    if (elapsed < 500) {
      EXPECT_EQ(during, 1);
    } else {
      EXPECT_GT(during, first_.size()) << "page fetches tick too";
    }
  }
}

// Each lookup ticks at every page that it fetches, and the nodes tick between them.
TEST_F(Progress, LooksUpAnOperandThatRepeatsOnce) {
  const Query once = {Word("s*")};
  const Query thrice = {Word("s*"), Word("s*"), {QN_AND}, Word("s*"), {QN_OR}};
  EXPECT_EQ(Find(thrice), Find(once));
  const int single = TicksOf(once);
  // Makes the bound below mean something: looking s* up again would cost more than the five ticks
  // allowed for the nodes.
  ASSERT_GT(single, 10);
  EXPECT_LE(TicksOf(thrice), single + std::ssize(thrice));
}

TEST_F(Progress, StoppingLeavesWhatWasFoundSoFar) {
  // The upper half of the number counts the three nodes that the phrase spans, the lower half is
  // the distance 4.
  const Query phrase = {Word("the"), Word("s*"), {QN_AND}, {QN_PHRASE, 3 << 16 | 4}};
  for (const Query& query : {Query{Word("s*")}, phrase}) {
    const Hits all = Find(query);
    int partial_results = 0;
    for (int moment = TicksOf(query); moment > 0; --moment) {
      int left = moment;
      NodeList list(query);
      // A call after the stop would take left below zero, which the next check notices.
      const Hits hits = Run(list, 0, [&](QueryNode*, QueryNode**) { return --left <= 0; });
      EXPECT_EQ(left, 0) << "no call follows the stop";
      if (!IsDone(list.First())) continue;  // Then it is the result of an earlier node.
      EXPECT_TRUE(std::ranges::includes(all, hits));
      partial_results += !hits.empty() && hits.size() < all.size();
    }
    // Without this, the subset check could pass on empty and complete results alone.
    EXPECT_GT(partial_results, 0);
    // A stopped lookup must not leave its partial result behind for later queries.
    EXPECT_EQ(Find(query), all);
  }
}

TEST_F(Progress, AReplacementAtAnyMomentGivesTheResultOfTheNewQuery) {
  Query other_operand = first_, other_start = first_, longer = first_;
  other_operand[4] = Word("w*");
  other_start[0] = Word("sea");
  longer.insert(longer.end(), {Word("salt"), {QN_XOR}});
  const Query shorter(first_.begin(), first_.begin() + 3);

  const int ticks = TicksOf(first_);
  for (const Query& second : {other_operand, other_start, longer, shorter, first_}) {
    NodeList plain(second);
    const Hits expected = HitsOf(
        RecordSet(Send(book_, FE_CREATE_SET, CreateSetBlock{.nodes = plain.First()}).handle));
    for (int moment = 1; moment <= ticks; ++moment) {
      int left = moment;
      NodeList old_list(first_), new_list(second);
      const Hits hits = Run(old_list, 0, [&](QueryNode* nodes, QueryNode** replacement) {
        if (--left == 0) *replacement = new_list.First();
        // The end of the old list does not stop the query, so the last moment can still replace a
        // list that is already done.
        return nodes == new_list.First() && IsDone(nodes);
      });
      ASSERT_EQ(hits, expected) << moment;
      ASSERT_EQ(final_list_, new_list.First());
      // Nodes whose results are taken over from the old list must show their counts too.
      ASSERT_EQ(new_list.Counts(), plain.Counts());
    }
  }
}

TEST_F(Progress, AReplacementEvaluatesOnlyWhatChanged) {
  Query second = first_;
  second[5] = {QN_XOR};
  NodeList old_list(first_), new_list(second);
  int ticks_of_new_list = 0;
  const Hits hits = Run(old_list, 0, [&](QueryNode* nodes, QueryNode** replacement) {
    if (nodes == new_list.First()) return ++ticks_of_new_list, IsDone(nodes);
    // Waits until all of the old list is evaluated, so only the changed last node is left to do.
    // The single tick expected below is the one that sees the new list done.
    if (IsDone(nodes)) *replacement = new_list.First();
    return false;
  });
  EXPECT_EQ(hits, Find(second));
  EXPECT_EQ(ticks_of_new_list, 1);
}

TEST_F(Progress, TheCallbackMaySendQueriesOfItsOwn) {
  NodeList list(first_);
  const Hits hits = Run(list, 0, [&](QueryNode* nodes, QueryNode**) {
    NodeList inner({Word("sea")});
    // The inner query runs on the same book while the outer one is suspended in its callback, and
    // must leave it undisturbed.
    EXPECT_EQ(Run(inner, 0, [](QueryNode* own, QueryNode**) { return IsDone(own); }),
              WithWord("sea"));
    return IsDone(nodes);
  });
  EXPECT_EQ(hits, Find(first_));
}

}  // namespace
}  // namespace kestrune::test
