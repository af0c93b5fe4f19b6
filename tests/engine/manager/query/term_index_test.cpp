// The term index: its enumeration, and that it follows the text through every change.
#include <algorithm>
#include <set>

#include "tests/engine/manager/query/sample_book.h"
#include "tests/support/faulty_files.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using Terms = std::vector<std::string>;

class TermIndex : public SampleBook {
 protected:
  // Collects the terms through a plain function pointer, so the list travels as user_value. The
  // reply is copied back into the caller's block, where the steps that were left over can be read.
  Terms Enumerate(EnumTermsBlock& block, MethodCode code = FE_ENUM_FIELD_TERMS) const {
    Terms terms;
    block.user_value = &terms;
    block.callback = [](const char* term, uint16_t, void* list) -> int16_t {
      static_cast<Terms*>(list)->push_back(term);
      // Zero lets the enumeration go on to the next term.
      return 0;
    };
    block = Send(book_, code, block);
    return terms;
  }
  // A named parameter is an lvalue, so this calls the overload above and not itself.
  Terms Enumerate(EnumTermsBlock&& block) const { return Enumerate(block); }

  // The index holds exactly the words of the text, each with exactly its records.
  void ExpectIndexOfText() {
    // std::set sorts the words and drops repeats, so the comparison below also demands that the
    // index gives each word once and in that order.
    std::set<std::string> words;
    for (const Record& record : records_) {
      for (const std::string& word : record.Text()) words.insert(word);
    }
    ASSERT_EQ(Enumerate({.item_id = text_item_, .pattern = "*"}),
              Terms(words.begin(), words.end()));
    // A failed ASSERT leaves only this method. Callers that loop therefore ask HasFailure() before
    // they go on.
    for (const std::string& word : words) ASSERT_EQ(Find({Word(word)}), WithWord(word)) << word;
    ASSERT_EQ(Find({{QN_LEVEL, levels_[2]}}), Scan([](auto& r) { return r.depth == 2; }));
    ASSERT_EQ(Find({{QN_FIELD, author_}}), Scan([](auto& r) { return !r.author.empty(); }));
  }

  // After a few edits each time, makes each file operation of the request fail in turn, runs it
  // again where it failed, and checks the index.
  template <typename Block>
  void FailEachFileOperationOf(MethodCode code, const Block& block) {
    // `at` moves the fault one operation further each round. A round in which it did not strike
    // shows that `at` has passed the last operation, and ends the loop after its index has been
    // checked.
    for (int at = 0;; ++at) {
      EditAtRandom(4);
      bool struck;
      int16_t result;
      {
        // The fault lasts only for this scope, so the second attempt below runs undisturbed.
        // Struck() has to be read before the scope closes.
        const FaultyFiles faults(Fault::FAIL_ONCE, at);
        result = Attempt(book_, code, Block(block));
        struck = faults.Struck();
      }
      // A request may also succeed although the fault struck it, and then it is not sent again.
      if (result != FE_OK) Send(book_, code, Block(block));
      ExpectIndexOfText();
      if (!struck || HasFailure()) break;
    }
  }
};

TEST_F(TermIndex, EnumeratesWordsFromAnyStartInBothDirections) {
  Insert(0, {.words = {"bay", "sand", "seal", "ship"}, .author = {"sea"}});
  // Committing only the first record makes the enumeration merge words in the file with words that
  // still wait. The author's "sea" belongs to the text as well.
  book_.Commit();
  Insert(1, {.words = {"salt", "seals", "tide"}});

  // `steps` moves the start along the matching terms before the first is reported, forward or
  // backward by its sign. "S*L*" matches salt, seal and seals, and one step skips salt. "sa*"
  // matches only salt and sand, so of 5 steps one is taken, 4 are left and nothing is reported.
  const struct {
    const char *start, *pattern;
    int16_t steps;
    bool forward;
    Terms terms;
    int16_t steps_left = 0;
  } cases[] = {
      {nullptr, "s*", 0, true, {"salt", "sand", "sea", "seal", "seals", "ship"}},
      {nullptr, "S*L*", 1, true, {"seal", "seals"}},
      {"se", "*", 2, true, {"seals", "ship", "tide"}},
      {"seal", "s*", -1, false, {"sea", "sand", "salt"}},
      {START_AT_END, "se*", 0, false, {"seals", "seal", "sea"}},
      {START_AT_END,
       "*",
       0,
       false,
       {"tide", "ship", "seals", "seal", "sea", "sand", "salt", "bay"}},
      {nullptr, "sa*", 5, true, {}, 4},
      {nullptr, "x*", 0, true, {}},
  };
  for (const auto& [start, pattern, steps, forward, terms, steps_left] : cases) {
    for (const MethodCode code : {FE_ENUM_FIELD_TERMS, FE_ENUM_WORD_TERMS}) {
      // The block is a variable because the remaining steps are read from it after the call.
      EnumTermsBlock block{{}, text_item_, 0, start, pattern, steps, forward};
      EXPECT_EQ(Enumerate(block, code), terms) << pattern;
      EXPECT_EQ(+block.steps, steps_left) << pattern;
    }
  }
  EXPECT_EQ(Attempt(book_, FE_ENUM_FIELD_TERMS, EnumTermsBlock{.item_id = 999}), FE_ERROR_INTERNAL);
}

TEST_F(TermIndex, EnumeratesValuesAsTheirPicturesWriteThem) {
  Insert(0, {.year = 1066, .quarters = 5, .day = 9});
  Insert(1, {.year = -44, .quarters = -2, .day = 1});
  EXPECT_EQ(Enumerate({.item_id = year_}), (Terms{"-44", "1066"}));
  // The start need not be a term itself: 0 lies between the two years, so only 1066 follows.
  EXPECT_EQ(Enumerate({.item_id = year_, .start = "0"}), Terms{"1066"});
  EXPECT_EQ(Enumerate({.item_id = date_}), (Terms{"Mar 1, 1995", "Mar 9, 1995"}));
  EXPECT_EQ(Enumerate({.item_id = price_, .start = START_AT_END, .forward = 0}).size(), 2);

  // Under the new picture both days are written alike, and the two values become one term.
  Send(book_, FE_WRITE_FIELD, WriteFieldBlock{{}, date_, "Mmm yyyy"});
  EXPECT_EQ(Enumerate({.item_id = date_}), Terms{"Mar 1995"});
}

TEST_F(TermIndex, ForgetsAWordWithItsLastRecord) {
  Insert(0, {.words = {"bay", "sea"}});
  Insert(1, {.words = {"sea", "zebra"}});
  book_.Commit();
  // In the committed index, bay has record 0, sea has 0 and 1, and zebra has 1. This takes the
  // last record from bay and adds reef, while sea keeps both.
  Rewrite(0, {.words = {"reef", "sea"}});
  ExpectIndexOfText();
  Destroy(1);
  // Now reef goes again without ever having been committed, sea and zebra lose their last records,
  // and bay returns before its removal was committed. Only bay may remain.
  Rewrite(0, {.words = {"bay"}});
  ExpectIndexOfText();
  book_.Commit();
  ExpectIndexOfText();
}

// Changes wait until something reads the index, which may happen in a level that is rolled back.
TEST_F(TermIndex, FollowsNestedCommitsAndRollbacks) {
  book_.Commit();
  // A stack of the records as they stood when each open level began, the outermost first.
  std::vector<std::vector<Record>> at_begin = {records_};
  for (int step = 0; step < 400 && !HasFailure(); ++step) {
    const size_t choice = Below(10);
    if (choice < 4) {
      EditAtRandom(2);
    } else if (choice < 6) {
      book_.Begin();
      at_begin.push_back(records_);
    } else if (choice < 8) {
      // A rollback brings back the copy from the start of the level, which must be read before it
      // is popped. A commit keeps the present records.
      if (choice == 6) records_ = at_begin.back();
      choice == 6 ? book_.Rollback() : book_.Commit();
      at_begin.pop_back();
      // Ending the outermost level starts the next one at once, so the stack is never left empty.
      if (at_begin.empty()) at_begin.push_back(records_);
    } else {
      // Checking in only two choices of ten lets several edits and levels pile up unread between
      // checks.
      ExpectIndexOfText();
    }
  }
}

// A commit writes the words that wait straight into the file; one that fails leaves them waiting.
TEST_F(TermIndex, KeepsTheWordsThatWaitWhenACommitFails) {
  EditAtRandom(20);
  book_.Commit();
  FailEachFileOperationOf(FE_COMMIT, TransactionBlock{});
}

// The reconcile reads the index while the commit that carries it is under way.
TEST_F(TermIndex, KeepsTheWordsThatWaitWhenAReconcileFails) {
  EditAtRandom(20);
  book_.Commit();
  book_.Close();
  book_ = engine_.CreateShadow("shadow.kbx", "book.kbx");
  FailEachFileOperationOf(FE_RECONCILE_SHADOW, ReconcileShadowBlock{});
}

TEST_F(TermIndex, FollowsAShadowThroughAllThreeLayers) {
  EditAtRandom(40);
  book_.Commit();
  book_.Close();
  book_ = engine_.CreateShadow("shadow.kbx", "book.kbx");
  for (int round = 0; round < 4 && !HasFailure(); ++round) {
    EditAtRandom(40);
    // Before the commit, words may come from the master, the shadow and the edits still waiting;
    // after it, the waiting ones must have joined the shadow's.
    ExpectIndexOfText();
    book_.Commit();
    ExpectIndexOfText();
  }
}

// The old text is read again under today's definitions, and so seems to have had other words.
TEST_F(TermIndex, StaysSoundWhenAFieldIsRemovedBetweenRewrites) {
  Insert(0, {.note = {"reef"}});
  book_.Commit();
  Send(book_, FE_REMOVE_FIELD, ItemIdBlock{.item_id = note_});
  Rewrite(0, {.words = {"bay"}});
  ExpectIndexOfText();
  // The word now comes back as plain text, so an entry wrongly kept or dropped for the old note
  // would show.
  Rewrite(0, {.words = {"reef"}});
  ExpectIndexOfText();
}

TEST_F(TermIndex, AgreesWithTheTextWhenTwoConnectionsRewriteOneRecord) {
  Insert(0, {.words = {"bay"}});
  book_.Commit();
  const RecordPath path = records_[0].path;
  const Infobase rival = engine_.Open("book.kbx");

  // Any step of the second writer may be refused.
  book_.RewriteRecord(path, "reef sea");
  // The block must be a variable, since the handle of the opened record comes back in it.
  OpenRecordBlock open{.path = &path, .mode = OpenMode::WRITE};
  if (Attempt(rival, FE_OPEN_RECORD, open) == FE_OK) {
    Attempt(open.handle, FE_WRITE_RECORD, WriteBlock{.data = "gull sea", .count = 8});
    Attempt(open.handle, FE_CLOSE_RECORD, CloseRecordBlock{});
  }
  book_.Commit();
  Attempt(rival, FE_COMMIT, TransactionBlock{});

  // Which writer won is left open. The fresh connection reads what the file holds, and that whole
  // text becomes the model, so the index is judged against the actual outcome.
  book_ = engine_.Open("book.kbx");
  records_[0] = {.heading = book_.ReadRecord(path), .path = path};
  ExpectIndexOfText();
}

TEST_F(TermIndex, JoinsTheWordsThatTwoConnectionsAdd) {
  Insert(0, {.words = {"bay"}});
  Insert(1, {.words = {"bay"}});
  book_.Commit();
  const Infobase rival = engine_.Open("book.kbx");
  rival.RewriteRecord(records_[1].path, "reef");
  // The change went through the other connection, so the model has to be brought up to date by
  // hand.
  records_[1].words = {"reef"};
  Rewrite(0, {.words = {"reef"}});
  // The other connection has not committed, so its record is not yet seen under the shared word.
  EXPECT_EQ(Find({Word("reef")}), Hits{0});
  rival.Commit();
  // Both commits add a record to the same new word. The second must join its record to the first
  // one's, giving reef records 0 and 1, and bay must be gone.
  book_.Commit();
  ExpectIndexOfText();
}

}  // namespace
}  // namespace kestrune::test
