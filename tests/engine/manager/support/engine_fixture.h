// Drives the engine as a client does, one typed request block at a time.
//
//   TestEngine engine;
//   Infobase book = engine.Create("book.kbx");
//   const uint32_t id = Send(book, FE_ADD_LEVEL, AddLevelBlock{.name = "Chapter"}).level_id;
//   EXPECT_EQ(Attempt(book, FE_REMOVE_LEVEL, LevelIdBlock{.level_id = 0}), -134);
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "engine/protocol/requests.h"
#include "tests/support/temp_folder.h"

namespace kestrune::test {

inline constexpr char FILE_KIND[] = "Kestrune Rendle";

// Answers the request's result. A block that is a variable receives the outputs.
template <typename Block>
int16_t Attempt(protocol::EngineHandle* target, protocol::MethodCode code, Block&& block) {
  return target->entry(Address(block, code, target));
}
inline int16_t Attempt(protocol::EngineHandle* target, protocol::MethodCode code) {
  return Attempt(target, code, protocol::MethodBlock{});
}

// Throws, and so fails the test, with the engine's last-error text.
[[noreturn]] void ThrowFailure(protocol::EntryFunction entry, protocol::MethodCode code,
                               int16_t result);

// For a request that must succeed. Answers the block with its outputs.
template <typename Block = protocol::MethodBlock>
Block Send(protocol::EngineHandle* target, protocol::MethodCode code, Block block = {}) {
  const protocol::EntryFunction entry = target->entry;
  if (const int16_t result = Attempt(target, code, block)) ThrowFailure(entry, code, result);
  return block;
}

// An open infobase; it closes with its holder, without a commit.
class Infobase {
 public:
  explicit Infobase(const protocol::OpenVirezuduBlock& opened)
      : handle_(opened.handle), status_(opened.header.status) {}
  Infobase(Infobase&& other)
      : handle_(std::exchange(other.handle_, nullptr)), status_(other.status_) {}
  Infobase& operator=(Infobase&& other);
  ~Infobase() { Close(); }

  operator protocol::EngineHandle*() const { return handle_; }
  uint16_t OpenStatus() const { return status_; }
  void Close();

  // Each answers the depth afterwards.
  uint16_t Begin() const {
    return Send<protocol::TransactionBlock>(handle_, protocol::FE_BEGIN_TRANSACTION).depth;
  }
  uint16_t Commit() const {
    return Send<protocol::TransactionBlock>(handle_, protocol::FE_COMMIT).depth;
  }
  uint16_t Rollback() const {
    return Send<protocol::TransactionBlock>(handle_, protocol::FE_ROLLBACK).depth;
  }

  // `content` is a record content stream; plain text is one. A null `after` puts the record first.
  protocol::RecordPath AddRecord(const protocol::RecordPath* after, std::string_view content,
                                 uint32_t level = 0) const;
  void RewriteRecord(const protocol::RecordPath& path, std::string_view content) const;
  std::string ReadRecord(const protocol::RecordPath& path) const;

  uint32_t AddResource(const char* name, uint16_t resource_class, std::string_view data,
                       bool compressed = false) const;
  void RewriteResource(uint32_t id, std::string_view data) const;
  std::string ReadResource(uint32_t id) const;

 private:
  protocol::EngineHandle* handle_;
  uint16_t status_;
};

// A started engine with a session and a temporary folder. Its infobases must be closed first.
class TestEngine {
 public:
  // Drives the engine that is linked into the test, which FakeClock and FaultyFiles reach.
  TestEngine();
  explicit TestEngine(protocol::EntryFunction entry);
  TestEngine(const TestEngine&) = delete;
  ~TestEngine();

  protocol::EngineHandle* Session() const { return session_; }

  // Names are of files in the temporary folder, or absolute paths.
  std::string Path(const std::string& name) const;
  Infobase Create(const std::string& name) const;
  Infobase Open(const std::string& name, const char* user = "Owner",
                const char* password = "") const;
  Infobase CreateShadow(const std::string& name, const std::string& master_name) const;

  // What Open and Create send, for tests that vary it. It points into `path`.
  static protocol::OpenVirezuduBlock OpenBlock(const std::string& path, bool create = false);

 private:
  TempFolder folder_;
  protocol::EntryFunction entry_;
  protocol::EngineHandle* session_;
};

}  // namespace kestrune::test
