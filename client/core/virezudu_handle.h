// An open infobase: the engine's handle, what the library keeps of its structure, and everything
// that the caller has open in it.
#pragma once

#include <kbx.h>

#include <memory>
#include <string>

#include "client/core/api_records.h"
#include "client/core/catalog.h"
#include "client/core/character_tables.h"
#include "client/core/class_table.h"
#include "client/core/engine_binding.h"
#include "client/core/event_list.h"
#include "client/core/handle_list.h"
#include "client/core/item_cache.h"
#include "client/core/level_table.h"
#include "client/core/record_id_cache.h"

namespace kestrune::client {

// The bits of an account's rights: what it may change.
enum Right : uint32_t {
  RIGHT_RECORDS = 0x1,
  RIGHT_LEVELS = 0x2,
  RIGHT_FIELDS = 0x4,
  RIGHT_HIGHLIGHTERS = 0x8,
  RIGHT_PARA_STYLES = 0x20,
  RIGHT_CHAR_STYLES = 0x40,
  RIGHT_LINK_STYLES = 0x80,
  RIGHT_PROPERTIES = 0x1000,
};

}  // namespace kestrune::client

struct VirezuduHandle : kestrune::client::ListedHandle {
  VirezuduHandle(SessionHandle& owner, const char* file_path);

  kestrune::protocol::EngineVirezuduHandle* Engine() const { return engine.get(); }

  // Whether content and formats are stored in the current form, not in one of the older ones.
  bool HasCurrentForm() const { return version >= KBX_CURRENT_VERSION; }

  // Throws unless the account has the right.
  void Require(kestrune::client::Right right) const;

  // Every change goes through here: a commit skips an infobase that is not modified.
  void NoteChange();

  // NoteChange, and tells the handlers.
  void Announce(int event, const void* data1, const void* data2 = nullptr);

  // Forgets what is cached of records and items, and reads the levels and classes afresh.
  void LoadStructure();

  SessionHandle& session;
  // Comes first: the members below free into it.
  const kestrune::client::OwnedPool owned_pool = kestrune::client::PoolCreate();
  kestrune::client::HeapPool& pool = *owned_pool;
  std::pmr::string path;
  kestrune::client::EngineVirezudu engine;
  uint32_t version = 0;
  uint32_t rights = 0;
  bool modified = false;
  bool reconcile_needed = false;

  kestrune::client::BuiltInItems built_in;
  kestrune::client::CharacterTables characters;
  kestrune::client::LevelTable levels;
  kestrune::client::ClassTable object_classes;
  kestrune::client::ClassTable vmx_kinds;
  kestrune::client::ItemCache item_cache;
  kestrune::client::RecordIdCache record_ids;
  // For content and queries. Whoever opens the infobase sets it: it answers from the tables of
  // the items, which are built on this handle.
  std::unique_ptr<kestrune::client::Catalog> catalog;

  kestrune::client::EventList events;
  kestrune::client::HandleList<IteratorHandle> iterators;
  kestrune::client::HandleList<ObjectHandle> objects;
  kestrune::client::HandleList<VmxItemHandle> vmx_items;
  kestrune::client::HandleList<SetHandle> sets;
  kestrune::client::HandleList<RecordHandle> records;
  kestrune::client::HandleList<ViewHandle> views;
};
