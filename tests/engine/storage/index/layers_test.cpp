#include <limits>
#include <map>
#include <optional>

#include "engine/storage/index/merging_cursor.h"
#include "engine/storage/streams/blob.h"
#include "engine/storage/streams/virtual_blocks.h"
#include "tests/engine/storage/index/sample_records.h"
#include "tests/engine/storage/pages/memory_store_test.h"

namespace kestrune::engine {
namespace {

using test::WordOf;
using test::WordRecord;

class Layers : public test::MemoryStoreTest {
 protected:
  // A cursor over all three layers.
  struct View {
    View(Layers& layers, SeekMode mode, const std::string& word) : record(word, {}, 2) {
      top.Seek(*layers.stores_[2], record.GetRoot(*layers.stores_[2]), mode, record);
      record.layer = 1;
      middle.Open(top, *layers.stores_[1], record.GetRoot(*layers.stores_[1]), mode, record);
      record.layer = 0;
      result =
          all.Open(middle, *layers.stores_[0], record.GetRoot(*layers.stores_[0]), mode, record);
    }

    WordRecord record;
    BTreeCursor top;
    MergingCursor middle;
    MergingCursor all;
    int result;
  };

  Layers() {
    shadow_.BeginLevel();
    memory_.BeginLevel();
  }

  // The flags of the shadow's entry, or -1 when it has none.
  int ShadowFlags(const std::string& word) {
    WordRecord record(word, {}, SHADOW_LAYER);
    return record.Find(shadow_) ? record.flags : -1;
  }

  VersionedPageStore shadow_;
  VersionedPageStore memory_;
  PageStore* stores_[3] = {&store_, &shadow_, &memory_};
};

TEST_F(Layers, AMergedCursorWandersBothWaysAsOverOneSortedMap) {
  for (int round = 0; round < 150; ++round) {
    const LevelGuard undo[] = {LevelGuard(store_), LevelGuard(shadow_), LevelGuard(memory_)};
    const uint32_t keys = 1 + Below(round % 2 ? 6 : 150);
    std::map<std::string, std::pair<uint16_t, bool>> model;  // The top entry's layer, and if live.
    for (uint16_t layer = 0; layer < 3; ++layer) {
      for (uint32_t n = Below(keys + 1); n > 0; --n) {
        WordRecord record(WordOf(1 + Below(keys)), std::string(200, 'x'), layer);
        const bool live = layer == 0 || Below(3) != 0;
        if (live) record.Write(*stores_[layer]);
        if (!live) record.Remove(*stores_[layer], true);
        model[record.word] = {layer, live};
      }
    }
    const std::vector<std::pair<std::string, std::pair<uint16_t, bool>>> entries(model.begin(),
                                                                                 model.end());
    const int count = static_cast<int>(entries.size());

    for (int seek = 0; seek < 10; ++seek) {
      const auto mode = static_cast<SeekMode>(std::min(seek, 2));
      const std::string word = WordOf(Below(keys + 2));
      View view(*this, mode, word);
      int index = mode == SeekMode::LAST ? count - 1 : 0;
      if (mode == SeekMode::KEY && count > 0) {
        index = static_cast<int>(std::distance(model.begin(), model.lower_bound(word)));
        ASSERT_EQ(view.result, index == count ? -1 : model.contains(word) ? 0 : 1);
        index = std::min(index, count - 1);
      }
      bool forward = Below(2);
      for (int step = 0; step < 60; ++step) {
        const bool inside = index >= 0 && index < count;
        ASSERT_EQ(view.all.AtEnd(), !inside);
        ASSERT_EQ(view.all.Record() != nullptr, inside);
        if (inside) {
          ASSERT_EQ(view.record.word, entries[index].first);
          ASSERT_EQ(std::pair(view.record.layer, view.all.IsLive()), entries[index].second);
        }
        if (Below(5) == 0) forward = !forward;
        index = std::clamp(index + (forward ? 1 : -1), -1, count);
        ASSERT_EQ(forward ? view.all.Next() : view.all.Prev(), index >= 0 && index < count);
      }
    }
  }
}

using Entries = std::map<std::string, bool>;  // Whether the entry is live.

// Where a seek for `start` leaves a cursor: on the first entry at or after it, or else the last.
Entries::const_iterator StartOf(const Entries& entries, const std::string& start) {
  const auto entry = entries.lower_bound(start);
  return entry == entries.end() && !entries.empty() ? std::prev(entry) : entry;
}

// Whether a seek for `start` leaves a cursor on an entry before `key`, from which StepToward goes.
bool StartsBefore(const Entries& entries, const std::string& start, const std::string& key) {
  return !entries.empty() && StartOf(entries, start)->first < key;
}

// What StepToward answers from there, when it may pass `most` live entries: 0 on the key, -1
// before it, or nothing.
std::optional<int> ExpectedStep(const Entries& entries, const std::string& start,
                                const std::string& key, int most) {
  auto entry = StartOf(entries, start);
  for (int steps = 0; steps < most; ++steps) {
    do {
      ++entry;
    } while (entry != entries.end() && !entry->second);
    if (entry == entries.end()) return std::nullopt;
    if (entry->first >= key) return entry->first == key ? 0 : -1;
  }
  return std::nullopt;
}

std::optional<int> Sign(std::optional<int> order) {
  return order ? std::optional((*order > 0) - (*order < 0)) : std::nullopt;
}

// Against the live entries of a sorted map: a tree's own cursor over the top layer, with its
// deletion markers, and the cursor over all layers, which passes only a few entries.
TEST_F(Layers, StepTowardAKeyStopsOnItOrAfterItWithinItsReach) {
  constexpr int UNBOUNDED = std::numeric_limits<int>::max();  // A leaf holds all of the top's.
  for (int round = 0; round < 40; ++round) {
    const LevelGuard undo[] = {LevelGuard(store_), LevelGuard(shadow_), LevelGuard(memory_)};
    Entries all, top;
    for (uint16_t layer = 0; layer < 3; ++layer) {
      for (int n = 0; n < 30; ++n) {
        WordRecord record(WordOf(Below(60)), {}, layer);
        const bool live = layer == 0 || Below(3) != 0;
        if (live) record.Write(*stores_[layer]);
        if (!live) record.Remove(*stores_[layer], true);
        all[record.word] = live;
        if (layer == MEMORY_LAYER) top[record.word] = live;
      }
    }
    for (int probe = 0; probe < 20; ++probe) {
      const std::string start = WordOf(Below(62)), key = WordOf(Below(62));
      const WordRecord sought(key);
      if (StartsBefore(all, start, key)) {
        View for_all(*this, SeekMode::KEY, start);
        const std::optional<int> over_all = Sign(for_all.all.StepToward(sought));
        ASSERT_EQ(over_all, ExpectedStep(all, start, key, MergingCursor::MOST_STEPS))
            << start << " " << key;
        if (over_all == 0) {
          ASSERT_NE(for_all.all.Record(), nullptr);
          ASSERT_EQ(for_all.record.word, key);
          ASSERT_TRUE(for_all.all.IsLive());
        }
      }
      if (StartsBefore(top, start, key)) {
        View for_top(*this, SeekMode::KEY, start);
        const std::optional<int> over_top = Sign(for_top.top.StepToward(sought));
        ASSERT_EQ(over_top, ExpectedStep(top, start, key, UNBOUNDED)) << start << " " << key;
      }
    }
  }
}

// A tree of many leaves, with deletion markers: a key is found where the cursor lands, the next
// leaf is reached, and a key out of reach leaves the cursor short of it, for a seek to find.
TEST_F(Layers, StepTowardSearchesOnlyAsFarAsTheNextLeaf) {
  // Each leaf holds a few of these, and at least NEAR.
  const std::string text(150, 'x');
  constexpr int NEAR = 4;
  int reached_far = 0;
  for (int round = 0; round < 20; ++round) {
    const LevelGuard undo(memory_);
    Entries entries;
    for (int n = 0; n < 400; ++n) {
      WordRecord record(WordOf(Below(600)), text, MEMORY_LAYER);
      const bool live = Below(4) != 0;
      if (live) record.Write(memory_);
      if (!live) record.Remove(memory_, true);
      entries[record.word] = live;
    }
    for (int probe = 0; probe < 60; ++probe) {
      const std::string start = WordOf(Below(600));
      const std::string key =
          WordOf(static_cast<uint32_t>(std::stoi(start) - 1000000) + Below(probe % 2 ? 8 : 80));
      if (!StartsBefore(entries, start, key)) continue;
      const WordRecord sought(key);
      View view(*this, SeekMode::KEY, start);
      const std::optional<int> found = Sign(view.top.StepToward(sought));
      const std::optional<int> exact = ExpectedStep(entries, start, key, NEAR);
      if (exact) {
        ASSERT_EQ(found, exact) << start << " " << key;
      }
      if (found) {
        ASSERT_EQ(found, ExpectedStep(entries, start, key, std::numeric_limits<int>::max()));
        auto landed = entries.lower_bound(key);
        while (!landed->second) ++landed;
        ASSERT_NE(view.top.Record(), nullptr);
        ASSERT_EQ(view.record.word, landed->first);
        reached_far += !ExpectedStep(entries, start, key, 2 * NEAR).has_value();
      } else if (!view.top.AtEnd()) {
        ASSERT_LT(view.top.Record()->Compare(WordRecord(key).Pack(memory_.Form())), 0);
      }
    }
  }
  EXPECT_GT(reached_far, 100);  // Searched, not stepped.
}

TEST_F(Layers, MoveCountsAndReportsOnlyLiveMatches) {
  // Matches the even numbers from `low` to `high`, and asks for three.
  struct EvenMatcher : KeyMatcher {
    static int NumberOf(IndexRecord& entry) {
      return std::stoi(static_cast<WordRecord&>(entry).word.substr(1));
    }
    KeyMatch Compare(IndexRecord& entry) override {
      const int number = NumberOf(entry);
      if (number < low) return KeyMatch::BEFORE;
      if (number > high) return KeyMatch::PAST;
      return number % 2 == 0 ? KeyMatch::MATCH : KeyMatch::SKIP;
    }
    bool OnMatch(IndexRecord& entry, int32_t index) override {
      seen += std::to_string(NumberOf(entry)) + "@" + std::to_string(index) + " ";
      return ++reported == 3;
    }
    int low = 10, high = 0, reported = 0;
    std::string seen;
  };
  for (uint32_t i = 0; i < 40; ++i) WordRecord(WordOf(i)).Write(store_);
  WordRecord(WordOf(20), {}, MEMORY_LAYER).Remove(memory_);

  const struct {
    uint32_t start;
    int32_t count;
    bool forward;
    int high;
    const char* seen;
    int32_t left;
  } cases[] = {{10, 0, true, 30, "10@0 12@1 14@2 ", 0},
               {10, 3, true, 30, "16@3 18@4 22@5 ", 0},
               {3, 1, true, 30, "12@1 14@2 16@3 ", 0},
               {20, 0, false, 30, "18@0 16@-1 14@-2 ", 0},
               {35, 0, false, 30, "30@0 28@-1 26@-2 ", 0},
               {14, -1, false, 30, "12@-1 10@-2 ", 0},
               {28, 5, true, 30, "", 4},
               {12, -3, true, 30, "", -2},
               {38, 1, true, 99, "", 1}};
  for (const auto& [start, count, forward, high, seen, left] : cases) {
    EvenMatcher matcher;
    matcher.high = high;
    int32_t steps = count;
    View(*this, SeekMode::KEY, WordOf(start)).all.Move(steps, forward, matcher);
    EXPECT_EQ(matcher.seen, seen);
    EXPECT_EQ(steps, left) << seen;
  }
}

TEST_F(Layers, TheFlagsSayWhetherAnythingBelowMustStayHidden) {
  // w write, W write over a lower entry, r remove, R remove with a lower entry, c store a change,
  // m merge a change, e merge that leaves nothing.
  const struct {
    std::string_view steps;
    int flags;
  } cases[] = {{"w", 1},    {"ww", 3},  {"wr", -1}, {"wwr", 2}, {"r", 2},  {"rw", 3}, {"rr", 2},
               {"W", 3},    {"Wr", 2},  {"wR", 2},  {"c", 8},   {"cr", 2}, {"m", 8},  {"wm", 9},
               {"wmr", -1}, {"rm", 11}, {"we", -1}, {"We", 2},  {"re", 2}};
  for (const auto& [steps, flags] : cases) {
    const std::string word(steps);
    for (const char step : steps) {
      WordRecord record(word, "text", SHADOW_LAYER);
      WordRecord change(word, step == 'e' ? "" : "changed", MEMORY_LAYER);
      record.flags = change.flags = 8;
      if (step == 'w' || step == 'W') record.Write(shadow_, step == 'W');
      if (step == 'r' || step == 'R') record.Remove(shadow_, step == 'R');
      if (step == 'c') record.Put(shadow_);
      if (step == 'm' || step == 'e') record.Replace(shadow_, memory_, change);
    }
    EXPECT_EQ(ShadowFlags(word), flags) << steps;
  }
}

TEST_F(Layers, RemoveFreesOnlyTheChainsOfItsOwnLayer) {
  const auto category = BlockCategory::RECORD_CONTENT;
  WordRecord record("word");
  record.chain = WriteBlocks(store_, {}, Bytes(4000), category);
  record.Write(store_);
  ASSERT_EQ(WriteBlocks(shadow_, {}, Bytes(4000), category), record.chain);

  WordRecord upper = record;
  upper.layer = SHADOW_LAYER;
  EXPECT_FALSE(upper.Remove(shadow_));
  EXPECT_TRUE(upper.Remove(shadow_));
  EXPECT_FALSE(upper.IsLive(shadow_));
  EXPECT_EQ(shadow_.PageCount(), 2u);  // The marker's leaf, and the chain with the same address.

  EXPECT_TRUE(record.Remove(store_));
  EXPECT_EQ(store_.PageCount(), 0u);
}

TEST_F(Layers, ACopiedChainReplacesTheOldOneAndOutlivesItsSource) {
  const auto category = BlockCategory::RESOURCE_DATA;
  const Bytes data = Noise(4000);
  const BlockAddress source = WriteBlocks(memory_, {}, data, category);
  BlockAddress copy = WriteBlocks(store_, {}, Bytes(4000), category);
  CopyBlockChain(memory_, source, store_, copy, category);
  CopyBlockChain(store_, copy, store_, copy, category);
  FreeBlockChain(memory_, source, category);
  EXPECT_EQ(store_.PageCount(), 1u);

  BlobStream reader;
  reader.OpenRead(category, store_, copy);
  EXPECT_TRUE(std::ranges::equal(reader.Window(), data));

  // A chain that fills its first block or goes beyond it is copied whole.
  for (const size_t size : {4068, 4069, 12000}) {
    const Bytes longer = Noise(size);
    const BlockAddress from = BlobStream::WriteChain(category, memory_, longer);
    CopyBlockChain(memory_, from, store_, copy, category);
    FreeBlockChain(memory_, from, category);
    reader.OpenRead(category, store_, copy);
    EXPECT_EQ(reader.ReadRest(), longer) << size;
  }
}

}  // namespace
}  // namespace kestrune::engine
