/*
 * Sends typed request blocks to the engine's entry function and wraps the handles that come back.
 * TestEngine starts the engine, opens a session and creates or opens infobases in it. Infobase
 * owns one such handle, and reads or writes a record or resource through a stream that is opened,
 * used in chunks and closed within one call. Failed requests throw with the engine's last-error
 * text, but failures on closing are only reported, as they arise in destructors.
 */
#include "tests/engine/manager/support/engine_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/manager/entry/dispatch.h"

namespace kestrune::test {

using namespace protocol;
namespace {

constexpr size_t CHUNK_SIZE = 512;
constexpr uint16_t ENGLISH_TABLE_SET = 10;
constexpr uint32_t CLIENT_SEPARATORS = 0x0081FF0F;

// Calls the entry function directly, for requests made before there is a handle to take it from.
template <typename Block>
Block SendWithoutTarget(EntryFunction entry, MethodCode code, Block block) {
  if (const int16_t result = entry(Address(block, code, nullptr)))
    ThrowFailure(entry, code, result);
  return block;
}

void WriteAll(EngineHandle* stream, MethodCode code, std::string_view data) {
  // 1000 bytes go as 512 and 488; empty data sends no request at all.
  for (size_t offset = 0; offset < data.size(); offset += CHUNK_SIZE) {
    const std::string_view chunk = data.substr(offset, CHUNK_SIZE);
    Send(stream, code, WriteBlock{.data = chunk.data(), .count = uint16_t(chunk.size())});
  }
}

std::string ReadAll(EngineHandle* stream, MethodCode code) {
  std::string data;
  char chunk[CHUNK_SIZE];
  // A count of 0 ends the reading. Only the bytes counted are appended, so short chunks and zero
  // bytes come through as they are.
  while (const size_t count =
             Send(stream, code, ReadBlock{.buffer = chunk, .count = CHUNK_SIZE}).count) {
    data.append(chunk, count);
  }
  return data;
}

}  // namespace

void ThrowFailure(EntryFunction entry, MethodCode code, int16_t result) {
  LastErrorBlock error;
  entry(Address(error, FE_GET_LAST_ERROR, nullptr));
  char text[LAST_ERROR_SIZE + 64];
  snprintf(text, sizeof text, "request 0x%X gave %d; last error: %s", code, result, error.text);
  throw std::runtime_error(text);
}

Infobase& Infobase::operator=(Infobase&& other) {
  // The handle held so far is closed first, or it would be lost when overwritten.
  Close();
  handle_ = std::exchange(other.handle_, nullptr);
  status_ = other.status_;
  return *this;
}

void Infobase::Close() {
  if (!handle_) return;
  // The handle is cleared before the request goes out, so a second Close, or the destructor after
  // a Close, sends nothing. EXPECT_EQ records a failure without throwing, which a destructor must
  // not do.
  EXPECT_EQ(Attempt(std::exchange(handle_, nullptr), FE_CLOSE_VIREZUDU), FE_OK);
}

RecordPath Infobase::AddRecord(const RecordPath* after, std::string_view content,
                               uint32_t level) const {
  RecordPath path;
  // The engine fills the local path through this pointer, so it arrives even though Send works on
  // a copy of the block.
  const CreateRecordBlock create{.after = after, .level_id = level, .path = &path};
  EngineHandle* record = Send(handle_, FE_CREATE_RECORD, create).handle;
  WriteAll(record, FE_WRITE_RECORD, content);
  Send<CloseRecordBlock>(record, FE_CLOSE_RECORD);
  return path;
}

void Infobase::RewriteRecord(const RecordPath& path, std::string_view content) const {
  const OpenRecordBlock open{.path = &path, .mode = OpenMode::WRITE};
  EngineHandle* record = Send(handle_, FE_OPEN_RECORD, open).handle;
  WriteAll(record, FE_WRITE_RECORD, content);
  Send<CloseRecordBlock>(record, FE_CLOSE_RECORD);
}

std::string Infobase::ReadRecord(const RecordPath& path) const {
  EngineHandle* record = Send(handle_, FE_OPEN_RECORD, OpenRecordBlock{.path = &path}).handle;
  std::string content = ReadAll(record, FE_READ_RECORD);
  Send<CloseRecordBlock>(record, FE_CLOSE_RECORD);
  return content;
}

uint32_t Infobase::AddResource(const char* name, uint16_t resource_class, std::string_view data,
                               bool compressed) const {
  const auto created =
      Send(handle_, FE_CREATE_RESOURCE,
           CreateResourceBlock{
               .name = name, .resource_class = resource_class, .compressed = compressed});
  WriteAll(created.handle, FE_WRITE_RESOURCE, data);
  Send(created.handle, FE_CLOSE_RESOURCE);
  return created.resource_id;
}

void Infobase::RewriteResource(uint32_t id, std::string_view data) const {
  const OpenResourceBlock open{.resource_id = id, .mode = OpenMode::WRITE};
  EngineHandle* stream = Send(handle_, FE_OPEN_RESOURCE, open).handle;
  WriteAll(stream, FE_WRITE_RESOURCE, data);
  Send(stream, FE_CLOSE_RESOURCE);
}

std::string Infobase::ReadResource(uint32_t id) const {
  EngineHandle* stream =
      Send(handle_, FE_OPEN_RESOURCE, OpenResourceBlock{.resource_id = id}).handle;
  std::string data = ReadAll(stream, FE_READ_RESOURCE);
  Send(stream, FE_CLOSE_RESOURCE);
  return data;
}

TestEngine::TestEngine() : TestEngine(engine::ServeRequest) {}

TestEngine::TestEngine(EntryFunction entry) : entry_(entry) {
  SendWithoutTarget(entry, FE_START_ENGINE, MethodBlock{});
  // The engine must be started before this; the session's handle comes back in the header's
  // target.
  session_ =
      SendWithoutTarget(entry, FE_OPEN_SESSION, OpenSessionBlock{.entry = entry}).header.target;
}

TestEngine::~TestEngine() {
  // The session closes before the engine stops. The temporary folder is a member, so it goes only
  // after both.
  EXPECT_EQ(Attempt(session_, FE_CLOSE_SESSION), FE_OK);
  MethodBlock stop;
  EXPECT_EQ(entry_(Address(stop, FE_STOP_ENGINE, nullptr)), FE_OK);
}

std::string TestEngine::Path(const std::string& name) const {
  return name.starts_with('/') ? name : folder_.Path(name);
}

OpenVirezuduBlock TestEngine::OpenBlock(const std::string& path, bool create) {
  return {.path = path.c_str(),
          .file_kind = FILE_KIND,
          .user_name = "Owner",
          .password = "",
          .create = create,
          .code_page = ENGLISH_TABLE_SET,
          .language_code = "ENU",
          .separator_bits = CLIENT_SEPARATORS};
}

Infobase TestEngine::Create(const std::string& name) const {
  // The temporary path lives until the whole expression ends, which covers the request.
  return Infobase(Send(session_, FE_CREATE_VIREZUDU, OpenBlock(Path(name), true)));
}

Infobase TestEngine::Open(const std::string& name, const char* user, const char* password) const {
  // A variable this time, because the block points into it across several statements.
  const std::string path = Path(name);
  OpenVirezuduBlock block = OpenBlock(path);
  block.user_name = user;
  block.password = password;
  return Infobase(Send(session_, FE_OPEN_VIREZUDU, block));
}

Infobase TestEngine::CreateShadow(const std::string& name, const std::string& master_name) const {
  const std::string path = Path(name);
  const std::string master_path = Path(master_name);
  OpenVirezuduBlock block = OpenBlock(path, true);
  block.shadow = 1;
  block.master_path = master_path.c_str();
  return Infobase(Send(session_, FE_SHADOW_VIREZUDU, block));
}

}  // namespace kestrune::test
