/*
 * Puts a commit, a commit in a shadow, a creation and a recovery through the interruption trials,
 * which judge what is left. Each test hands over a Work: one function that makes a change and
 * calls `done` once it has succeeded, and one that turns the outcome into text for comparison. The
 * fixture fills a new master before each test. All random text comes from fixed seeds, so that
 * repeated runs of a change can be compared.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/system/home.h"
#include "tests/engine/manager/support/requests.h"
#include "tests/stress/crashes/description.h"
#include "tests/stress/crashes/interruptions.h"

namespace kestrune::test {

using namespace protocol;
namespace {

// Revise picks the records 2, 5 and 12 by position, so there must be at least 13.
constexpr int RECORD_COUNT = 24;

// Words of two letters, so that the same ones come and go in many records.
std::string Text(uint32_t seed, int words) {
  // Only 36 different words can come out, each with a space behind it, so 3000 words make 9000
  // bytes.
  std::mt19937 random(seed);
  std::string text;
  while (words-- > 0) text += {char('a' + random() % 6), char('a' + random() % 6), ' '};
  return text;
}

uint32_t ResourceId(const Infobase& book, const char* name) {
  const GetResourceIdBlock block{.name = name, .resource_class = DESCRIBED_RESOURCE_CLASS};
  return Send(book, FE_GET_RESOURCE_ID, block).resource_id;
}

void Fill(const Infobase& book) {
  const uint32_t chapter = AddLevel(book, "Chapter");
  RecordPath last;
  for (int i = 0; i < RECORD_COUNT; ++i) {
    // Headings fall on 0, 8 and 16. Record 5 is the long one, which Revise destroys.
    last = i % 8 == 0 ? book.AddRecord(&last, Heading(Text(i, 2)), chapter)
                      : book.AddRecord(&last, Text(i, i == 5 ? 3000 : 12));
  }
  book.AddResource("Rewritten", DESCRIBED_RESOURCE_CLASS, Text(1, 2000));
  book.AddResource("Destroyed", DESCRIBED_RESOURCE_CLASS, Text(2, 2000), true);
  Send(book, FE_SET_TITLE, SetTitleBlock{.title = "First edition"});
  book.Commit();
}

// A change of every kind. It frees pages, takes them again, and makes the file grow.
void Revise(const Infobase& book) {
  // Taken before anything is destroyed, so the positions below count the records as Fill left
  // them.
  const Places places = Find(book, {{QN_ALL}});
  const RecordPath destroyed = PathOf(places[5]);
  Send(book, FE_DESTROY_RECORD, DestroyRecordBlock{.path = &destroyed});
  book.RewriteRecord(PathOf(places[2]), "rewritten " + Text(3, 1500));
  const RecordPath middle = PathOf(places[12]);
  const RecordPath heading = book.AddRecord(&middle, Heading("added"), Levels(book).front().id);
  const RecordPath added = book.AddRecord(&heading, "added " + Text(4, 4000));
  Send(book, FE_ADD_RECORD_TO_GROUP,
       GroupRecordBlock{.item_id = AddItem(book, "News", ITEM_GROUP), .path = &added});

  Send(book, FE_DESTROY_RESOURCE, ResourceIdBlock{.resource_id = ResourceId(book, "Destroyed")});
  book.RewriteResource(ResourceId(book, "Rewritten"), Text(5, 3000));
  book.AddResource("Added", DESCRIBED_RESOURCE_CLASS, Text(6, 3000), true);
  Send(book, FE_SET_TITLE, SetTitleBlock{.title = "Second edition"});
}

Work RevisionOf(const std::string& path) {
  return {
      .run =
          [=](const TestEngine& engine, const auto& done) {
            const Infobase book = engine.Open(path);
            Revise(book);
            // Must come before `done`, since after that signal only the state after is accepted.
            // The infobase is closed later still, when `book` goes out of scope.
            book.Commit();
            done();
          },
      .describe = [=](const TestEngine& engine) { return DescribeInfobase(engine.Open(path)); }};
}

// The infobase must also have been entered in the lookup database, by this open at the latest.
std::string DescribeIfAny(const TestEngine& engine, const std::string& path) {
  OpenVirezuduBlock open = TestEngine::OpenBlock(path);
  // A failure to open is described just like the empty home before the creation.
  if (Attempt(engine.Session(), FE_OPEN_VIREZUDU, open) != FE_OK) return "no infobase";
  const Infobase book(open);
  VirezuduId id;
  char location[LOCATION_SIZE];
  Send(book, FE_GET_VIREZUDU_ID, VirezuduIdBlock{.id = &id});
  Send(engine.Session(), FE_LOOKUP_UIL_BY_ID, LookupByIdBlock{.id = &id, .location = location});
  return location + DescribeInfobase(book);
}

class Interrupted : public testing::Test {
 protected:
  Interrupted() { Fill(TestEngine().Create(master_)); }
  ~Interrupted() override { EmptyHome(); }

  void MakeShadow() const { TestEngine().CreateShadow(shadow_, master_); }

  const std::string master_ = platform::InHome("master.kbx");
  const std::string shadow_ = platform::InHome("shadow.kbx");
};

TEST_F(Interrupted, CommitHappensWhollyOrNotAtAll) { InterruptEverywhere(RevisionOf(master_)); }

TEST_F(Interrupted, CommitInAShadowHappensWhollyOrNotAtAll) {
  // Comes before the trial, whose snapshot must hold both files.
  MakeShadow();
  InterruptEverywhere(RevisionOf(shadow_));
}

TEST_F(Interrupted, RecoveryIsFinishedByTheNext) { InterruptRecoveries(RevisionOf(master_)); }

// In an empty home the lookup database is created on the way.
TEST_F(Interrupted, CreationLeavesAnInfobaseOrNone) {
  // Removes the master that the fixture made, so that the state before is "no infobase".
  EmptyHome();
  const auto create = [&](const TestEngine& engine, const auto& done) {
    const Infobase book = engine.Create(master_);
    done();
  };
  InterruptEverywhere({create, [&](const auto& engine) { return DescribeIfAny(engine, master_); }});
}

}  // namespace
}  // namespace kestrune::test
