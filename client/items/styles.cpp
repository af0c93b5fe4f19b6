// Character, link and paragraph styles. A style is a named resource that holds its format.
#include "client/core/virezudu_handle.h"
#include "client/items/iterator_handle.h"
#include "client/items/stored_formats.h"

using namespace kestrune;
using namespace kestrune::client;

namespace {

struct StyleFamily {
  ResourceClass resource_class;
  Right right;
  int added, removed, renamed, written;  // Its events.
};

constexpr StyleFamily CHAR_STYLES = {CLASS_CHAR_STYLE,         RIGHT_CHAR_STYLES,
                                     EVENT_CHAR_STYLE_ADDED,   EVENT_CHAR_STYLE_REMOVED,
                                     EVENT_CHAR_STYLE_RENAMED, EVENT_CHAR_STYLE_WRITTEN};
constexpr StyleFamily LINK_STYLES = {CLASS_LINK_STYLE,         RIGHT_LINK_STYLES,
                                     EVENT_LINK_STYLE_ADDED,   EVENT_LINK_STYLE_REMOVED,
                                     EVENT_LINK_STYLE_RENAMED, EVENT_LINK_STYLE_WRITTEN};
constexpr StyleFamily PARA_STYLES = {CLASS_PARA_STYLE,         RIGHT_PARA_STYLES,
                                     EVENT_PARA_STYLE_ADDED,   EVENT_PARA_STYLE_REMOVED,
                                     EVENT_PARA_STYLE_RENAMED, EVENT_PARA_STYLE_WRITTEN};

// `formats` are the last arguments of PackIfAllowed.
template <typename... Formats>
KbxStatus Add(const StyleFamily& family, VirezuduHandle* infobase, const char* name, ItemId* id,
              Formats... formats) {
  return Guarded([&] {
    const Bytes stored = PackIfAllowed(*infobase, family.right, formats...);
    StoreIfWanted(id,
                  MakeItemId(CreateNamedResource(*infobase, name, family.resource_class, stored)));
    infobase->Announce(family.added, name, family.added == EVENT_LINK_STYLE_ADDED ? id : nullptr);
  });
}

template <typename... Formats>
KbxStatus Write(const StyleFamily& family, VirezuduHandle* infobase, const ItemId* id,
                Formats... formats) {
  return Guarded([&] {
    WriteNamedResource(*infobase, id->parts[0], PackIfAllowed(*infobase, family.right, formats...));
    infobase->Announce(family.written, id);
  });
}

KbxStatus Remove(const StyleFamily& family, VirezuduHandle* infobase, const char* name) {
  return Guarded([&] {
    infobase->Require(family.right);
    DeleteNamedResource(*infobase, name, family.resource_class);
    infobase->Announce(family.removed, name);
  });
}

KbxStatus Rename(const StyleFamily& family, VirezuduHandle* infobase, const char* old_name,
                 const char* new_name) {
  return Guarded([&] {
    infobase->Require(family.right);
    RenameNamedResource(*infobase, old_name, family.resource_class, new_name);
    infobase->Announce(family.renamed, old_name, new_name);
  });
}

KbxStatus ReadCharacterStyle(VirezuduHandle* infobase, const ItemId* id, CharFormat* format) {
  return Guarded([&] {
    CheckedRecord(format);
    *format = UnpackCharacterRecord(*infobase, infobase->item_cache.StyleFormat(id->parts[0]));
  });
}

KbxStatus GetId(const StyleFamily& family, VirezuduHandle* infobase, const char* name, ItemId* id) {
  return Guarded(
      [&] { *id = MakeItemId(GetNamedResourceId(*infobase, name, family.resource_class)); });
}

KbxStatus CreateIterator(const StyleFamily& family, VirezuduHandle* infobase, const char* pattern,
                         IteratorHandle** iterator) {
  return Guarded(
      [&] { *iterator = NewResourceIterator(*infobase, family.resource_class, pattern); });
}

}  // namespace

KbxStatus Kbx_AddCharStyle(VirezuduHandle* infobase, const char* name, const CharFormat* format,
                           ItemId* id) {
  return Add(CHAR_STYLES, infobase, name, id, format);
}
KbxStatus Kbx_RemoveCharStyle(VirezuduHandle* infobase, const char* name) {
  return Remove(CHAR_STYLES, infobase, name);
}
KbxStatus Kbx_RenameCharStyle(VirezuduHandle* infobase, const char* old_name,
                              const char* new_name) {
  return Rename(CHAR_STYLES, infobase, old_name, new_name);
}
KbxStatus Kbx_ReadCharStyle(VirezuduHandle* infobase, const ItemId* id, CharFormat* format) {
  return ReadCharacterStyle(infobase, id, format);
}
KbxStatus Kbx_WriteCharStyle(VirezuduHandle* infobase, const ItemId* id, const CharFormat* format) {
  return Write(CHAR_STYLES, infobase, id, format);
}
KbxStatus Kbx_GetCharStyleID(VirezuduHandle* infobase, const char* name, ItemId* id) {
  return GetId(CHAR_STYLES, infobase, name, id);
}
KbxStatus Kbx_GetCharStyleName(VirezuduHandle* infobase, const ItemId* id, char* name) {
  return ExportResourceName(infobase, id, name);
}
KbxStatus Kbx_CreateCharStyleIterator(VirezuduHandle* infobase, const char* pattern,
                                      IteratorHandle** iterator) {
  return CreateIterator(CHAR_STYLES, infobase, pattern, iterator);
}

KbxStatus Kbx_AddLinkStyle(VirezuduHandle* infobase, const char* name, const CharFormat* format,
                           ItemId* id) {
  return Add(LINK_STYLES, infobase, name, id, format);
}
KbxStatus Kbx_RemoveLinkStyle(VirezuduHandle* infobase, const char* name) {
  return Remove(LINK_STYLES, infobase, name);
}
KbxStatus Kbx_RenameLinkStyle(VirezuduHandle* infobase, const char* old_name,
                              const char* new_name) {
  return Rename(LINK_STYLES, infobase, old_name, new_name);
}
KbxStatus Kbx_ReadLinkStyle(VirezuduHandle* infobase, const ItemId* id, CharFormat* format) {
  return ReadCharacterStyle(infobase, id, format);
}
KbxStatus Kbx_WriteLinkStyle(VirezuduHandle* infobase, const ItemId* id, const CharFormat* format) {
  return Write(LINK_STYLES, infobase, id, format);
}
KbxStatus Kbx_GetLinkStyleID(VirezuduHandle* infobase, const char* name, ItemId* id) {
  return GetId(LINK_STYLES, infobase, name, id);
}
KbxStatus Kbx_GetLinkStyleName(VirezuduHandle* infobase, const ItemId* id, char* name) {
  return ExportResourceName(infobase, id, name);
}
KbxStatus Kbx_CreateLinkStyleIterator(VirezuduHandle* infobase, const char* pattern,
                                      IteratorHandle** iterator) {
  return CreateIterator(LINK_STYLES, infobase, pattern, iterator);
}

KbxStatus Kbx_AddParaStyle(VirezuduHandle* infobase, const char* name,
                           const ParaStyleHeader* header, const ParaFormat* paragraph,
                           const CharFormat* character, ItemId* id) {
  return Add(PARA_STYLES, infobase, name, id, CLASS_PARA_STYLE, header, paragraph, character);
}
KbxStatus Kbx_RemoveParaStyle(VirezuduHandle* infobase, const char* name) {
  return Remove(PARA_STYLES, infobase, name);
}
KbxStatus Kbx_RenameParaStyle(VirezuduHandle* infobase, const char* old_name,
                              const char* new_name) {
  return Rename(PARA_STYLES, infobase, old_name, new_name);
}
KbxStatus Kbx_ReadParaStyle(VirezuduHandle* infobase, const ItemId* id, ParaStyleHeader* header,
                            ParaFormat* paragraph, CharFormat* character) {
  return Guarded([&] {
    const ParagraphOutputs outputs(header, paragraph, character);
    const ByteView stored = infobase->item_cache.StyleFormat(id->parts[0]);
    outputs.Fill(UnpackParagraphRecord(*infobase, CLASS_PARA_STYLE, stored));
  });
}
KbxStatus Kbx_WriteParaStyle(VirezuduHandle* infobase, const ItemId* id,
                             const ParaStyleHeader* header, const ParaFormat* paragraph,
                             const CharFormat* character) {
  return Write(PARA_STYLES, infobase, id, CLASS_PARA_STYLE, header, paragraph, character);
}
KbxStatus Kbx_GetParaStyleID(VirezuduHandle* infobase, const char* name, ItemId* id) {
  return GetId(PARA_STYLES, infobase, name, id);
}
KbxStatus Kbx_GetParaStyleName(VirezuduHandle* infobase, const ItemId* id, char* name) {
  return ExportResourceName(infobase, id, name);
}
KbxStatus Kbx_CreateParaStyleIterator(VirezuduHandle* infobase, const char* pattern,
                                      IteratorHandle** iterator) {
  return CreateIterator(PARA_STYLES, infobase, pattern, iterator);
}
