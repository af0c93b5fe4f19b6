/*
 * Reads and writes the descriptive data of an infobase for callers of the library. Author,
 * subject, abstract, comment, revision date and title page are named resources of class
 * CLASS_PROPERTY, while the title and the location come from the engine's own requests. The four
 * free texts share GetTextSize, GetText and SetText, which treat a missing property as empty text.
 * Setters check RIGHT_PROPERTIES before they change anything, and Guarded encloses the code that
 * can throw.
 */
#include "client/core/properties.h"

#include <cstring>

#include "client/core/virezudu_handle.h"

using namespace kestrune;
using namespace kestrune::client;
using namespace kestrune::protocol;

namespace {

// These names are how stored properties are found again: with another spelling, the texts in
// existing infobases would seem to be missing.
constexpr char AUTHOR[] = "Author";
constexpr char SUBJECT[] = "Subject";
constexpr char ABSTRACT[] = "Abstract";
constexpr char COMMENT[] = "Comment";

//   current form   | object ID |
//   older forms    | resource ID of its class | object ID |
constexpr char TITLE_PAGE[] = "Title Page";
// An ID is stored as 32 bits.
constexpr size_t ID_SIZE = 4;

// Rewriting an existing property keeps its resource ID; only a missing one is created.
void StoreProperty(VirezuduHandle& infobase, const char* property, ByteView data) {
  if (const auto id = FindNamedResource(infobase, property, CLASS_PROPERTY)) {
    WriteNamedResource(infobase, *id, data);
  } else {
    CreateNamedResource(infobase, property, CLASS_PROPERTY, data);
  }
}

// The last byte read is the text's NUL, unless the text was cut: it becomes one either way.
void ReadText(VirezuduHandle& infobase, uint32_t id, char* text, size_t size) {
  // Needs a size of at least 1. A stored "Jane" is 5 bytes with its NUL, so text[4] is set; with a
  // buffer of 3, "Jan" is read and becomes "Ja". A resource without data gives empty text.
  const size_t length = ReadNamedResource(infobase, id, {reinterpret_cast<uint8_t*>(text), size});
  text[length > 0 ? length - 1 : 0] = '\0';
}

// The size includes the NUL, so it can be passed on to GetText as it is. A missing property
// therefore has size 1, not 0.
KbxStatus GetTextSize(VirezuduHandle* infobase, const char* property, uint32_t* size) {
  return Guarded([&] {
    const auto id = FindNamedResource(*infobase, property, CLASS_PROPERTY);
    *size = id ? GetNamedResourceSize(*infobase, *id) : 1;
  });
}

KbxStatus GetText(VirezuduHandle* infobase, const char* property, char* text, uint32_t size) {
  return Guarded([&] {
    // Without room for even a NUL nothing may be written, and ReadText below relies on at least
    // one byte.
    if (size == 0) return;
    // This is the answer when the property is missing.
    text[0] = '\0';
    if (const auto id = FindNamedResource(*infobase, property, CLASS_PROPERTY)) {
      ReadText(*infobase, *id, text, size);
    }
  });
}

KbxStatus SetText(VirezuduHandle* infobase, const char* property, const char* text) {
  return Guarded([&] {
    infobase->Require(RIGHT_PROPERTIES);
    // Empty text is not stored but removes the property, which reads back as empty text all the
    // same. Removing one that does not exist succeeds.
    if (*text == '\0') return DeleteNamedResourceIfAny(*infobase, property, CLASS_PROPERTY);
    StoreTextProperty(*infobase, property, text);
  });
}

// The engine fills the places that `wanted` points to. Send gives a result instead of throwing, so
// it is mapped directly and no Guarded is needed.
KbxStatus GetInfo(VirezuduHandle* infobase, VirezuduInfo wanted) {
  return MapEngineError(
      Send(FE_GET_VIREZUDU_INFO, infobase->Engine(), VirezuduInfoBlock{.info = &wanted}));
}

}  // namespace

void kestrune::client::StoreTextProperty(VirezuduHandle& infobase, const char* property,
                                         const char* text) {
  // The length is given explicitly to include the NUL, because ReadText overwrites the last byte
  // it reads: without the NUL the text would lose its last character.
  StoreProperty(infobase, property, AsBytes({text, std::strlen(text) + 1}));
}

uint32_t Kbx_GetVirezuduVersion(VirezuduHandle* infobase) { return infobase->version; }

KbxStatus Kbx_GetID(VirezuduHandle* infobase, ItemId* id) {
  return Guarded([&] {
    // Filled locally first, so the caller's ID stays untouched when the request fails.
    VirezuduId engine_id;
    Request(FE_GET_VIREZUDU_ID, infobase->Engine(), VirezuduIdBlock{.id = &engine_id});
    *id = std::bit_cast<ItemId>(engine_id);
  });
}

KbxStatus Kbx_GetUIL(VirezuduHandle* infobase, char* location) {
  static_assert(PATH_SIZE <= KBX_LOCATION_SIZE);
  return GetInfo(infobase, {.location = location});
}

KbxStatus Kbx_GetLocale(VirezuduHandle* infobase, LocaleRecord* locale) {
  locale->reserved = 0;
  const KbxStatus status = GetInfo(infobase, {});
  if (status == STATUS_OK) locale->language[sizeof locale->language - 1] = '\0';
  return status;
}

KbxStatus Kbx_GetTitle(VirezuduHandle* infobase, char* title) {
  return GetInfo(infobase, {.title = title});
}

KbxStatus Kbx_SetTitle(VirezuduHandle* infobase, const char* title) {
  return Guarded([&] {
    infobase->Require(RIGHT_PROPERTIES);
    // The title is set by a request of its own and is not one of the property resources.
    Request(FE_SET_TITLE, infobase->Engine(), SetTitleBlock{.title = title});
    // Reached only when the request succeeded, so a title that was not set is not announced.
    infobase->Announce(EVENT_TITLE_SET, title);
  });
}

KbxStatus Kbx_GetRevDate(VirezuduHandle* infobase, char* date) {
  return Guarded([&] {
    // Unlike the free texts, a missing revision date is an error.
    const uint32_t id = GetNamedResourceId(*infobase, REVISION_DATE, CLASS_PROPERTY);
    // The caller passes no size, so its buffer must hold KBX_NAME_SIZE bytes.
    ReadText(*infobase, id, date, KBX_NAME_SIZE);
  });
}

KbxStatus Kbx_GetAuthorSize(VirezuduHandle* infobase, uint32_t* size) {
  return GetTextSize(infobase, AUTHOR, size);
}
KbxStatus Kbx_GetAuthor(VirezuduHandle* infobase, char* text, uint32_t size) {
  return GetText(infobase, AUTHOR, text, size);
}
KbxStatus Kbx_SetAuthor(VirezuduHandle* infobase, const char* text) {
  return SetText(infobase, AUTHOR, text);
}

KbxStatus Kbx_GetSubjectSize(VirezuduHandle* infobase, uint32_t* size) {
  return GetTextSize(infobase, SUBJECT, size);
}
KbxStatus Kbx_GetSubject(VirezuduHandle* infobase, char* text, uint32_t size) {
  return GetText(infobase, SUBJECT, text, size);
}
KbxStatus Kbx_SetSubject(VirezuduHandle* infobase, const char* text) {
  return SetText(infobase, SUBJECT, text);
}

KbxStatus Kbx_GetAbstractSize(VirezuduHandle* infobase, uint32_t* size) {
  return GetTextSize(infobase, ABSTRACT, size);
}
KbxStatus Kbx_GetAbstract(VirezuduHandle* infobase, char* text, uint32_t size) {
  return GetText(infobase, ABSTRACT, text, size);
}
KbxStatus Kbx_SetAbstract(VirezuduHandle* infobase, const char* text) {
  return SetText(infobase, ABSTRACT, text);
}

KbxStatus Kbx_GetCommentSize(VirezuduHandle* infobase, uint32_t* size) {
  return GetTextSize(infobase, COMMENT, size);
}
KbxStatus Kbx_GetComment(VirezuduHandle* infobase, char* text, uint32_t size) {
  return GetText(infobase, COMMENT, text, size);
}
KbxStatus Kbx_SetComment(VirezuduHandle* infobase, const char* text) {
  return SetText(infobase, COMMENT, text);
}

KbxStatus Kbx_GetTitlePage(VirezuduHandle* infobase, RecordId* id) {
  return Guarded([&] {
    const uint32_t property = GetNamedResourceId(*infobase, TITLE_PAGE, CLASS_PROPERTY);
    // Has room for the longer, older form; the current form fills only the first half.
    uint8_t stored[2 * ID_SIZE];
    const size_t size = ReadNamedResource(*infobase, property, stored);
    // In the older forms the object ID follows the class's resource ID, at byte 4.
    const size_t offset = infobase->HasCurrentForm() ? 0 : ID_SIZE;
    // The current form needs 4 bytes and the older ones 8; with fewer, the load below would take
    // bytes that were never read.
    if (size < offset + ID_SIZE) Fail(CLIENT_ERR_BAD_ELEMENT_SIZE);
    *id = {{LoadU32(stored, offset), 0, 0, 0}};
  });
}

KbxStatus Kbx_SetTitlePage(VirezuduHandle* infobase, const RecordId* id) {
  return Guarded([&] {
    infobase->Require(RIGHT_PROPERTIES);
    // A null ID removes the title page, whether or not there was one.
    if (id == nullptr) return DeleteNamedResourceIfAny(*infobase, TITLE_PAGE, CLASS_PROPERTY);
    Bytes stored;
    // Must make the same choice as Kbx_GetTitlePage, or the ID would be read from the wrong
    // offset.
    if (!infobase->HasCurrentForm()) {
      AppendU32(stored, infobase->object_classes.StoredIdOfClassOf(id->parts[0]));
    }
    // Only the first part is kept, so the getter answers zeros for the other three.
    AppendU32(stored, id->parts[0]);
    StoreProperty(*infobase, TITLE_PAGE, stored);
  });
}
