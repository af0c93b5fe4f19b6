// What a new infobase, shadow or lookup database starts out with.
#include "engine/manager/core/request_texts.h"
#include "engine/manager/core/shared_virezudu.h"
#include "engine/manager/hits/retry.h"
#include "engine/manager/model/item_entries.h"
#include "engine/manager/model/level_entries.h"
#include "engine/manager/model/security_entry.h"
#include "engine/manager/shadow/master_link.h"
#include "engine/protocol/requests.h"

namespace kestrune::engine {
namespace {

// Takes a Transaction, not just a PageStore, because the item's id is drawn from the file's
// counter. The name entry is filled from the finished definition, so the id and name must be set
// before that.
void WriteWholeTextItem(Transaction& store, const Language& language) {
  ItemDefinition item(language);
  item.item_id = store.File().NextCounterValue(ITEM_ID_COUNTER);
  item.name = WHOLE_TEXT_ITEM_NAME;
  item.kind = protocol::ITEM_WHOLE_TEXT;
  item.value_type = protocol::VALUE_TEXT;
  item.Write(store);

  ItemNameEntry name(language);
  name.SetFromDefinition(item);
  name.Write(store);
}

// The level's id is a fixed constant, unlike the item's, which comes from a counter.
void WriteDefaultLevel(PageStore& store, const TextModel& names) {
  LevelDefinition level;
  level.order = {1};
  level.level_id = DEFAULT_LEVEL_ID;
  level.name = names.DefaultLevelName();
  level.Write(store);
}

// An ordinary infobase gets three users: owner, guest and shadow. A shadow gets the first two,
// written to its own layer, with names from its master's model.
void WriteInitialSecurity(PageStore& store, const Language& language, const TextModel& names,
                          bool shadow) {
  const auto write_user = [&](std::string_view name) {
    SecurityEntry user(language, shadow);
    user.layer = shadow ? SHADOW_LAYER : BASE_LAYER;
    user.kind = protocol::ACCOUNT_USER;
    user.name.Set(name);
    user.rights = protocol::ALL_RIGHTS;
    user.Write(store);
  };
  write_user(names.OwnerName());
  write_user(names.GuestName());
  if (!shadow) write_user(names.ShadowName());
}

// The order matters: the dictionary is built into the store before it is opened from there, and
// its model then supplies the names of the first users and the default level. A lookup database
// stops after the language.
void WriteLocaleAndModel(Transaction& store, const protocol::OpenVirezuduBlock& request) {
  const std::string_view code = TextArgument(request.language_code);
  const Language language = Language::Load(code, request.code_page, request.separator_bits);
  language.Write(store);
  if (store.File().Kind() == FileKind::LOOKUP) return;

  BuildWordDictionary(store, code, request.code_page);
  const WordDictionary dictionary = WordDictionary::Open(store, language);
  WriteWholeTextItem(store, language);
  WriteInitialSecurity(store, language, dictionary.Model(), false);
  WriteDefaultLevel(store, dictionary.Model());
}

}  // namespace

// One commit, so that a file has all of it or none.
void SharedVirezudu::WriteInitialContent(const protocol::OpenVirezuduBlock& request) {
  Transaction store(file_, ENGINE_USER_NAME, false);
  // Bottom is the master for a shadow and the file itself otherwise, so a shadow takes on its
  // master's form.
  store.SetForm(Bottom().File().Form());
  LevelGuard level(store);
  store.BeginWrite();
  // Tested only after BeginWrite. A stamp other than 0 means that the content is already there, so
  // the level ends uncommitted and the master given for a new shadow is let go.
  if (file_.Stamp() != 0) {  // Another process was quicker.
    master_.reset();
    return;
  }
  if (IsShadow()) {
    DescribeMaster();
    WriteInitialSecurity(store, master_->GetLanguage(), master_->Dictionary()->Model(), true);
  } else {
    WriteLocaleAndModel(store, request);
  }
  level.Commit();
}

// Notes in the shadow which master it belongs to: the master's identity, its title, and its stamp
// as just refreshed. The counters are then brought up to the master's through a read-only
// transaction, which is retried if it is disturbed.
void SharedVirezudu::DescribeMaster() {
  SharedVirezuduFile& master = master_->file_;
  const uint32_t stamp = master.Refresh();
  const std::string title = master.ReadTitleInfo().title;
  file_.WriteTitleInfo({.stamp = master.Identity(), .second_text = title, .value = stamp});

  Transaction reader(master, ENGINE_USER_NAME, true);
  RetryWhenDisturbed([&] { CatchUpCounters(file_, master, reader); });
}

}  // namespace kestrune::engine
