// Creating, opening, shadowing, closing and deleting infobases. It sits above the rest of the
// library, since opening one fills every table of the handle and closing one closes all in it.
#include "client/content/packed_formats.h"
#include "client/core/failure_words.h"
#include "client/core/revision_date.h"
#include "client/core/session_handle.h"
#include "client/core/virezudu_handle.h"
#include "client/items/field_table.h"
#include "client/items/infobase_catalog.h"
#include "client/items/iterator_handle.h"
#include "client/items/object_handle.h"
#include "client/items/stored_formats.h"
#include "client/items/vmx_item_handle.h"
#include "client/records/record_handle.h"
#include "client/records/set_handle.h"
#include "client/records/view_handle.h"
#include "platform/system/file.h"
#include "platform/system/process.h"

using namespace kestrune;
using namespace kestrune::client;
using namespace kestrune::protocol;

namespace {

constexpr char APPLICATION_NAME[] = "Kestrune Rendle";
constexpr char OWNER[] = "OWNER";
constexpr uint16_t CODE_PAGE_NUMBER = 10;
constexpr uint32_t SEPARATOR_BITS = 0x0081FF0F;

using Infobase = std::unique_ptr<VirezuduHandle>;

void LoadVersionAndRights(VirezuduHandle& infobase, const char* user) {
  uint16_t version = 0;
  Request(FE_GET_FORMAT_VERSION, infobase.Engine(), FormatVersionBlock{.version = &version});
  infobase.version = version;

  const auto account = Request(FE_GET_RIGHTS, infobase.Engine(), GetRightsBlock{.name = user});
  infobase.rights = account.own_rights | account.group_rights;
}

void LoadCharacterTables(VirezuduHandle& infobase) {
  std::array<uint8_t, WordRule::TABLE_SIZE> classes = {};
  LocaleInfo locale{.case_map = infobase.characters.lower.data(),
                    .character_classes = classes.data()};
  VirezuduInfo info{.locale = &locale};
  Request(FE_GET_VIREZUDU_INFO, infobase.Engine(), VirezuduInfoBlock{.info = &info});
  infobase.characters.word_rule = WordRule(classes);
  infobase.characters.InvertCaseMap();
}

// Has the engine open the file that `block` names, and reads all about it but its built-in items.
Infobase Connect(SessionHandle& session, MethodCode code, OpenVirezuduBlock block) {
  Infobase infobase(new (DefaultPool()) VirezuduHandle(session, block.path));
  block.file_kind = APPLICATION_NAME;
  block = Request(code, session.engine, block);
  infobase->engine.reset(block.handle);
  infobase->catalog.reset(new (infobase->pool) InfobaseCatalog(*infobase));
  infobase->reconcile_needed = block.header.status == FE_STATUS_RECONCILE_NEEDED;

  LoadVersionAndRights(*infobase, block.user_name);
  LoadCharacterTables(*infobase);
  infobase->LoadStructure();
  return infobase;
}

VirezuduHandle* HandOut(Infobase infobase) {
  infobase->session.infobases.Append(*infobase);
  return infobase.release();
}

// Makes a file as its owner, lets `furnish` fill it, and commits it. A failure removes the file,
// unless it was there before.
template <typename Furnish>
VirezuduHandle* MakeFile(SessionHandle& session, MethodCode code, OpenVirezuduBlock block,
                         Furnish furnish) {
  const std::string path = block.path;
  const bool existed = platform::FileExists(path);
  const CallOnUnwind remove([&] {
    if (!existed) platform::RemoveFile(path);
  });

  block.sharing_mode = SHARING_REGISTRY;
  block.user_name = OWNER;
  block.password = "";
  block.create = 1;
  Infobase infobase = Connect(session, code, block);
  furnish(*infobase);
  StampRevisionDate(*infobase);
  Request(FE_COMMIT, infobase->Engine(), TransactionBlock{});
  return HandOut(std::move(infobase));
}

void AddDefaultLevelFormat(VirezuduHandle& infobase) {
  constexpr int32_t TEN_POINTS = 200;
  ParagraphRecord format = {};
  format.paragraph.p3 = 1;
  SetDefaultTypeface(format.character);
  format.character.twips = TEN_POINTS;
  CreateItemFormat(infobase, CLASS_LEVEL_FORMAT, 0,
                   PackParagraphRecord(infobase, CLASS_LEVEL_FORMAT, format));
}

std::string OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// "open the infobase 'a.kbx'".
std::string Quoted(std::string_view action, const char* name) {
  return std::string(action) + " '" + OrEmpty(name) + "'";
}

}  // namespace

KbxStatus Kbx_CreateVirezudu(SessionHandle* session, const char* path, const char* language,
                             uint32_t, VirezuduHandle** infobase) {
  return Guarded([&] {
    const FailureSubject subject(Quoted("create the infobase", path), OrEmpty(path));
    CheckedName(language);
    Check(Kbx_DestroyVirezudu(session, path));
    const OpenVirezuduBlock block{.path = path,
                                  .code_page = CODE_PAGE_NUMBER,
                                  .language_code = language,
                                  .separator_bits = SEPARATOR_BITS};
    *infobase = MakeFile(*session, FE_CREATE_VIREZUDU, block, [&](VirezuduHandle& made) {
      AddDefaultLevelFormat(made);
      AddBuiltInItems(made);
      LoadBuiltInItems(made);
      Request(FE_SET_TITLE, made.Engine(), SetTitleBlock{.title = path});
    });
  });
}

KbxStatus Kbx_ShadowVirezudu(SessionHandle* session, const char* master_path,
                             const char* shadow_path, VirezuduHandle** shadow) {
  return Guarded([&] {
    const FailureSubject subject(
        Quoted("make the shadow", shadow_path) + Quoted(" of", master_path), OrEmpty(master_path));
    const OpenVirezuduBlock block{.path = shadow_path, .master_path = master_path, .shadow = 1};
    *shadow = MakeFile(*session, FE_SHADOW_VIREZUDU, block, LoadBuiltInItems);
  });
}

KbxStatus Kbx_OpenVirezudu(SessionHandle* session, const char* path, VirezuduHandle** infobase) {
  return Guarded([&] {
    const FailureSubject subject(Quoted("open the infobase", path), OrEmpty(path));
    Infobase opened = Connect(*session, FE_OPEN_VIREZUDU,
                              {.path = path,
                               .sharing_mode = SHARING_LOCKS | SHARING_REGISTRY,
                               .user_name = session->user,
                               .password = session->password});
    LoadBuiltInItems(*opened);
    *infobase = HandOut(std::move(opened));
  });
}

void Kbx_CloseVirezudu(VirezuduHandle* infobase) {
  if (infobase == nullptr) return;
  // Views first, since each owns one of the sets. The event handlers hear all of this.
  infobase->views.CloseAll(KbxX_DestroyView);
  infobase->records.CloseAll(Kbx_CloseRecord);
  infobase->sets.CloseAll(Kbx_DestroySet);
  infobase->vmx_items.CloseAll(Kbx_CloseVmxItem);
  infobase->objects.CloseAll(Kbx_CloseObject);
  infobase->iterators.CloseAll(Kbx_DestroyIterator);
  delete infobase;
}

KbxStatus Kbx_DestroyVirezudu(SessionHandle* session, const char* path) {
  return Guarded([&] {
    const auto is_that_file = [&](const VirezuduHandle& open) {
      return platform::IsSameFile(open.path.c_str(), path);
    };
    if (session->infobases.Find(is_that_file)) Fail(CLIENT_ERR_VIREZUDU_OPEN, path);
    if (!platform::FileExists(path) || platform::RemoveFile(path)) return;
    const std::string reason = platform::SystemErrorText(platform::LastSystemError());
    ThrowClientError(
        SetErrorText("Cannot destroy infobase '" + std::string(path) + "': " + reason));
  });
}
