// One infobase with several writers and a gateway, each in a process of its own.
#include <linux/capability.h>
#include <sys/prctl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>

#include "tests/client/support/client_test.h"
#include "tests/gateway/support/web_site.h"
#include "tests/stress/support/run_length.h"
#include "tests/support/child_process.h"

namespace kestrune::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr size_t WRITER_COUNT = 4;
constexpr uint32_t GUIDE_RECORDS = 70;

// A record that a writer adds shows whether it is whole, since it says its name twice.
std::string EntryText(const std::string& name) { return "Entry " + name + " ends " + name + "."; }

class User {
 public:
  explicit User(const std::string& path) {
    Must(Kbx_Initialize());
    Must(Kbx_Login("Owner", nullptr, &session_));
    Must(Kbx_OpenVirezudu(session_, path.c_str(), &infobase));
  }
  ~User() {
    Kbx_Logout(session_);
    Kbx_Terminate();
  }

  SetHandle* AllRecords() const { return Get<SetHandle*>(Kbx_CreateUniverseSet, infobase); }

  VirezuduHandle* infobase = nullptr;

 private:
  SessionHandle* session_ = nullptr;
};

// Claims a record and adds an entry after it. False when another writer was first at that place.
bool AddEntry(const User& user, const std::string& name, std::mt19937& random) {
  const auto lost_race = [](KbxStatus status) {
    if (status != STATUS_OK && std::string_view(Kbx_GetError()).starts_with("ERROR 41."))
      return true;
    Must(status);
    return false;
  };
  SetHandle* all = user.AllRecords();
  const auto place = Get<RecordId>(Kbx_GetRecordID, all, random() % Kbx_GetRecordCount(all));
  Kbx_DestroySet(all);
  if (lost_race(Kbx_LockRecord(user.infobase, &place))) return false;

  const std::string text = EntryText(name);
  auto* record = Get<RecordHandle*>(Kbx_CreateRecord, user.infobase, &place, &TEXT_LEVEL, nullptr);
  Must(Kbx_WriteRecord(record, CONTENT_TEXT, Value(text.data()), text.size()));
  Must(Kbx_CloseRecord(record));
  return !lost_race(Kbx_Commit(user.infobase));
}

// Adds entries until it is killed, and notes each once its commit is acknowledged.
[[noreturn]] void Write(const std::string& path, unsigned number, const std::string& notes) {
  std::mt19937 random(number);
  for (int attempt = 0;;) {
    const User user(path);  // After a lost race, only closing takes the changes back.
    while (true) {
      const std::string name = "w" + std::to_string(number) + "n" + std::to_string(attempt++);
      if (!AddEntry(user, name, random)) break;
      std::ofstream(notes, std::ios::app) << name + "\n";
    }
  }
}

// The names of the entries in a text, each of which must be whole.
std::vector<std::string> EntriesIn(const std::string& text) {
  std::vector<std::string> names;
  for (size_t at = 0; (at = text.find("Entry ", at)) != std::string::npos; ++at) {
    const std::string name = text.substr(at + 6, text.find(' ', at + 6) - at - 6);
    EXPECT_EQ(text.substr(at, EntryText(name).size()), EntryText(name));
    names.push_back(name);
  }
  return names;
}

std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Every acknowledged entry is there once and in the index, and every record can be claimed.
size_t CheckInfobase(const std::string& path, const std::string& notes) {
  const User user(path);
  SetHandle* all = user.AllRecords();
  std::map<std::string, int> stored;
  for (const std::string& text : TextsOf(all)) {
    for (const std::string& name : EntriesIn(text)) ++stored[name];
  }
  EXPECT_EQ(Kbx_GetRecordCount(all), GUIDE_RECORDS + stored.size());
  for (const auto& [name, count] : stored) {
    SetHandle* hits = Get<SetHandle*>(Kbx_CreateQuerySet, user.infobase, name.c_str());
    EXPECT_EQ(TextsOf(hits), Texts{EntryText(name)});
    Kbx_DestroySet(hits);
  }

  size_t acknowledged = 0;
  std::ifstream names(notes);
  for (std::string name; names >> name; ++acknowledged) EXPECT_EQ(stored[name], 1) << name;
  EXPECT_EQ(Kbx_LockSetRecords(all, 0, Kbx_GetRecordCount(all)), STATUS_OK) << Kbx_GetError();
  return acknowledged;
}

TEST(Sharing, WritersKilledAtRandomLoseNothingAndTheGatewayServesSoundPages) {
  WebSite site;
  const fs::path folder = fs::path(site.InfobasePath()).parent_path();
  const std::set<std::string> files_before = NamesIn(folder);
  const TempFolder notes_folder;
  const std::string notes = notes_folder.Path("acknowledged");

  std::mt19937 random(FirstSeed());
  unsigned started = 0;
  std::array<std::optional<ChildProcess>, WRITER_COUNT> writers;
  const auto replace = [&](std::optional<ChildProcess>& writer) {
    if (writer) writer->Kill();
    EXPECT_TRUE(!writer || writer->Wait() == ChildProcess::KILLED) << "a writer failed";
    writer.emplace([&, number = started++](Peer&) { Write(site.InfobasePath(), number, notes); });
  };
  for (auto& writer : writers) replace(writer);

  // Queries that stay cached while the file changes under them, and new ones.
  const auto some_page = [&] {
    const std::string queries[] = {"*", "kestrel", "^x" + std::to_string(random())};
    const std::string views[] = {"doc", "toc"};
    return "/kbx/guide/query=" + queries[random() % 3] + "/" + views[random() % 2] + "/{@" +
           std::to_string(1 + random() % 200) + "}/depth=all";
  };
  size_t pages = 0;
  const auto end = Clock::now() + (IsLongRun() ? 300s : 2s);
  while ((Clock::now() < end || !fs::exists(notes)) && !HasFailure()) {
    for (const auto kill = Clock::now() + random() % 300 * 1ms; Clock::now() < kill; ++pages) {
      const std::string target = some_page();
      const HttpReply reply = site.Get(target);
      ASSERT_EQ(reply.status, 200) << target << "\n" << reply.body;
      EntriesIn(reply.body);
    }
    replace(writers[random() % WRITER_COUNT]);
  }
  for (auto& writer : writers) writer.reset();

  const size_t acknowledged = CheckInfobase(site.InfobasePath(), notes);
  EXPECT_EQ(site.Gateway().Stop(), 0) << site.Gateway().Output();
  // The last user removes the lock file only when the registry is empty.
  EXPECT_EQ(NamesIn(folder), files_before);
  std::cout << started << " writers killed, " << acknowledged << " records acknowledged, " << pages
            << " pages served\n";
}

TEST(Sharing, AnInfobaseOnReadOnlyStorageIsServed) {
  ChildProcess unprivileged([](Peer&) {
    // The programs that root starts from now on obey permissions, as everybody else's do.
    prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE);
    WebSite site;
    const fs::path path = site.InfobasePath();
    fs::permissions(path, fs::perms::owner_read);
    fs::permissions(path.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(RunningProgram("/usr/bin/test", {"-w", path}).Wait(), 1);

    EXPECT_THAT(site.Get("/kbx/guide/query=dusk/doc/{@1}/hits_only").body,
                testing::HasSubstr("The barn owl hunts"));
    fs::permissions(path.parent_path(), fs::perms::owner_all);
  });
  EXPECT_EQ(unprivileged.Wait(), 0);
}

}  // namespace
}  // namespace kestrune::test
