#include "engine/manager/core/shared_virezudu.h"

#include <algorithm>

#include "engine/manager/core/imanager.h"
#include "engine/manager/core/request_texts.h"
#include "engine/manager/entry/engine_lifetime.h"
#include "engine/manager/entry/master_search.h"
#include "engine/manager/entry/virezudu_id.h"
#include "engine/storage/support/engine_init.h"

namespace kestrune::engine {
namespace {

using protocol::OpenVirezuduBlock;

constexpr std::array<uint16_t, 3> CREATION_VALUES = {3, 11, 0};

const ProcessSlot<uint32_t> open_count;

// Runs when the last manager or shadow lets go of the file.
void ReleaseSharedVirezudu(SharedVirezudu* shared) {
  delete shared;
  open_count.Set(open_count.Get() - 1);
}

}  // namespace

SharedVirezudu::Pointer SharedVirezudu::New() {
  if (open_count.Get() >= OpenInfobaseLimit()) Raise(Message::TOO_MANY_INFOBASES, Site{592});
  auto* shared = new SharedVirezudu;
  open_count.Set(open_count.Get() + 1);
  return Pointer(shared, ReleaseSharedVirezudu);
}

SharedVirezudu::Pointer SharedVirezudu::Open(OpenVirezuduBlock& request,
                                             std::initializer_list<FileKind> kinds) {
  Pointer shared = New();
  shared->OpenFile(request, OPEN_READ_ONLY_FALLBACK | OPEN_TOGGLE_SHARING, {});
  shared->RequireKind(kinds);
  shared->Load(request);
  return shared;
}

SharedVirezudu::Pointer SharedVirezudu::Create(OpenVirezuduBlock& request, FileKind kind,
                                               std::string_view title, Pointer master) {
  Pointer shared = New();
  const ScrambleMode scramble_mode = request.scramble_mode ? ScrambleMode::A : ScrambleMode::B;
  shared->OpenFile(request, OPEN_CREATE | OPEN_LITERAL_NAME,
                   {.kind = kind,
                    .title = std::string(title),
                    .creation_values = CREATION_VALUES,
                    .scramble_mode = scramble_mode});
  shared->RequireKind({kind});

  // A file that has seen no commit has no contents, whoever made it.
  SharedVirezuduFile& file = shared->file_;
  if (file.Stamp() == 0) {
    file.File().SetDeleteOnClose(file.WasCreated());
    shared->master_ = std::move(master);
    shared->WriteInitialContent(request);
    file.File().SetDeleteOnClose(false);
  }
  shared->Load(request);
  return shared;
}

SharedVirezudu::Pointer SharedVirezudu::OpenAsMaster(const OpenVirezuduBlock& request,
                                                     const char* path) {
  OpenVirezuduBlock master{
      .path = path, .file_kind = request.file_kind, .sharing_mode = OPEN_SHARED};
  return Open(master, {FileKind::INFOBASE});
}

void SharedVirezudu::OpenFile(const OpenVirezuduBlock& request, OpenFlags flags,
                              FileDescription description) {
  description.tag = NameArgument(request.file_kind, IdentityBlock::MAX_TAG_LENGTH + 1);
  file_.Open(std::string(TextArgument(request.path)), request.sharing_mode | flags, description);
}

void SharedVirezudu::RequireKind(std::initializer_list<FileKind> kinds) const {
  if (std::ranges::find(kinds, Kind()) == kinds.end()) Raise(Message::WRONG_FILE_KIND, Site{240});
}

void SharedVirezudu::Load(OpenVirezuduBlock& request) {
  if (IsShadow()) {
    if (!master_) master_ = FindMaster(file_, request);
    return;
  }
  // These pages were written by the first commit and never again, so no later one can disturb us.
  Transaction reader(file_, ENGINE_USER_NAME, true);
  language_ = Language::Read(reader);
  if (Kind() == FileKind::INFOBASE) dictionary_ = WordDictionary::Open(reader, *language_);
}

protocol::VirezuduId SharedVirezudu::Id(std::string_view title) const {
  return MakeVirezuduId(file_.Identity(), FormatVersion(file_.Format()), title);
}

std::unique_ptr<VirezuduManager> SharedVirezudu::NewManager(bool write_access,
                                                            std::string_view user_name) {
  return std::make_unique<VirezuduManager>(*this, write_access, user_name);
}

void SharedVirezudu::DeleteManager(std::unique_ptr<VirezuduManager> manager) { manager->Close(); }

void SharedVirezudu::AddManager(ChangeListener& manager) {
  file_.AddChangeListener(manager);
  ++manager_count_;
}

void SharedVirezudu::RemoveManager(ChangeListener& manager) {
  file_.RemoveChangeListener(manager);
  --manager_count_;
}

}  // namespace kestrune::engine
