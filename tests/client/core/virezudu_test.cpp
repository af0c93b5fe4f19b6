// Sessions and infobases, their properties, rights and events.
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "client/core/session_handle.h"
#include "client/core/virezudu_handle.h"
#include "platform/system/file.h"
#include "platform/system/memory.h"
#include "tests/client/support/client_test.h"
#include "tests/client/support/engine_faults.h"
#include "tests/support/child_process.h"

namespace kestrune::test {

using namespace protocol;
namespace {

using namespace client;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;
using Infobases = ClientTest;

// The context must be a vector of int that outlives the registration, as events can arrive until
// the infobase is closed.
int NoteEvent(void* events, int event, const void*, const void*) {
  static_cast<std::vector<int>*>(events)->push_back(event);
  return 0;
}

TEST_F(Infobases, KeepWhatWasCommittedAcrossARestartOfTheEngine) {
  // An infobase without a title of its own answers with its path.
  EXPECT_EQ(GetText(Kbx_GetTitle, infobase_), path_);
  const RecordId kept = Append("kept");
  Must(Kbx_SetTitle(infobase_, "A Title"));
  Must(Kbx_Commit(infobase_));
  // This comes after the commit and must be gone when the infobase is opened again.
  Append("lost");

  // The infobase is still open here, and the logout has to release it too: the pool is expected to
  // be empty below.
  Kbx_Logout(session_);
  EXPECT_EQ(GetEngineErrorText(), nullptr) << "the last logout unloads the engine";
  EXPECT_TRUE(DefaultPool().IsEmpty());
  // Login accepts any name and password; they are judged when an infobase is opened.
  session_ = Get<SessionHandle*>(Kbx_Login, "anybody", "anything");
  // A second session comes and goes while the first is in use, and must not take the engine with
  // it.
  Kbx_Logout(Get<SessionHandle*>(Kbx_Login, "Guest", nullptr));
  infobase_ = OpenAgain();

  EXPECT_FALSE(Kbx_IsModified(infobase_));
  EXPECT_EQ(Kbx_GetVirezuduVersion(infobase_), Kbx_GetLibraryVersion());
  EXPECT_EQ(GetText(Kbx_GetTitle, infobase_), "A Title");
  EXPECT_EQ(GetText(Kbx_GetUIL, infobase_), path_);
  EXPECT_THAT(GetText(Kbx_GetRevDate, infobase_), MatchesRegex("[0-9/]+ [0-9:]+ [AP]M"));
  EXPECT_EQ(TextOf(kept), "kept");
  EXPECT_THAT(TextsOf(AllRecords()), ElementsAre("kept"));
}

TEST_F(Infobases, FailuresGiveATextAndLeaveNothingBehind) {
  SessionHandle* session = nullptr;
  EXPECT_EQ(Kbx_Login(std::string(128, 'x').c_str(), nullptr, &session), STATUS_FAILED);
  EXPECT_EQ(Kbx_Login("x", std::string(128, 'x').c_str(), &session), STATUS_FAILED);
  EXPECT_THAT(Kbx_GetError(), HasSubstr("bad argument"));
  EXPECT_EQ(session, nullptr);

  const std::string other = folder_.Path("other.kbx");
  VirezuduHandle* infobase = nullptr;
  EXPECT_EQ(Kbx_OpenVirezudu(session_, other.c_str(), &infobase), STATUS_FAILED);
  EXPECT_THAT(Kbx_GetError(), testing::StartsWith("ERROR 60."));
  // The unknown language must be refused without a file being left at the path.
  EXPECT_EQ(Kbx_CreateVirezudu(session_, other.c_str(), "XYZ", 0, &infobase), STATUS_FAILED);
  EXPECT_FALSE(platform::FileExists(other));

  // The commit fails while the new infobase is being created, so what was begun must be removed
  // again.
  FailNextRequest(*session_->engine, FE_COMMIT, FE_ERROR_INTERNAL);
  EXPECT_EQ(Kbx_CreateVirezudu(session_, other.c_str(), "ENU", 0, &infobase), STATUS_FAILED);
  EXPECT_FALSE(platform::FileExists(other));

  // The path given for the shadow already holds a file of another kind. The failure must not
  // overwrite or delete it.
  WriteFile(other, "somebody's letter");
  EXPECT_NE(Kbx_ShadowVirezudu(session_, path_.c_str(), other.c_str(), &infobase), STATUS_OK);
  EXPECT_EQ(ReadFile(other), "somebody's letter");

  platform::RefuseSystemMemory(true);
  EXPECT_EQ(Kbx_OpenVirezudu(session_, path_.c_str(), &infobase), STATUS_FAILED);
  platform::RefuseSystemMemory(false);
  EXPECT_STREQ(Kbx_GetError(), "Insufficient memory to complete operation.");
  // None of the failed calls above may have stored a handle.
  EXPECT_EQ(infobase, nullptr);
}

// The numbers stay first, for callers that read them; the words follow.
TEST_F(Infobases, SayInWordsWhyTheyCannotBeOpened) {
  // At 9000 bytes the file fills two pages of 4096, so there are whole pages to check.
  ASSERT_TRUE(platform::ReplaceWholeFile(folder_.Path("notes.txt"), std::string(9000, 'n')));
  std::filesystem::create_directory(folder_.Path("folder.kbx"));

  const std::pair<std::string, std::string> cases[] = {
      {"missing.kbx",
       "ERROR 60[.][0-9]+: Cannot open the infobase '.*/missing[.]kbx': "
       "the file does not exist[.]"},
      {"notes.txt",
       "ERROR 48[.][0-9]+: Cannot open the infobase '.*/notes[.]txt': "
       "the file is damaged, or is not an infobase: a page fails its check[.]"},
      {"folder.kbx",
       "ERROR [0-9]+[.][0-9]+: Cannot open the infobase '.*/folder[.]kbx': "
       "that is a folder[.]"},
  };
  for (const auto& [name, words] : cases) {
    VirezuduHandle* infobase = nullptr;
    EXPECT_NE(Kbx_OpenVirezudu(session_, folder_.Path(name).c_str(), &infobase), STATUS_OK);
    EXPECT_THAT(Kbx_GetError(), MatchesRegex(words)) << name;
    // Should a case open after all, its handle is closed so that the remaining cases are not
    // disturbed.
    if (infobase != nullptr) Kbx_CloseVirezudu(infobase);
  }
}

// What becomes of a sound infobase, and the words that each failure must bring.
TEST_F(Infobases, SayInWordsWhyTheyCannotBeUsed) {
  Append("a record");
  Kbx_CloseVirezudu(std::exchange(infobase_, nullptr));
  // The copy is taken after closing, and each case ends by writing it back.
  const std::string sound = platform::ReadWholeFile(path_).value();
  constexpr size_t PAGE_SIZE = 4096;
  const auto damage_page = [&](size_t page) {
    std::string damaged = sound;
    // An exclusive-or with a value other than 0 changes each byte whatever it held. For page 3
    // these are the bytes at 12292 to 12295.
    for (size_t i = 4; i < 8; ++i) damaged[page * PAGE_SIZE + i] ^= 0x5A;
    // A failed ASSERT in a lambda leaves only the lambda, and the test goes on.
    ASSERT_TRUE(platform::ReplaceWholeFile(path_, damaged));
  };
  const auto forbid = [&] { std::filesystem::permissions(path_, std::filesystem::perms::none); };
  // Another program has it open for writing, and lets no one else write.
  std::optional<ChildProcess> holder;
  // The child opens the file, signals, and then waits. The parent goes on only after that signal,
  // so the file is surely held when the case tries to use it.
  const auto hold = [&] {
    holder.emplace([&](Peer& parent) {
      const auto held =
          platform::File::Open(path_, platform::Access::READ_WRITE, platform::Sharing::READ);
      EXPECT_TRUE(held.has_value());
      parent.Signal();
      parent.Await();
    });
    ASSERT_TRUE(holder->Await());
  };
  // Root reads and writes whatever the permissions say.
  const bool permissions_hold = geteuid() != 0;

  const struct {
    std::string name;
    std::function<void()> spoil;
    bool applies;
    std::string words;
  } cases[] = {
      // Page 1, the connection registry, is rebuilt rather than refused; every open reads page 3.
      {"a page that the open reads is damaged", [&] { damage_page(3); }, true,
       "ERROR 48[.][0-9]+: Cannot open the infobase '.*/test[.]kbx': the file is damaged.*[.]"},
      {"no one may read it", forbid, permissions_hold,
       "ERROR [0-9]+[.][0-9]+: Cannot open the infobase '.*/test[.]kbx': permission denied[.]"},
      {"another program holds it", hold, true,
       "ERROR [0-9]+[.][0-9]+: Cannot create a record in 'test[.]kbx': "
       "the file is in use by another program[.]"},
  };
  for (const auto& [name, spoil, applies, words] : cases) {
    if (!applies) {
      std::cout << "Not run, as the permissions do not stop this user: " << name << "\n";
      continue;
    }
    spoil();
    VirezuduHandle* infobase = nullptr;
    RecordHandle* record = nullptr;
    // A file can open and still refuse a change, as the held one does: its words speak of creating
    // a record. Whichever call fails last supplies the text, and closing the infobase must not
    // replace it.
    if (Kbx_OpenVirezudu(session_, path_.c_str(), &infobase) == STATUS_OK) {
      EXPECT_NE(Kbx_CreateRecord(infobase, nullptr, &TEXT_LEVEL, nullptr, &record), STATUS_OK);
      Kbx_CloseVirezudu(infobase);
    }
    EXPECT_THAT(Kbx_GetError(), MatchesRegex(words)) << name;

    // The holder goes first, since it bars others from writing. The permissions come next, and
    // only then can the sound bytes be put back for the following case.
    holder.reset();
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    ASSERT_TRUE(platform::ReplaceWholeFile(path_, sound));
  }
  infobase_ = OpenAgain();
}

// A damaged page of the accounts is damage, and no wrong password.
TEST_F(Infobases, TellDamageFromAWrongPasswordOnEveryPage) {
  Append("a record");
  Kbx_CloseVirezudu(std::exchange(infobase_, nullptr));
  const std::string sound = platform::ReadWholeFile(path_).value();
  constexpr size_t PAGE_SIZE = 4096;
  // Page 0 is left out. Each round damages a fresh copy, so just one page is bad at a time.
  for (size_t page = 1; page < sound.size() / PAGE_SIZE; ++page) {
    std::string damaged = sound;
    for (size_t i = 4; i < 8; ++i) damaged[page * PAGE_SIZE + i] ^= 0x5A;
    ASSERT_TRUE(platform::ReplaceWholeFile(path_, damaged));
    VirezuduHandle* infobase = nullptr;
    // The open may succeed, as it need not read the damaged page. Only the text of a failure is
    // judged.
    if (Kbx_OpenVirezudu(session_, path_.c_str(), &infobase) == STATUS_OK) {
      Kbx_CloseVirezudu(infobase);
    } else {
      EXPECT_THAT(Kbx_GetError(), testing::Not(testing::HasSubstr("password"))) << "page " << page;
    }
  }
  ASSERT_TRUE(platform::ReplaceWholeFile(path_, sound));
  infobase_ = OpenAgain();
}

TEST_F(Infobases, AreNotDestroyedWhileOpenAnywhere) {
  // The path is another spelling of the same file, so open infobases must be recognised by file
  // and not by text. The error repeats the path as the caller wrote it.
  const std::string same_file = folder_.Path("./test.kbx");
  EXPECT_EQ(Kbx_DestroyVirezudu(session_, same_file.c_str()), STATUS_FAILED);
  EXPECT_EQ(Kbx_GetError(), "Cannot destroy open infobase '" + same_file + "'.");

  auto* other = Get<SessionHandle*>(Kbx_Login, "Guest", nullptr);
  VirezuduHandle* replacement = nullptr;
  EXPECT_EQ(Kbx_DestroyVirezudu(other, path_.c_str()), STATUS_FAILED);
  // Creating over an open infobase is refused as well, even from another session, and the file
  // stays.
  EXPECT_EQ(Kbx_CreateVirezudu(other, path_.c_str(), "ENU", 0, &replacement), STATUS_FAILED);
  Kbx_Logout(other);
  EXPECT_TRUE(platform::FileExists(path_));

  Kbx_CloseVirezudu(infobase_);
  Must(Kbx_DestroyVirezudu(session_, path_.c_str()));
  EXPECT_FALSE(platform::FileExists(path_));
  // Destroying what no longer exists counts as success.
  Must(Kbx_DestroyVirezudu(session_, path_.c_str()));
}

TEST_F(Infobases, ClosingFreesAllThatWasOpenedInThem) {
  AddLevel("Book");
  const RecordId id = Append("some words");
  Reopen();
  // None of these handles is closed by the lambda, so closing the infobase has to free them all.
  const auto open_everything_and_close = [&] {
    VirezuduHandle* infobase = OpenAgain();
    std::vector<int> events;
    Get<EventRegistration*>(Kbx_RegisterEventHandler, infobase, 0, NoteEvent, &events);
    auto* view = Get<ViewHandle*>(KbxX_CreateView, infobase, nullptr, nullptr);
    Must(KbxX_Search(view, "words"));
    Must(KbxX_SetHeadingDepth(view, 1));
    Get<SetHandle*>(Kbx_CreateQuerySet, infobase, "some");
    Get<IteratorHandle*>(Kbx_CreateTermIterator, infobase, "*");
    Get<RecordHandle*>(Kbx_OpenRecord, infobase, &id);
    Get<VmxItemHandle*>(Kbx_CreateVmxItem, infobase, "Page Layout", "footer", nullptr);
    Must(Kbx_WriteObject(Get<ObjectHandle*>(Kbx_CreateObject, infobase, "Data", "x", nullptr), "x",
                         1));
    // Clearing just before the close leaves only the events that closing itself sends. The record,
    // the item and the object are still open, and each is reported as written, in this order.
    events.clear();
    Kbx_CloseVirezudu(infobase);
    EXPECT_THAT(events,
                ElementsAre(EVENT_RECORD_WRITTEN, EVENT_VMX_ITEM_WRITTEN, EVENT_OBJECT_WRITTEN));
  };
  const auto engine_memory = [&] {
    ServerInfo info;
    Request(FE_GET_SERVER_INFO, session_->engine, ServerInfoBlock{.info = &info});
    return uint32_t{info.engine_memory};
  };
  const auto descriptors = [] {
    // The iterator holds a descriptor of its own while it counts. It does so both times, so the
    // comparison stands.
    return std::ranges::distance(std::filesystem::directory_iterator("/proc/self/fd"));
  };

  // One round runs before the measurements, so that whatever is set up once and kept does not
  // count as a leak.
  open_everything_and_close();
  const auto descriptors_before = descriptors();
  const uint32_t memory_before = engine_memory();
  for (int round = 0; round < 60; ++round) open_everything_and_close();
  EXPECT_EQ(descriptors(), descriptors_before);
  // Over 60 rounds, 8192 bytes allow about 136 a round, so a larger steady leak fails here.
  EXPECT_LE(engine_memory(), memory_before + 8192) << "one chunk may come and go";
  EXPECT_EQ(TextOf(id), "some words");
}

TEST_F(Infobases, HaveTextProperties) {
  // The functions of the author stand for all four properties: the table compiles only while the
  // others have the same signatures.
  const struct {
    decltype(Kbx_GetAuthorSize)* get_size;
    decltype(Kbx_GetAuthor)* get;
    decltype(Kbx_SetAuthor)* set;
    std::string value;
  } properties[] = {
      {Kbx_GetAuthorSize, Kbx_GetAuthor, Kbx_SetAuthor, "an author"},
      {Kbx_GetSubjectSize, Kbx_GetSubject, Kbx_SetSubject, "the subject"},
      {Kbx_GetAbstractSize, Kbx_GetAbstract, Kbx_SetAbstract, std::string(70000, 'a')},
      {Kbx_GetCommentSize, Kbx_GetComment, Kbx_SetComment, "no comment"}};
  for (const auto& [get_size, get, set, value] : properties) {
    Must(set(infobase_, ""));
    // A longer text comes before the real value, so leftovers of it would show behind a shorter
    // one. The abstract's 70000 characters do not fit a 16-bit length.
    Must(set(infobase_, "a longer text, which must leave no trace"));
    Must(set(infobase_, value.c_str()));
  }
  Reopen();
  for (const auto& [get_size, get, set, value] : properties) {
    std::vector<char> text(Get<uint32_t>(get_size, infobase_), '?');
    // The size includes the terminator: "an author" has 9 characters and gives 10.
    ASSERT_EQ(text.size(), value.size() + 1);
    Must(get(infobase_, text.data(), text.size()));
    EXPECT_EQ(text.data(), value);
    // A buffer that is too small is no failure. Four bytes receive three characters and the
    // terminator, "an " for the author.
    Must(get(infobase_, text.data(), 4));
    EXPECT_EQ(text.data(), value.substr(0, 3));

    Must(set(infobase_, ""));
    EXPECT_EQ(Get<uint32_t>(get_size, infobase_), 1u);
    Must(get(infobase_, text.data(), 4));
    EXPECT_STREQ(text.data(), "");
  }
}

TEST_F(Infobases, HaveATitlePageInEitherForm) {
  ItemId picture;
  Must(Kbx_CreateObject(infobase_, "Bitmap", "cover", &picture, nullptr));
  RecordId page = {{picture.parts[0], 0, 0, 0}};
  for (const auto& [version, size] : {std::pair(818, 4u), std::pair(779, 8u)}) {
    // Only the version in the handle is changed, which is enough to choose the form: 818 stores
    // the page in 4 bytes and 779 in 8. Both must read back as the same id.
    infobase_->version = version;
    Must(Kbx_SetTitlePage(infobase_, &page));
    EXPECT_EQ(Get<RecordId>(Kbx_GetTitlePage, infobase_), page);
    const uint32_t property = GetNamedResourceId(*infobase_, "Title Page", CLASS_PROPERTY);
    EXPECT_EQ(GetNamedResourceSize(*infobase_, property), size);
  }
  // A null page removes the property, so that asking for it finds nothing.
  Must(Kbx_SetTitlePage(infobase_, nullptr));
  EXPECT_EQ(Kbx_GetTitlePage(infobase_, &page), STATUS_NOT_FOUND);
}

TEST_F(Infobases, ChangeAndCompareCaseByTheirLanguage) {
  // The array is changed in place, so it cannot be a constant. \xC9 and \xE9 are one letter in its
  // two cases, and one byte each.
  char text[] = "Caf\xC9 1";
  Kbx_StrLower(infobase_, text);
  EXPECT_STREQ(text, "caf\xE9 1");
  Kbx_StrUpper(infobase_, text);
  EXPECT_STREQ(text, "CAF\xC9 1");
  EXPECT_EQ(Kbx_StrICmp(infobase_, text, "caf\xE9 1"), 0);
  // A text that ends first sorts first, and the accented letter sorts after z. The last call
  // compares three characters and so never reaches it.
  EXPECT_EQ(Kbx_StrICmp(infobase_, "caf", text), -1);
  EXPECT_EQ(Kbx_StrICmp(infobase_, text, "cafz"), 1);
  EXPECT_EQ(Kbx_StrNICmp(infobase_, text, "cafz", 3), 0);
}

TEST_F(Infobases, CommitOnlyWhenModifiedAndTellTheirHandlers) {
  Reopen();
  // A lambda that becomes a plain function pointer cannot capture, so the registration is kept in
  // a static.
  static EventRegistration* once;
  const EventHandler change_and_leave = [](void* infobase, int event, const void*, const void*) {
    if (event != EVENT_AFTER_COMMIT) return 0;
    // The handler unregisters itself while it is being called. The handler after it must still
    // hear of the same event, as the list below shows.
    Kbx_UnregisterEventHandler(once);
    return Kbx_SetAuthor(static_cast<VirezuduHandle*>(infobase), "a handler");
  };
  once =
      Get<EventRegistration*>(Kbx_RegisterEventHandler, infobase_, 0, change_and_leave, infobase_);
  std::vector<int> events;
  Get<EventRegistration*>(Kbx_RegisterEventHandler, infobase_, 0, NoteEvent, &events);

  // Nothing has changed yet, so this commit sends no events: the expected list begins with the
  // title.
  Must(Kbx_Commit(infobase_));
  Must(Kbx_SetTitle(infobase_, "Title"));
  // The failed commit announces itself but sends no EVENT_AFTER_COMMIT, and the change stays
  // pending. The next commit therefore announces itself again and finishes.
  FailNextRequest(*infobase_->Engine(), FE_COMMIT, FE_ERROR_INTERNAL);
  EXPECT_EQ(Kbx_Commit(infobase_), STATUS_FAILED);
  Must(Kbx_Commit(infobase_));
  EXPECT_THAT(events, ElementsAre(EVENT_TITLE_SET, EVENT_BEFORE_COMMIT, EVENT_BEFORE_COMMIT,
                                  EVENT_AFTER_COMMIT));
  EXPECT_TRUE(Kbx_IsModified(infobase_)) << "by the first handler";
  Must(Kbx_Commit(infobase_));
  EXPECT_FALSE(Kbx_IsModified(infobase_));
}

TEST_F(Infobases, AllowEachChangeOnlyWithItsRight) {
  const RecordId id = Append("text");
  const Formats f;
  // Each change is paired with the right that it needs. The record is locked before it is
  // destroyed, as both use the same one.
  const std::pair<uint32_t, std::function<KbxStatus(VirezuduHandle*)>> changes[] = {
      {0x1, [&](auto* in) { return Kbx_LockRecord(in, &id); }},
      {0x1, [&](auto* in) { return Kbx_DestroyRecord(in, &id); }},
      {0x2,
       [&](auto* in) {
         return Kbx_WriteLevel(in, &TEXT_LEVEL, &f.header, &f.paragraph, &f.character);
       }},
      {0x4,
       [&](auto* in) {
         return Kbx_AddField(in, "x", FIELD_TYPE_TEXT, 1, &f.character, nullptr, nullptr);
       }},
      {0x8, [&](auto* in) { return Kbx_AddHighlighter(in, "x", &f.character, nullptr); }},
      {0x20,
       [&](auto* in) {
         return Kbx_AddParaStyle(in, "x", &f.header, &f.paragraph, &f.character, nullptr);
       }},
      {0x40, [&](auto* in) { return Kbx_AddCharStyle(in, "x", &f.character, nullptr); }},
      {0x80, [&](auto* in) { return Kbx_AddLinkStyle(in, "x", &f.character, nullptr); }},
      {0x1000, [&](auto* in) { return Kbx_SetTitle(in, "x"); }},
      {0x1000, [&](auto* in) { return Kbx_SetAuthor(in, "x"); }},
  };
  // This right comes to ann only through the group staff and is missing from the list of her own
  // rights. Adding a field must therefore succeed in every round.
  constexpr uint32_t FROM_GROUP = 0x4;
  EngineVirezuduHandle* engine = infobase_->Engine();
  Request(FE_ADD_ACCOUNT, engine, AccountRightsBlock{.name = "ann"});
  Request(FE_SET_PASSWORD, engine, PasswordBlock{.user_name = "ann", .password = "secret"});
  Request(FE_ADD_ACCOUNT, engine,
          AccountRightsBlock{.name = "staff", .kind = ACCOUNT_RIGHTS_GROUP, .rights = FROM_GROUP});
  Request(FE_ADD_RIGHTS_GROUP_MEMBER, engine,
          MembershipBlock{.user_name = "ann", .group_name = "staff"});

  for (const uint32_t own : {0x1u, 0x2u, 0x8u, 0x20u, 0x40u, 0x80u, 0x1000u}) {
    Request(FE_SET_RIGHTS, engine, AccountRightsBlock{.name = "ann", .rights = own});
    // Ann opens the infobase in a session of her own, so her new rights are committed first.
    Request(FE_COMMIT, engine, TransactionBlock{});
    auto* ann = Get<SessionHandle*>(Kbx_Login, "Ann", "secret");
    auto* infobase = Get<VirezuduHandle*>(Kbx_OpenVirezudu, ann, path_.c_str());
    for (const auto& [right, change] : changes) {
      // With own rights 0x1 she has 0x5 in all: 0x1 and 0x4 pass, while 0x2 is refused. Her
      // changes are never committed, so the next round can use the name "x" and the record again.
      EXPECT_EQ(change(infobase), right & (own | FROM_GROUP) ? STATUS_OK : STATUS_NO_SECURITY)
          << own << " " << right << " " << Kbx_GetError();
    }
    Kbx_Logout(ann);
  }

  // The wrong password passes the login and is refused at the open.
  auto* impostor = Get<SessionHandle*>(Kbx_Login, "Ann", "guess");
  EXPECT_EQ(Kbx_OpenVirezudu(impostor, path_.c_str(), &infobase_), STATUS_NO_SECURITY);
  Kbx_Logout(impostor);
}

TEST_F(Infobases, AreFoundThroughTheLookupTable) {
  Must(Kbx_SetTitle(infobase_, "Findable"));
  Reopen();
  const auto id = Get<ItemId>(Kbx_GetID, infobase_);
  EXPECT_EQ(GetText(Kbx_LookupUILByID, session_, &id), "LOCAL:" + path_);
  EXPECT_EQ(GetText(Kbx_LookupUILByTitle, session_, "Findable"), "LOCAL:" + path_);

  const ItemId other = {{1, 2, 3, 4}};
  Must(Kbx_PutLookupEntry(session_, LOOKUP_LOCAL, &other, "Other", "LOCAL:/other"));
  char title[KBX_NAME_SIZE];
  EXPECT_EQ(GetText(Kbx_GetLookupEntry, session_, LOOKUP_LOCAL, &other, title), "LOCAL:/other");
  EXPECT_STREQ(title, "Other");
  auto* entries =
      Get<IteratorHandle*>(Kbx_CreateLookupEntryIterator, session_, LOOKUP_LOCAL, "00000004*");
  // An entry is named by its id in hexadecimal, with the last part first: {1, 2, 3, 4} begins with
  // 00000004. The pattern above therefore selects by the last part.
  EXPECT_THAT(NamesOf(entries), ElementsAre("00000004000000030000000200000001"));
  // The local and global tables are separate, so the entry is not found in the other one.
  EXPECT_EQ(Kbx_RemoveLookupEntry(session_, LOOKUP_GLOBAL, &other), STATUS_NOT_FOUND);
  Must(Kbx_RemoveLookupEntry(session_, LOOKUP_LOCAL, &other));
  // The same iterator is walked again and must no longer show the removed entry.
  EXPECT_THAT(NamesOf(entries), ElementsAre());
  Kbx_DestroyIterator(entries);
}

TEST_F(Infobases, HaveShadowsThatLeaveThemAlone) {
  Append("in the master");
  Reopen();
  const std::string shadow_path = folder_.Path("shadow.sdw");
  // The master stays open under its own pointer, because Append and AllRecords work on infobase_,
  // which now becomes the shadow.
  VirezuduHandle* master = infobase_;
  infobase_ =
      Get<VirezuduHandle*>(Kbx_ShadowVirezudu, session_, path_.c_str(), shadow_path.c_str());
  Append("in the shadow");
  EXPECT_EQ(Kbx_CreateObject(infobase_, "New", "x", nullptr, nullptr), STATUS_FAILED);
  EXPECT_THAT(Kbx_GetError(), HasSubstr("New classes cannot be added to a shadow file."));
  Must(Kbx_Commit(infobase_));
  Kbx_CloseVirezudu(infobase_);

  infobase_ = Get<VirezuduHandle*>(Kbx_OpenVirezudu, session_, shadow_path.c_str());
  EXPECT_FALSE(Get<int>(Kbx_IsReconcileNeeded, infobase_));
  // Reconciling when nothing is needed succeeds and changes nothing, and the callback may be null.
  Must(Kbx_ReconcileShadow(infobase_, 0, 0, nullptr, nullptr));
  EXPECT_THAT(TextsOf(AllRecords()), ElementsAre("in the master", "in the shadow"));
  // The shadow shows both records, while the master, open all the while, still counts one.
  EXPECT_EQ(Kbx_GetRecordCount(Get<SetHandle*>(Kbx_CreateUniverseSet, master)), 1u);
}

}  // namespace
}  // namespace kestrune::test
