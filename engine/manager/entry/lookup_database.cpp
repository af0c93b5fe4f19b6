#include "engine/manager/entry/lookup_database.h"

#include "engine/manager/entry/virezudu_id.h"
#include "platform/system/file.h"

namespace kestrune::engine {
namespace {

using namespace protocol;

constexpr uint16_t ENTRY_CLASS = 100;
constexpr uint16_t ENGLISH_TABLE_SET = 10;

constexpr size_t TITLE_OFFSET = sizeof(VirezuduId);
constexpr size_t LOCATION_OFFSET = TITLE_OFFSET + NAME_SIZE;
constexpr size_t ENTRY_SIZE = LOCATION_OFFSET + LOCATION_SIZE;

SharedVirezudu::Pointer OpenOrCreate(const std::string& path, std::string_view title) {
  OpenVirezuduBlock request{.path = path.c_str(),
                            .file_kind = "LOOKUP",
                            .sharing_mode = OPEN_SHARED_WRITE,
                            .code_page = ENGLISH_TABLE_SET,
                            .language_code = "ENU"};
  if (platform::FileExists(path) && !platform::MayWriteFile(path)) {
    return SharedVirezudu::Open(request, {FileKind::LOOKUP});
  }
  return SharedVirezudu::Create(request, FileKind::LOOKUP, title);
}

}  // namespace

LookupEntry LookupEntry::Unpack(ByteView data) {
  return {Load<VirezuduId>(data, 0),
          std::string(TextInField(Slice(data, TITLE_OFFSET, NAME_SIZE - 1))),
          std::string(TextInField(Slice(data, LOCATION_OFFSET, LOCATION_SIZE - 1)))};
}

Bytes LookupEntry::Pack() const {
  Bytes data(ENTRY_SIZE);
  Store(data, 0, id);
  StoreBytes(data, TITLE_OFFSET, AsBytes(title.substr(0, NAME_SIZE - 1)));
  StoreBytes(data, LOCATION_OFFSET, AsBytes(location.substr(0, LOCATION_SIZE - 1)));
  return data;
}

// The manager takes one of the file's connections only for the length of a change.
LookupDatabase::LookupDatabase(const std::string& path, std::string_view title)
    : manager_(*OpenOrCreate(path, title), false, "Guest") {}

template <typename Block>
Block LookupDatabase::Send(MethodCode code, Block block, EngineHandle* target) {
  const ResultCode result =
      manager_.DispatchMethod(*Address(block, code, target ? target : &handle_));
  if (result != FE_OK) Throw(result);
  return block;
}

template <typename Change>
void LookupDatabase::CommitChange(Change change) {
  const ResultCode result = ResultOf([&] {
    change();
    Send(FE_COMMIT, TransactionBlock{});
  });
  if (result == FE_OK) return;
  Send(FE_ROLLBACK, TransactionBlock{});
  Throw(result);
}

uint32_t LookupDatabase::FindResource(const VirezuduId& id) {
  manager_.RefreshLayerCaches();
  const std::string name = FormatVirezuduId(id);
  return Send(FE_GET_RESOURCE_ID,
              GetResourceIdBlock{.name = name.c_str(), .resource_class = ENTRY_CLASS})
      .resource_id;
}

Bytes LookupDatabase::ReadResource(uint32_t resource_id) {
  Bytes data(ENTRY_SIZE);
  ResultCode result;
  do {
    EngineHandle* stream =
        Send(FE_OPEN_RESOURCE, OpenResourceBlock{.resource_id = resource_id}).handle;
    const ReadBlock read{.buffer = data.data(), .count = ENTRY_SIZE};
    result = ResultOf([&] { Send(FE_READ_RESOURCE, read, stream); });
    Send(FE_CLOSE_RESOURCE, MethodBlock{}, stream);
  } while (result == FE_ERROR_CHANGED);
  if (result != FE_OK) Throw(result);
  return data;
}

void LookupDatabase::WriteAndClose(EngineHandle* stream, const LookupEntry& entry) {
  const ResultCode result = ResultOf([&] {
    const Bytes data = entry.Pack();
    Send(FE_WRITE_RESOURCE, WriteBlock{.data = data.data(), .count = ENTRY_SIZE}, stream);
  });
  Send(FE_CLOSE_RESOURCE, MethodBlock{}, stream);
  if (result != FE_OK) Throw(result);
}

LookupEntry LookupDatabase::Get(const VirezuduId& id) {
  return LookupEntry::Unpack(ReadResource(FindResource(id)));
}

void LookupDatabase::Put(const LookupEntry& entry) {
  const std::string name = FormatVirezuduId(entry.id);
  const CreateResourceBlock create{.name = name.c_str(), .resource_class = ENTRY_CLASS};
  CommitChange([&] { WriteAndClose(Send(FE_CREATE_RESOURCE, create).handle, entry); });
}

void LookupDatabase::Update(const LookupEntry& entry) {
  const OpenResourceBlock open{.resource_id = FindResource(entry.id), .mode = OpenMode::WRITE};
  if (ReadResource(open.resource_id) == entry.Pack()) return;
  CommitChange([&] { WriteAndClose(Send(FE_OPEN_RESOURCE, open).handle, entry); });
}

void LookupDatabase::Remove(const VirezuduId& id) {
  const ResourceIdBlock destroy{.resource_id = FindResource(id)};
  CommitChange([&] { Send(FE_DESTROY_RESOURCE, destroy); });
}

void LookupDatabase::Enumerate(EnumResourcesBlock& block) {
  manager_.RefreshLayerCaches();
  block.resource_class = ENTRY_CLASS;
  block = Send(FE_ENUM_RESOURCES, block);
}

std::vector<VirezuduId> LookupDatabase::ListIds(const std::string& pattern) {
  std::vector<VirezuduId> ids;
  EnumResourcesBlock block{.pattern = pattern.c_str(), .user_value = &ids};
  block.callback = [](const char* name, uint16_t, uint32_t, uint16_t, void* list) -> int16_t {
    if (const auto id = ParseVirezuduId(name)) static_cast<decltype(ids)*>(list)->push_back(*id);
    return 0;
  };
  Enumerate(block);
  return ids;
}

}  // namespace kestrune::engine
