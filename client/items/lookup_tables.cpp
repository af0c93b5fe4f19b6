// The engine's two tables that find an infobase by its ID or title.
#include <bit>

#include "client/core/session_handle.h"
#include "client/items/iterator_handle.h"

using namespace kestrune::client;
using namespace kestrune::protocol;

namespace {

static_assert(KBX_LOCATION_SIZE == LOCATION_SIZE && KBX_NAME_SIZE == NAME_SIZE);

uint32_t Database(int table) {
  return table == LOOKUP_GLOBAL ? GLOBAL_LOOKUP_DATABASE : LOCAL_LOOKUP_DATABASE;
}

// Sends `block` about the infobase `id`.
template <typename Block>
KbxStatus Ask(SessionHandle* session, MethodCode code, const ItemId* id, Block block) {
  const auto engine_id = std::bit_cast<VirezuduId>(*id);
  block.id = &engine_id;
  return MapEngineError(Send(code, session->engine, block));
}

}  // namespace

KbxStatus Kbx_LookupUILByID(SessionHandle* session, const ItemId* id, char* location) {
  return Ask(session, FE_LOOKUP_UIL_BY_ID, id, LookupByIdBlock{.location = location});
}

KbxStatus Kbx_LookupUILByTitle(SessionHandle* session, const char* title, char* location) {
  return MapEngineError(Send(FE_LOOKUP_UIL_BY_TITLE, session->engine,
                             LookupByTitleBlock{.title = title, .location = location}));
}

KbxStatus Kbx_GetLookupEntry(SessionHandle* session, int table, const ItemId* id, char* title,
                             char* location) {
  return Ask(
      session, FE_GET_LOOKUP_ENTRY, id,
      GetLookupEntryBlock{.database = Database(table), .title = title, .location = location});
}

KbxStatus Kbx_PutLookupEntry(SessionHandle* session, int table, const ItemId* id, const char* title,
                             const char* location) {
  return Ask(
      session, FE_PUT_LOOKUP_ENTRY, id,
      PutLookupEntryBlock{.database = Database(table), .title = title, .location = location});
}

KbxStatus Kbx_RemoveLookupEntry(SessionHandle* session, int table, const ItemId* id) {
  return Ask(session, FE_REMOVE_LOOKUP_ENTRY, id,
             RemoveLookupEntryBlock{.database = Database(table)});
}

KbxStatus Kbx_CreateLookupEntryIterator(SessionHandle* session, int table, const char* pattern,
                                        IteratorHandle** iterator) {
  return Guarded([&] {
    const EnumLookupEntriesBlock request{.database = Database(table)};
    *iterator = new (DefaultPool())
        EngineIterator(DefaultPool(), FE_ENUM_LOOKUP_ENTRIES, session->engine, request, pattern);
  });
}
