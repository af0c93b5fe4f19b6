// Levels: the engine's outline levels, each with a heading format.
#include "client/core/virezudu_handle.h"
#include "client/items/stored_formats.h"

using namespace kestrune;
using namespace kestrune::client;
using namespace kestrune::protocol;

namespace {

uint32_t GetLevelId(VirezuduHandle& infobase, const char* name) {
  const GetLevelIdBlock level{.name = CheckedName(name)};
  return Request(FE_GET_LEVEL_ID, infobase.Engine(), level).level_id;
}

uint32_t AddLevel(VirezuduHandle& infobase, const char* name, const char* before, ByteView format) {
  // The engine adds after a level, and its order begins with level 0, which depth 0 gives.
  infobase.levels.LoadLevelTable();
  const uint32_t depth = infobase.levels.GetDepth(GetLevelId(infobase, before));
  const AddLevelBlock level{.name = CheckedName(name),
                            .after_level_id = infobase.levels.GetLevelIdByDepth(depth - 1)};
  const uint32_t id = Request(FE_ADD_LEVEL, infobase.Engine(), level).level_id;

  const CallOnUnwind remove(
      [&] { Send(FE_REMOVE_LEVEL, infobase.Engine(), LevelIdBlock{.level_id = id}); });
  CreateItemFormat(infobase, CLASS_LEVEL_FORMAT, id, format);
  return id;
}

}  // namespace

KbxStatus Kbx_AddLevel(VirezuduHandle* infobase, const char* name, const char* before,
                       const ParaStyleHeader* header, const ParaFormat* paragraph,
                       const CharFormat* character, ItemId* id) {
  return Guarded([&] {
    const Bytes format =
        PackIfAllowed(*infobase, RIGHT_LEVELS, CLASS_LEVEL_FORMAT, header, paragraph, character);
    StoreIfWanted(id, MakeItemId(AddLevel(*infobase, name, before, format)));
    infobase->levels.LoadLevelTable();
    infobase->Announce(EVENT_LEVEL_ADDED, name);
  });
}

KbxStatus Kbx_RemoveLevel(VirezuduHandle* infobase, const char* name) {
  return Guarded([&] {
    infobase->Require(RIGHT_LEVELS);
    const uint32_t id = GetLevelId(*infobase, name);
    Request(FE_REMOVE_LEVEL, infobase->Engine(), LevelIdBlock{.level_id = id});
    infobase->NoteChange();
    infobase->levels.LoadLevelTable();
    DeleteItemFormatIfAny(*infobase, CLASS_LEVEL_FORMAT, id);
    infobase->Announce(EVENT_LEVEL_REMOVED, name);
  });
}

KbxStatus Kbx_RenameLevel(VirezuduHandle* infobase, const char* old_name, const char* new_name) {
  return Guarded([&] {
    infobase->Require(RIGHT_LEVELS);
    Request(FE_RENAME_LEVEL, infobase->Engine(),
            RenameLevelBlock{.old_name = CheckedName(old_name), .new_name = CheckedName(new_name)});
    infobase->Announce(EVENT_LEVEL_RENAMED, old_name, new_name);
  });
}

KbxStatus Kbx_ReadLevel(VirezuduHandle* infobase, const ItemId* id, ParaStyleHeader* header,
                        ParaFormat* paragraph, CharFormat* character) {
  return Guarded([&] {
    const ParagraphOutputs outputs(header, paragraph, character);
    const ByteView stored = infobase->item_cache.ItemFormat(CLASS_LEVEL_FORMAT, id->parts[0]);
    outputs.Fill(UnpackParagraphRecord(*infobase, CLASS_LEVEL_FORMAT, stored));
  });
}

KbxStatus Kbx_WriteLevel(VirezuduHandle* infobase, const ItemId* id, const ParaStyleHeader* header,
                         const ParaFormat* paragraph, const CharFormat* character) {
  return Guarded([&] {
    const Bytes format =
        PackIfAllowed(*infobase, RIGHT_LEVELS, CLASS_LEVEL_FORMAT, header, paragraph, character);
    WriteNamedResource(*infobase, GetItemFormatId(*infobase, CLASS_LEVEL_FORMAT, id->parts[0]),
                       format);
    infobase->Announce(EVENT_LEVEL_WRITTEN, id);
  });
}

KbxStatus Kbx_GetLevelID(VirezuduHandle* infobase, const char* name, ItemId* id) {
  return Guarded([&] { *id = MakeItemId(GetLevelId(*infobase, name)); });
}

KbxStatus Kbx_GetLevelName(VirezuduHandle* infobase, const ItemId* id, char* name) {
  return MapEngineError(Send(FE_GET_LEVEL_NAME, infobase->Engine(),
                             GetLevelNameBlock{.name = name, .level_id = id->parts[0]}));
}

KbxStatus Kbx_GetLevelDepth(VirezuduHandle* infobase, const ItemId* id, uint32_t* depth) {
  return Guarded([&] { *depth = infobase->levels.GetDepth(id->parts[0]); });
}
