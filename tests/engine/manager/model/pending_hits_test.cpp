// The log of hit changes that wait for a commit: what it reports, and what a level's end leaves.
#include "engine/manager/core/pending_hits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrune::engine {
namespace {

// What ForEach tells about one key, copied into plain values that can be compared after the call
// has ended.
struct Reported {
  std::string word;
  std::vector<uint32_t> added;
  std::vector<uint32_t> removed;
};

// Takes its own copy of the set, because Next moves through it and the sets passed to ForEach are
// const. The positions in these tests have a single part, so Last is the record number.
std::vector<uint32_t> Records(HitSet set) {
  std::vector<uint32_t> records;
  while (const auto position = set.Next()) records.push_back(position->Last());
  return records;
}

std::vector<Reported> ReportOf(const PendingHits& hits) {
  std::vector<Reported> reported;
  hits.ForEach([&](const IndexKey& key, const HitSet& added, const HitSet& removed) {
    reported.push_back({std::string(key.value), Records(added), Records(removed)});
  });
  return reported;
}

// Pads to four digits so that the order of the texts is that of the numbers: "w0099" comes before
// "w0100". The number must not have more than four digits, or the count of zeros wraps round.
std::string WordNumber(int number) {
  const std::string digits = std::to_string(number);
  return "w" + std::string(4 - digits.size(), '0') + digits;
}

// More edits than a report sorts at once, from keys numbered out of their order.
TEST(PendingHits, ReportsEveryKeyOnceInItsOrderWithTheLastChangeOfEachPosition) {
  constexpr int WORDS = 700, RECORDS = 120;  // More edits than the shortest run.
  PendingHits hits;
  std::vector<PendingHits::KeyNumber> keys;
  // Numbering from the last word down makes the order of the key numbers the reverse of the order
  // that the report must have.
  for (int word = WORDS - 1; word >= 0; --word) {
    const std::string value = WordNumber(word);
    keys.push_back(hits.NumberOf({IndexKey::WORD, 1, value}));
  }
  const PendingHits::KeyNumber level[] = {hits.NumberOf({IndexKey::LEVEL, 2})};
  for (uint32_t record = 1; record <= RECORDS; ++record) {
    hits.Change(level, Tumbler{record}, HitChange::ADD);
    hits.Change(keys, Tumbler{record}, HitChange::ADD);
  }
  // The first key numbered is "w0699". Its record 7 was added before, and as the later change
  // counts, the report must show it as removed and no longer as added.
  hits.Change(std::span(keys).first(1), Tumbler{7}, HitChange::REMOVE);

  const std::vector<Reported> reported = ReportOf(hits);
  // One report for each word and one for the level.
  ASSERT_EQ(reported.size(), WORDS + 1);
  EXPECT_EQ(reported.front().added.size(), RECORDS);  // The level sorts first.
  std::vector<uint32_t> all(RECORDS), all_but_7;
  for (uint32_t record = 1; record <= RECORDS; ++record) {
    all[record - 1] = record;
    if (record != 7) all_but_7.push_back(record);
  }
  for (int word = 0; word < WORDS; ++word) {
    const Reported& report = reported[word + 1];
    ASSERT_EQ(report.word, WordNumber(word));
    const bool last = word == WORDS - 1;  // The first key numbered.
    EXPECT_EQ(report.added, last ? all_but_7 : all) << report.word;
    EXPECT_EQ(report.removed, last ? std::vector<uint32_t>{7} : std::vector<uint32_t>{});
  }
}

TEST(PendingHits, GivesBackWhatAnAbortedLevelWroteAndDropsWhatItChanged) {
  PendingHits hits;
  const PendingHits::KeyNumber a[] = {hits.NumberOf({IndexKey::WORD, 1, "a"})};
  const PendingHits::KeyNumber bc[] = {hits.NumberOf({IndexKey::WORD, 1, "b"}),
                                       hits.NumberOf({IndexKey::WORD, 1, "c"})};
  hits.BeginLevel();
  hits.Change(a, Tumbler{1}, HitChange::ADD);
  hits.BeginLevel();
  hits.Change(bc, Tumbler{2}, HitChange::ADD);
  hits.Change(a, Tumbler{2}, HitChange::ADD);
  // The log is now empty, but the levels are still open, so it has to remember what it handed over
  // in case one of them is aborted.
  hits.MarkWritten();
  EXPECT_TRUE(hits.Empty());
  hits.Change(bc, Tumbler{3}, HitChange::ADD);
  // Drops records 2 and 3, which the inner level changed before and after the writing. Record 1 of
  // "a" belongs to the outer level and was written within the aborted one, so it must wait again.
  hits.AbortLevel();

  const std::vector<Reported> reported = ReportOf(hits);
  ASSERT_EQ(reported.size(), 1);
  EXPECT_EQ(reported[0].word, "a");
  EXPECT_EQ(reported[0].added, std::vector<uint32_t>{1});

  hits.BeginLevel();
  hits.Change(bc, Tumbler{4}, HitChange::ADD);
  // A committed level hands its changes to the one around it, so they are reported next to the "a"
  // that was given back.
  hits.CommitLevel();
  const std::vector<Reported> after = ReportOf(hits);
  ASSERT_EQ(after.size(), 3);
  EXPECT_EQ(after[1].word, "b");
  EXPECT_EQ(after[1].added, std::vector<uint32_t>{4});
  EXPECT_EQ(after[2].added, std::vector<uint32_t>{4});
  hits.MarkWritten();
  // This ends the outer level. Its changes were written just before, and a commit must not bring
  // them back.
  hits.CommitLevel();
  EXPECT_TRUE(hits.Empty());
}

}  // namespace
}  // namespace kestrune::engine
