/*
 * Keeps track of where infobases are, in up to two lookup databases, a local and a global one,
 * that map an infobase's id to its title and location. LookupInit opens them for the process and
 * LookupTerm closes them; in between, the functions here share them through one process slot. Some
 * requests name the database they want, while searches by id or title try the local one before the
 * global one. Either may be missing, so each use checks for null first.
 */
#include "engine/manager/entry/lookup.h"

#include <array>

#include "engine/manager/entry/lookup_database.h"
#include "engine/storage/support/engine_init.h"
#include "platform/system/file.h"
#include "platform/system/home.h"
#include "platform/system/registry.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

constexpr std::string_view REGISTRY_KEY = "Software\\Kestrune\\Server\\Lookup";
constexpr std::string_view LOCATION_PREFIX = "LOCAL:";

// The local and the global database; each may be null.
const ProcessSlot<std::array<LookupDatabase*, 2>> databases;

// A database that cannot be opened is treated like one that is not configured: ResultOf absorbs
// the error and the pointer stays null, so the engine starts without it.
LookupDatabase* OpenDatabase(const std::optional<std::string>& path, std::string_view title) {
  LookupDatabase* database = nullptr;
  if (path && !path->empty()) ResultOf([&] { database = new LookupDatabase(*path, title); });
  return database;
}

int LookupInit() {
  const platform::RegistryKey key(platform::RegistryRoot::LOCAL_MACHINE, REGISTRY_KEY);
  std::optional<std::string> local = key.Read("Local");
  // Only a missing value gets the default path, which is also written back. A value that is
  // present but empty stays, and means no local database. The global one has no default.
  if (!local) key.Write("Local", local.emplace(platform::InHome("Local.ndb")));
  databases.Set({OpenDatabase(local, "Local Raraduzi Name Lookup."),
                 OpenDatabase(key.Read("Global"), "Global Raraduzi Name Lookup.")});
  return INIT_SUCCEEDED;
}

void LookupTerm() {
  const auto [local, global] = databases.Get();
  // The slot is emptied before the databases are deleted, so that it never holds a pointer to a
  // deleted one.
  databases.Set({});
  delete global;
  delete local;
}

// Initialising the reference below is what registers the two functions, so it must stay although
// nothing reads it.
InitNode lookup_node;
[[maybe_unused]] const InitNode& registered =
    RegisterInitNode(lookup_node, per_process_chain, LookupInit, LookupTerm, InitOrder::LAST);

// Any index other than LOCAL_LOOKUP_DATABASE selects the global database. Raises "not found" if
// the one selected is not open.
LookupDatabase& Database(uint32_t index, Site site) {
  LookupDatabase* database = databases.Get()[index != LOCAL_LOOKUP_DATABASE];
  if (!database) Raise(Message::NOT_FOUND, site);
  return *database;
}

// A null id throws, while a null title or location becomes an empty text.
LookupEntry EntryOf(const VirezuduId* id, const char* title, const char* location) {
  return {Required(id), std::string(TextArgument(title)), std::string(TextArgument(location))};
}

// Another process, in another working folder, must be able to follow it.
std::string LocationOf(const std::string& path) {
  return std::string(LOCATION_PREFIX) + platform::AbsolutePath(path);
}

bool IsNetworkPath(std::string_view path) { return path.starts_with("//"); }

}  // namespace

std::string LocationOfId(const VirezuduId& id) {
  std::string location;
  const auto look_in = [&](uint32_t index) {
    location = Database(index, Site{311}).Get(id).location;
  };
  // Any failure of the local search, be it a missing database or an unknown id, leads on to the
  // global one. That second search is not wrapped, so its error is the one the caller sees.
  if (ResultOf([&] { look_in(LOCAL_LOOKUP_DATABASE); }) != FE_OK) look_in(GLOBAL_LOOKUP_DATABASE);
  return location;
}

// A database that fails is passed over, and the others still count. An id that is in both
// databases is listed twice.
std::vector<VirezuduId> ListLookupIds(const std::string& pattern) {
  std::vector<VirezuduId> ids;
  for (LookupDatabase* database : databases.Get()) {
    if (database)
      ResultOf([&] { std::ranges::copy(database->ListIds(pattern), std::back_inserter(ids)); });
  }
  return ids;
}

void RegisterLocation(SharedVirezudu& infobase) {
  const auto [local, global] = databases.Get();
  if (!local && !global) Raise(Message::NOT_FOUND, Site{758});

  const std::string& path = infobase.File().GetName();
  const std::string title = infobase.File().ReadTitleInfo().title;
  const LookupEntry entry{infobase.Id(title), title, LocationOf(path)};
  bool known = false;
  // Both databases are tried even after one succeeds, so that an entry in the other does not keep
  // an old location.
  for (LookupDatabase* database : {local, global}) {
    if (database && ResultOf([&] { database->Update(entry); }) == FE_OK) known = true;
  }
  // Reached when neither update succeeded. With both databases open, "//host/a" goes to the global
  // one and "/home/a" to the local one; with only one open, it takes either. A failure of Put
  // reaches the caller.
  if (!known) (global && (!local || IsNetworkPath(path)) ? global : local)->Put(entry);
}

void feLookupUilById(const LookupByIdBlock& block) {
  CopyText(LocationOfId(Required(block.id)), block.location, LOCATION_SIZE);
}

void feLookupUilByTitle(const LookupByTitleBlock& block) {
  for (LookupDatabase* database : databases.Get()) {
    if (!database) continue;
    for (const VirezuduId& id : database->ListIds("*")) {
      // The ids come without titles, so each entry is read until one matches exactly. The first
      // match wins.
      const LookupEntry entry = database->Get(id);
      if (entry.title == TextArgument(block.title))
        return CopyText(entry.location, block.location, LOCATION_SIZE);
    }
  }
  Raise(Message::NOT_FOUND, Site{218});
}

void feRemoveLookupEntry(const RemoveLookupEntryBlock& block) {
  Database(block.database, Site{251}).Remove(Required(block.id));
}

void feGetLookupEntry(const GetLookupEntryBlock& block) {
  LookupDatabase& database = Database(block.database, Site{311});
  // With `update` set, the block's texts are input and replace the entry; otherwise they are
  // buffers to fill, and either may be null.
  if (block.update) return database.Update(EntryOf(block.id, block.title, block.location));

  const LookupEntry entry = database.Get(Required(block.id));
  CopyText(entry.title, block.title);
  CopyText(entry.location, block.location, LOCATION_SIZE);
}

void feEnumLookupEntries(EnumLookupEntriesBlock& block) {
  EnumResourcesBlock resources{.start = block.start,
                               .pattern = block.pattern,
                               .steps = block.steps,
                               .forward = block.forward != 0,
                               .callback = block.callback,
                               .user_value = block.user_value};
  Database(block.database, Site{442}).Enumerate(resources);
  // `steps` goes in and comes back through the temporary block, so it must be copied out for the
  // caller to see the result.
  block.steps = resources.steps;
}

void fePutLookupEntry(const PutLookupEntryBlock& block) {
  Database(block.database, Site{487}).Put(EntryOf(block.id, block.title, block.location));
}

void feRegisterVirezuduLocation(const OpenVirezuduBlock& block) {
  // Goes by the open handle alone; the path in the block is not looked at.
  RegisterLocation(Required(Required(block.handle).shared));
}

}  // namespace kestrune::engine
