/*
 * Follows records through the client calls: they are appended, rewritten, committed, destroyed,
 * read back and asked for their parents. The tests use the ClientTest fixture as it is and often
 * reopen the infobase between writing and reading, so that the check is on what was stored. Two of
 * them plant an engine error with FailNextRequest, to see a close fail and a read repeated. The
 * first test needs no infobase, as it only packs and unpacks ids, and the last one checks the
 * wording of errors.
 */
#include <bit>
#include <functional>

#include "client/records/record_handle.h"
#include "tests/client/support/client_test.h"
#include "tests/client/support/engine_faults.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using namespace client;
using testing::ElementsAre;
using Records = ClientTest;

TEST(OlderRecordId, PacksThePathWithABiasPerDigit) {
  using IdBytes = std::array<uint8_t, 16>;
  // The digits run from zero to the largest 32-bit value, with one on each side of 128 between
  // them.
  const RecordPath path{4, {0, 127, 199, 0xFFFFFFFF}};
  // Ten bytes are given, and the remaining six are zero. Comparing bytes and not fields fixes the
  // order in memory as well.
  const IdBytes packed = {0x01, 0x80, 0x00, 0x80, 0x48, 0x8E, 0xFE, 0xFE, 0xFF, 0x00};
  EXPECT_EQ(std::bit_cast<IdBytes>(PackOlderRecordId(path)), packed);
  EXPECT_EQ(UnpackOlderRecordId(std::bit_cast<RecordId>(packed)), path);

  // A path of 15 digits still fits into the id, and one of 16 throws.
  EXPECT_EQ(UnpackOlderRecordId(PackOlderRecordId({15})), RecordPath{15});
  EXPECT_THROW(PackOlderRecordId({16}), ClientFailure);
  // An id with all bits set is no packed path and gives an empty one instead of an error.
  EXPECT_EQ(UnpackOlderRecordId({{~0u, ~0u, ~0u, ~0u}}).count, 0);
}

TEST_F(Records, KeepTheirIdsWhileOthersComeAndGo) {
  for (int i = 0; i < 60; ++i) Append("record " + std::to_string(i));
  for (int i = 1; i < 60; i += 2) Must(Kbx_DestroyRecord(infobase_, &appended_[i]));
  // A copy, because the loop below overwrites appended_ to choose where the next record goes.
  const std::vector<RecordId> ids = appended_;
  for (int i = 0; i < 60; i += 2) {
    // With this id as the last one appended, the new record goes in right after it, where a
    // destroyed one used to be.
    appended_ = {ids[i]};
    EXPECT_EQ(TextOf(Append("in its place")), "in its place");
  }
  // Without a predecessor the record goes to the front. That makes 30 kept, 30 new and 1 first, 61
  // in all, and moves ids[i] to position i + 1.
  appended_.clear();
  Append("first");

  // The first pass checks the infobase as changed, the second after it was reopened.
  for (int pass = 0; pass < 2; ++pass, Reopen()) {
    SetHandle* all = AllRecords();
    ASSERT_EQ(Kbx_GetRecordCount(all), 61u);
    for (int i = 0; i < 60; i += 2) {
      EXPECT_EQ(TextOf(ids[i]), "record " + std::to_string(i));
      EXPECT_EQ(Get<RecordId>(Kbx_GetRecordID, all, i + 1), ids[i]);
      // The id of a destroyed record must stay unknown, although another record has taken its
      // place.
      EXPECT_EQ(Kbx_LockRecord(infobase_, &ids[i + 1]), STATUS_NOT_FOUND);
    }
  }
}

TEST_F(Records, OfAnyLengthAreReadBack) {
  // Nothing at all, then lengths on both sides of 512 and 4096, and one that is far longer.
  const size_t lengths[] = {0, 511, 512, 513, 4095, 4096, 4097, 8192, 100000};
  std::string words;
  // The numbers make neighbouring stretches of the text differ, so a misplaced piece would be
  // noticed.
  for (int i = 0; words.size() < 100000; ++i) words += "word" + std::to_string(i % 900) + " ";
  for (const size_t length : lengths) Append(words.substr(0, length));
  Reopen();
  for (size_t i = 0; i < std::size(lengths); ++i) {
    EXPECT_TRUE(TextOf(appended_[i]) == words.substr(0, lengths[i])) << lengths[i];
  }
}

TEST_F(Records, AreRewrittenAndMovedToAnotherLevel) {
  const ItemId book = AddLevel("Book");
  const RecordId id = Append("old words");
  Reopen();
  const auto version = Get<uint32_t>(Kbx_GetRecordVersion, infobase_, &id);

  auto* record = Get<RecordHandle*>(Kbx_OpenRecord, infobase_, &id);
  Must(Kbx_WriteRecord(record, CONTENT_TEXT, Value("new"), 3));
  // The level is changed by a call and by messages to the open handle in turn. Each must take
  // effect over the one before, so the level written last is the one stored.
  Must(Kbx_SetRecordLevel(infobase_, &id, &book));
  Must(Kbx_WriteRecord(record, CONTENT_LEVEL, Value(&TEXT_LEVEL), 0));
  // The level is already the new one while the record is still open.
  EXPECT_EQ(Get<ItemId>(Kbx_GetRecordLevel, infobase_, &id), TEXT_LEVEL);
  Must(Kbx_WriteRecord(record, CONTENT_LEVEL, Value(&book), 0));
  EXPECT_EQ(Kbx_DestroyRecord(infobase_, &id), STATUS_FAILED);
  EXPECT_EQ(Kbx_GetError(),
            "Cannot destroy open record '" + std::to_string(id.parts[0]) + ":0:0:0'.");
  Must(Kbx_CloseRecord(record));

  Reopen();
  EXPECT_EQ(TextOf(id), "new");
  EXPECT_EQ(Get<ItemId>(Kbx_GetRecordLevel, infobase_, &id), book);
  EXPECT_NE(Get<uint32_t>(Kbx_GetRecordVersion, infobase_, &id), version);
  // The old words must have left the index along with the text.
  EXPECT_EQ(Kbx_GetRecordCount(Search("words")), 0u);
}

TEST_F(Records, OpenDuringACommitAreStoredByTheNext) {
  const RecordId id = Append("old");
  auto* record = Get<RecordHandle*>(Kbx_OpenRecord, infobase_, &id);
  const std::string text(2000, 'n');
  Must(Kbx_WriteRecord(record, CONTENT_TEXT, Value(text.data()), text.size()));
  // The handle is still open and has text written to it. The commit must neither lose that text
  // nor end the handle, which is closed only afterwards.
  Must(Kbx_Commit(infobase_));
  Must(Kbx_CloseRecord(record));
  Reopen();
  EXPECT_EQ(TextOf(id), text);
}

TEST_F(Records, ReportAFailedLastWriteAndAreClosedAllTheSame) {
  const RecordId id = Append("text");
  auto* record = Get<RecordHandle*>(Kbx_OpenRecord, infobase_, &id);
  Must(Kbx_WriteRecord(record, CONTENT_TEXT, Value("more"), 4));
  // The write above was accepted, so the error strikes the last write request, which the close
  // sends.
  FailNextRequest(*record->stream, FE_WRITE_RECORD, FE_ERROR_NO_ROOM);
  EXPECT_EQ(Kbx_CloseRecord(record), STATUS_FAILED);
  // Destroying an open record is refused, so success shows that the failed close did release it.
  Must(Kbx_DestroyRecord(infobase_, &id));
  Must(Kbx_Commit(infobase_));
}

TEST_F(Records, AreReadAgainWhenTheyChangeUnderTheReader) {
  const RecordId id = Append("text");
  // The fault hits one request only. The reader has to try again by itself, as the caller sees no
  // error.
  FailNextRequest(*infobase_->Engine(), FE_READ_RECORD, FE_ERROR_CHANGED);
  EXPECT_EQ(TextOf(id), "text");
}

TEST_F(Records, StopBeingDeliveredWhenTheCallbackSaysSo) {
  const RecordId id = Append("text");
  // Static, because a lambda that becomes a plain function pointer cannot capture.
  static std::vector<int> heard;
  const ContentCallback hear = [](void* wanted, int message, uintptr_t, uintptr_t) -> int {
    heard.push_back(message);
    // Gives zero once the wanted number of messages has arrived. With 2 wanted, the reader gets
    // the begin and the level but no text, and the read still succeeds.
    return heard.size() < *static_cast<size_t*>(wanted);
  };
  const std::vector<int> all = {CONTENT_RECORD_BEGIN, CONTENT_LEVEL, CONTENT_TEXT, CONTENT_END};
  for (size_t wanted = 1; wanted <= all.size(); ++wanted) {
    heard.clear();
    Must(Kbx_ReadRecord(infobase_, &id, nullptr, hear, &wanted));
    EXPECT_EQ(heard, std::vector(all.begin(), all.begin() + wanted));
  }
}

TEST_F(Records, KnowTheirParents) {
  const ItemId book = AddLevel("Book");
  const ItemId chapter = AddLevel("Chapter");
  // An earlier record of the same level, which must not be taken for a parent.
  Append("Another book", book);
  // Longer than a heading may be: the 600 characters come back as 511 below.
  const RecordId outer = Append(std::string(600, 'b'), book);
  const RecordId inner = Append("", chapter);
  const RecordId verse = Append("verse");
  auto* heading = Get<RecordHandle*>(Kbx_OpenRecord, infobase_, &inner);
  // Writes c, a line break and c between two toggles, and a last c after them. The heading is what
  // the toggles enclose, with the break as a space, so "c c" is expected. The outer record has no
  // toggles and gives its text instead.
  for (const int message : {CONTENT_HEADING_TOGGLE, CONTENT_LINE_BREAK, CONTENT_HEADING_TOGGLE}) {
    Must(Kbx_WriteRecord(heading, message, 0, 0));
    Must(Kbx_WriteRecord(heading, CONTENT_TEXT, Value("c"), 1));
  }
  Must(Kbx_CloseRecord(heading));

  static std::vector<std::pair<RecordId, ItemId>> parents;
  const RecordParentCallback note_parent = [](void*, const RecordId* id, const ItemId* level) {
    parents.emplace_back(*id, *level);
    return 1;
  };
  Must(Kbx_EnumRecordParents(infobase_, &verse, note_parent, nullptr));
  // The outermost parent comes first.
  EXPECT_THAT(parents, ElementsAre(std::pair(outer, book), std::pair(inner, chapter)));

  Texts headings;
  const ParentHeadingCallback note_heading = [](void* texts, const ItemId*, const char* text) {
    static_cast<Texts*>(texts)->push_back(text);
    return 1;
  };
  Must(KbxX_GetRecordParents(infobase_, &verse, note_heading, &headings));
  EXPECT_THAT(headings, ElementsAre(std::string(511, 'b'), "c c"));
}

// The numbers stay first, for callers that read them; the words name the record or object.
TEST_F(Records, AndObjectsAreNamedInTheWordsOfTheirFailures) {
  const RecordId present = Append("here");
  // An id that no record here has, so each call that takes it must fail and name it.
  const RecordId missing = {{999, 0, 0, 0}};
  SetHandle* all = AllRecords();
  ViewHandle* view = nullptr;
  Must(KbxX_CreateView(infobase_, nullptr, nullptr, &view));
  const ItemId no_object = {{4242, 0, 0, 0}};
  ItemId id;
  ObjectHandle* object = nullptr;
  RecordHandle* record = nullptr;
  char name[KBX_NAME_SIZE];
  int comparison = 0;
  uint32_t position = 0;

  const std::pair<std::function<KbxStatus()>, std::string> cases[] = {
      {[&] { return Kbx_OpenRecord(infobase_, &missing, &record); },
       "open the record 999:0:0:0 in 'test.kbx'"},
      {[&] { return Kbx_ReadRecord(infobase_, &missing, nullptr, CollectText, nullptr); },
       "read the record 999:0:0:0 in 'test.kbx'"},
      {[&] { return Kbx_DestroyRecord(infobase_, &missing); },
       "destroy the record 999:0:0:0 in 'test.kbx'"},
      {[&] { return Kbx_FindRecordByID(all, &missing, &position, &comparison); },
       "find the record 999:0:0:0 in 'test.kbx'"},
      {[&] { return KbxX_FindRecordByID(view, &missing, &position, &comparison); },
       "find the record 999:0:0:0 in 'test.kbx'"},
      {[&] { return Kbx_GetObjectID(infobase_, "Bitmap", "logo", &id); },
       "find the object 'logo' in 'test.kbx'"},
      {[&] { return Kbx_OpenObject(infobase_, &no_object, &object); },
       "open the object 4242 in 'test.kbx'"},
      {[&] { return Kbx_GetObjectName(infobase_, &no_object, name); },
       "find the name of the object 4242 in 'test.kbx'"},
  };
  for (const auto& [call, subject] : cases) {
    EXPECT_NE(call(), STATUS_OK) << subject;
    // The error is read before any other client call can replace it. The pattern must match the
    // whole message: the number, then the action and its subject, then a reason that ends in a
    // full stop.
    EXPECT_THAT(Kbx_GetError(),
                testing::MatchesRegex("ERROR [0-9]+[.][0-9]+: Cannot " + subject + ": .+[.]"));
  }
  // The failures must leave the infobase usable.
  EXPECT_EQ(TextOf(present), "here");
  KbxX_DestroyView(view);
}

}  // namespace
}  // namespace kestrune::test
