/*
 * Checks HitSet, an ordered list of positions in coded form, against plain sorted vectors worked
 * out with the standard set algorithms. SetOf writes a vector through HitSetWriter, and ExpectSet
 * compares a result by entries, by count and by bytes with what the writer makes of the expected
 * vector. The RandomSets fixture draws lists from a fixed seed, and its tests put them through
 * cursor moves, set operations, appended hits and ranges. Fixed cases pin down the coded bytes and
 * the refused positions, and a last test damages coded bytes and looks at what the reader accepts.
 */
#include "engine/manager/hits/hit_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "engine/manager/hits/flat_hits.h"
#include "engine/manager/hits/hit_set_writer.h"
#include "engine/storage/support/errmsg.h"

namespace kestrune::engine {

namespace {

using namespace protocol;
using List = std::vector<Tumbler>;

// Positions must come in rising order, since the writer throws on one that falls back; the test of
// refused positions relies on that error passing through here.
HitSet SetOf(const List& positions) {
  HitSetWriter writer;
  for (const Tumbler& position : positions) writer.Add(position);
  return writer.Close();
}

// Copies the bytes out, so that a test can alter them or build a second set that starts from its
// coded form alone.
Bytes BytesOf(const HitSet& set) { return {set.Coded().begin(), set.Coded().end()}; }

// Takes the set by value because Next moves a cursor: ExpectSet has only a const reference, and
// the walk runs on the copy.
List EntriesOf(HitSet set) {
  List entries;
  while (const auto position = set.Next()) entries.push_back(*position);
  return entries;
}

// The result must be coded as if it had been written entry by entry.
void ExpectSet(const HitSet& set, const List& expected) {
  // A failed ASSERT leaves only this helper, so the calling test still goes on to its next line.
  ASSERT_EQ(EntriesOf(set), expected);
  EXPECT_EQ(set.Count(), expected.size());
  EXPECT_EQ(BytesOf(set), BytesOf(SetOf(expected)));
}

// Keeps the order of the list and asks the predicate once for each element, which the counting
// predicate in the CopyRange check and the random ones for bounds and starts depend on.
List Filter(const List& list, auto&& wanted) {
  List result;
  std::ranges::copy_if(list, std::back_inserter(result), wanted);
  return result;
}

// Few distinct components, so that sets overlap and runs occur at every depth.
class RandomSets : public testing::Test {
 protected:
  // Gives 0 to limit - 1. The limit must not be zero, because it is the divisor.
  uint32_t Below(size_t limit) { return static_cast<uint32_t>(random_() % limit); }

  // The first component is 1 to 30, or once in forty 300, 428 or 556. Unless flat_ is set, each
  // further level follows with a chance of one in three. The first component is never 0, which the
  // test of appended hits needs.
  Tumbler AnyPosition() {
    // In the table of coded cases 122 takes one byte and 123 two, and 16506 is the largest shown
    // with two; 123 and 16507 bring values at those edges into deeper levels.
    static constexpr uint32_t RARE[] = {0, 123, 127, 16384, 16507, 4000000000};
    Tumbler position = {Below(40) == 0 ? 300 + Below(3) * 128 : 1 + Below(30)};
    while (!flat_ && Below(3) == 0) position.Append(Below(4) ? Below(5) : RARE[Below(6)]);
    return position;
  }

  // Half the lists have positions of one component only. A quarter draw at most two positions, so
  // empty lists turn up often; the others draw up to 79. The std::set sorts them and drops
  // duplicates, as the standard set algorithms and SetOf need, so a list may be shorter than the
  // count drawn.
  List AnyList() {
    flat_ = Below(2) == 0;
    std::set<Tumbler> positions;
    for (uint32_t count = Below(4) ? Below(80) : Below(3); count > 0; --count) {
      positions.insert(AnyPosition());
    }
    // Tests also call AnyPosition directly for bounds and sought positions, and those must be free
    // to have deeper levels whatever the last list was.
    flat_ = false;
    return {positions.begin(), positions.end()};
  }

 private:
  std::mt19937 random_{7};
  bool flat_ = false;
};

// Bytes are written out in full here because the other tests compare the writer only with itself
// and would not notice a changed format. Among the cases, 1, 2, 3 take two bytes as a run, while
// 123 alone also takes two.
TEST(HitSet, IsCodedAsDeltasRunsAndTaggedSteps) {
  const struct {
    List positions;
    Bytes coded;
  } cases[] = {
      {{{5}, {6}, {7}, {8}, {300}, {300, 3}, {300, 3, 7}, {300, 4}, {301}},
       {0x0A, 0x00, 0x08, 0x81, 0x29, 0x01, 0x08, 0x01, 0x0C, 0x04, 0x0C, 0x04, 0x06, 0x04, 0x09,
        0x04, 0x06}},
      {{}, {}},
      {{{1}}, {0x06}},
      {{{1}, {2}, {3}}, {0x00, 0x08}},
      {{{122}}, {0x7F}},
      {{{123}}, {0x80, 0x00}},
      {{{16506}}, {0xFF, 0x7F}},
      {{HitSet::EndMark()}, {0x8E, 0xFE, 0xFE, 0xFE, 0x7F}},
      {{{0, 1, 2, 3}}, {0x03, 0x06, 0x07, 0x03, 0x08}},
      {{{2, 1, 3}, {4, 0, 1}},
       {0x02, 0x07, 0x06, 0x03, 0x08,  //
        0x04, 0x08, 0x06, 0x01, 0x07, 0x05, 0x03, 0x06}},
  };
  for (const auto& [positions, coded] : cases) {
    // Each case is checked both ways: the writer must give these bytes, and a set opened on these
    // bytes must read back as the positions.
    EXPECT_EQ(BytesOf(SetOf(positions)), coded);
    ExpectSet(HitSet(coded), positions);
  }
}

// Two lists fall back in order; 3 after 3.1 is one of them, because a position sorts before those
// beneath it. The others hold UINT32_MAX as a component: at the start, after another entry, and at
// a deeper level.
TEST(HitSet, RefusesPositionsThatItCannotStore) {
  for (const List& positions : {List{{3}, {2}}, List{{3, 1}, {3}}, List{{UINT32_MAX}},
                                List{{9}, {UINT32_MAX}}, List{{1, UINT32_MAX}}}) {
    EXPECT_EQ(ResultOf([&] { SetOf(positions); }), IMPOSSIBLE_ARGUMENT);
  }
}

TEST_F(RandomSets, ReadBackwardAsTheyDoForward) {
  for (int round = 0; round < 300; ++round) {
    const List list = AnyList();
    HitSet set(BytesOf(SetOf(list)));
    // Skipping too far returns false but leaves the cursor on the last entry, where the walk back
    // begins. With three entries, Skip(4) fails at index 2, and three steps back then succeed.
    ASSERT_FALSE(set.Skip(list.size() + 1));
    for (size_t i = list.size(); i-- > 0;) {
      ASSERT_EQ(set.Current(), list[i]);
      ASSERT_TRUE(set.SkipBack(1));
    }
    // The step back from the first entry still succeeds and reaches the place before the list,
    // with index -1 and position 0; only a further step fails. An empty list is there from the
    // start.
    EXPECT_EQ(set.Index(), -1);
    EXPECT_EQ(set.Current(), Tumbler{0});
    EXPECT_FALSE(set.SkipBack(1));

    // One set serves all the steps, so each lookup begins wherever the one before it left the
    // cursor, ahead of the target or behind it.
    for (int step = 0; step < 30; ++step) {
      // The index may be one or two past the last entry, where GetEntry must give nothing.
      const uint32_t index = Below(list.size() + 2);
      ASSERT_EQ(set.GetEntry(index),
                index < list.size() ? std::optional(list[index]) : std::nullopt);

      const Tumbler sought = AnyPosition();
      const auto place = std::ranges::lower_bound(list, sought);
      const auto [comparison, reached] = set.Find(sought);
      // The comparison is 0 when the sought position is there, 1 when the cursor stopped at a
      // greater one, and -1 when all entries are smaller. In the list 2, 5, seeking 5 gives 0,
      // seeking 3 gives 1, and seeking 9 gives -1.
      ASSERT_EQ(comparison, place == list.end() ? -1 : *place != sought);
      ASSERT_EQ(set.AtEnd(), place == list.end());
      // Past the end, the index is that of the last entry, hence the one taken off: seeking 9 in
      // 2, 5 gives 1. For an empty list it is -1, which is why the result is cast to a signed
      // type.
      ASSERT_EQ(static_cast<int32_t>(reached), place - list.begin() - (comparison < 0));
    }
  }
}

TEST_F(RandomSets, CombineLikeOrderedSets) {
  for (int round = 0; round < 300; ++round) {
    const List a = AnyList(), b = AnyList(), c = AnyList();
    List both, either, one, only_a, changed, all;
    std::ranges::set_intersection(a, b, std::back_inserter(both));
    std::ranges::set_union(a, b, std::back_inserter(either));
    std::ranges::set_symmetric_difference(a, b, std::back_inserter(one));
    std::ranges::set_difference(a, b, std::back_inserter(only_a));
    // Removals come before additions, so a position in both lists stays: 1, 2 with 2 removed and 2
    // added is still 1, 2.
    std::ranges::set_union(only_a, c, std::back_inserter(changed));
    std::ranges::set_union(either, c, std::back_inserter(all));

    HitSet set_a = SetOf(a), set_b = SetOf(b);
    // The operations below must take in the whole of set_a, wherever its cursor stands.
    set_a.Skip(Below(5));
    ExpectSet(HitSet::Combine(QN_AND, set_a, set_b), both);
    ExpectSet(HitSet::Combine(QN_OR, set_a, set_b), either);
    ExpectSet(HitSet::Combine(QN_XOR, set_a, set_b), one);
    ExpectSet(HitSet::Combine(QN_NOT, set_a, set_b), only_a);
    ExpectSet(HitSet::ApplyChanges(set_a, SetOf(c), set_b), changed);
    // The empty set among the others must change nothing.
    ExpectSet(UnionHitSets({set_a, HitSet(), set_b, SetOf(c)}), all);
    EXPECT_EQ(set_a.TestRelation(set_b, HitSet::Relation::SHARES_AN_ENTRY), !both.empty());
    // An empty set_b counts as held by any set, since both and b are then empty alike.
    EXPECT_EQ(set_a.TestRelation(set_b, HitSet::Relation::HOLDS_ALL), both == b);

    const Tumbler from = AnyPosition(), to = AnyPosition();
    // The start belongs to the range and the end does not. The two are drawn independently, so
    // from may lie after to, and the result must then be empty.
    const List between = Filter(a, [&](const Tumbler& p) { return from <= p && p < to; });
    ExpectSet(HitSet::CopyBetween(set_a, from, to), between);
    EXPECT_EQ(set_a.CountBetween(from, to), between.size());

    const uint32_t first = Below(20), last = Below(60);
    // Counts the entries as Filter meets them, so that the predicate keeps indexes first to last
    // with both ends included: 2 and 4 keep the third, fourth and fifth entries. If first is
    // greater than last, nothing is kept.
    uint32_t index = 0;
    ExpectSet(HitSet::CopyRange(set_a, first, last),
              Filter(a, [&](const Tumbler&) { return ++index > first && index - 1 <= last; }));
  }
}

// A rare word meets a common one: a few scattered hits against long lists of gaps and runs, which
// may end before them, after them, or in between.
TEST_F(RandomSets, CombineShortListsWithLongFlatOnes) {
  for (int round = 0; round < 300; ++round) {
    // Draws count starting points from 1 to span and follows each with a run of fewer than run
    // positions in all, or just the start. The run argument must be at least 1, as Below divides
    // by it. Overlapping runs merge in the set.
    const auto flat_list = [&](uint32_t count, uint32_t span, uint32_t run) {
      std::set<Tumbler> positions;
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t first = 1 + Below(span);
        for (uint32_t k = Below(run); k-- > 0;) positions.insert(Tumbler{first + k});
        positions.insert(Tumbler{first});
      }
      return List(positions.begin(), positions.end());
    };
    const uint32_t span = 1 + Below(20000);
    // Half the time the span is widened by up to 39999, so that some of the few hits can lie far
    // beyond the end of the long list.
    const List few = flat_list(1 + Below(5), span + Below(2) * Below(40000), 1 + Below(50));
    const List many = flat_list(Below(3000), span, 1 + Below(8));

    // Each list takes both places, since QN_NOT gives different results when its operands change
    // sides.
    for (const bool swapped : {false, true}) {
      const List& a = swapped ? many : few;
      const List& b = swapped ? few : many;
      List both, either, only_a;
      std::ranges::set_intersection(a, b, std::back_inserter(both));
      std::ranges::set_union(a, b, std::back_inserter(either));
      std::ranges::set_difference(a, b, std::back_inserter(only_a));
      ExpectSet(HitSet::Combine(QN_AND, SetOf(a), SetOf(b)), both);
      ExpectSet(HitSet::Combine(QN_OR, SetOf(a), SetOf(b)), either);
      ExpectSet(HitSet::Combine(QN_NOT, SetOf(a), SetOf(b)), only_a);

      // Stored lists, which learn their counts as they are combined.
      const HitSet stored_a(BytesOf(SetOf(a))), stored_b(BytesOf(SetOf(b)));
      // The result is dropped: what matters is that the counts asked for next are right, even
      // where one list ends long before the other.
      HitSet::Combine(QN_AND, stored_a, stored_b);
      EXPECT_EQ(stored_a.Count(), a.size());
      EXPECT_EQ(stored_b.Count(), b.size());
    }
  }
}

// New records add their hits beyond the end of a list, which then keeps its bytes.
TEST_F(RandomSets, TakeHitsAddedAtTheirEndAsIfWrittenWhole) {
  for (int round = 0; round < 300; ++round) {
    const List a = AnyList(), c = AnyList();
    const uint32_t last = a.empty() ? 0 : a.back().Components()[0];
    const uint32_t gaps[] = {0, 1, 2, 3, 200, 20000};
    // First components in c are at least 1, so even with a gap of 0 the added hits lie beyond a.
    // If a ends at 30, a first component of 1 becomes 31 and can carry on a run.
    const uint32_t beyond = last + gaps[Below(std::size(gaps))];
    List added;
    for (const Tumbler& position : c) {
      // Only the first component moves. The deeper ones are copied, so the added list keeps its
      // order and its levels.
      Tumbler moved = {position.Components()[0] + beyond};
      for (const uint32_t component : position.Components().subspan(1)) moved.Append(component);
      added.push_back(moved);
    }
    List all;
    std::ranges::set_union(a, added, std::back_inserter(all));
    ExpectSet(HitSet::ApplyChanges(SetOf(a), SetOf(added), {}), all);
  }
}

TEST_F(RandomSets, CombineWithinRanges) {
  for (int round = 0; round < 500; ++round) {
    const List a = AnyList(), b = AnyList();
    const List bounds = Filter(AnyList(), [&](const Tumbler&) { return Below(3) == 0; });
    // Starts are some of the bounds. A bound that is not a start only closes the range before it
    // and leaves a gap after it.
    const List starts = Filter(bounds, [&](const Tumbler&) { return Below(4) != 0; });
    const Tumbler from = AnyPosition(), to = AnyPosition();

    List ranges, both, either, one, inside, with_hits, with_hits_between;
    for (const Tumbler& start : starts) {
      // A range runs to the next greater bound, or to the end mark if there is none. Bounds 3, 7,
      // 12 with starts 3, 12 give the ranges 3 to 7 and 12 to the end.
      const auto next = std::ranges::upper_bound(bounds, start);
      const Tumbler end = next == bounds.end() ? HitSet::EndMark() : *next;
      // Ranges are stored as pairs in one flat list. A bound that ends one range and starts the
      // next stands there twice, as in 3, 7, 7, 12.
      ranges.insert(ranges.end(), {start, end});

      const auto in_range = [&](const Tumbler& p) { return start <= p && p < end; };
      const List of_a = Filter(a, in_range), of_b = Filter(b, in_range);
      // Appends the hits of both lists in this range. Ranges rise and do not overlap, so the
      // growing list stays sorted.
      const auto take = [&](List& list) {
        std::ranges::set_union(of_a, of_b, std::back_inserter(list));
      };
      take(either);
      // The scoped operators keep or drop a range's hits together: if both lists have hits in it,
      // all of them go to the AND result, otherwise to the XOR result.
      take(of_a.empty() || of_b.empty() ? one : both);
      inside.insert(inside.end(), of_a.begin(), of_a.end());
      if (!of_a.empty()) with_hits.push_back(start);
      // The hit must lie in the range and in from to to as well, but what is recorded is the start
      // of the range.
      if (std::ranges::any_of(of_a, [&](const Tumbler& p) { return from <= p && p < to; })) {
        with_hits_between.push_back(start);
      }
    }

    HitSet units = HitSet::CombineLevelRanges(SetOf(starts), SetOf(bounds));
    ExpectSet(units, ranges);
    // As with set_a above, a moved cursor must not make an operation miss the first ranges.
    units.Skip(Below(10));
    ExpectSet(HitSet::CombineInScope(QN_SCOPED_AND, SetOf(a), SetOf(b), units), both);
    ExpectSet(HitSet::CombineInScope(QN_SCOPED_OR, SetOf(a), SetOf(b), units), either);
    ExpectSet(HitSet::CombineInScope(QN_SCOPED_XOR, SetOf(a), SetOf(b), units), one);
    ExpectSet(HitSet::RestrictToRanges(SetOf(a), units), inside);
    ExpectSet(HitSet::StartsOfRangesWithHits(units, SetOf(a)), with_hits);
    ExpectSet(HitSet::StartsOfRangesWithHitsBetween(units, SetOf(a), from, to), with_hits_between);
  }
}

TEST_F(RandomSets, AreEitherRefusedOrInOrderWhenDamaged) {
  int refused = 0;
  for (int round = 0; round < 5000; ++round) {
    Bytes coded = BytesOf(SetOf(AnyList()));
    // An empty list has no byte to change, and Below(0) would divide by zero.
    if (coded.empty()) continue;
    // Half the changes put in a value below 8, the others any byte. Then, half the time, the last
    // byte is cut off, which can leave an entry incomplete.
    coded[Below(coded.size())] = static_cast<uint8_t>(Below(2) ? Below(8) : Below(256));
    coded.resize(coded.size() - Below(2));

    const ResultCode result = ResultOf([&] {
      HitSet::Combine(QN_XOR, HitSet(coded), SetOf(AnyList()));
      HitSet set(coded);
      // A changed byte can make a short list claim a vast number of entries, so only lists of up
      // to 1000 are read out.
      if (set.Count() > 1000) return;
      const List forward = EntriesOf(set);
      EXPECT_TRUE(std::ranges::is_sorted(forward));
      // What is read backward by index must agree with the forward walk, even on altered bytes.
      for (size_t i = forward.size(); i-- > 0;) EXPECT_EQ(set.GetEntry(i), forward[i]);
    });
    // Either the bytes are read without an error or the result is the one for a damaged page; no
    // other error may come out.
    ASSERT_THAT(result, testing::AnyOf(0, CodeOf(Message::DAMAGED_PAGE)));
    refused += result != 0;

    // The short cut for flat lists accepts nothing that a cursor would read otherwise.
    if (const auto count = CountFlatHits(coded); count && *count <= 1000) {
      // This runs outside ResultOf, so a list that CountFlatHits has counted must also be one that
      // the cursor reads without throwing.
      EXPECT_EQ(EntriesOf(HitSet(coded)).size(), *count);
    }
  }
  // Shows that the changes do produce lists that are refused, without which the checks above would
  // prove little.
  EXPECT_GT(refused, 1000);
}

}  // namespace
}  // namespace kestrune::engine
