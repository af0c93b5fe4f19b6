// One name-lookup database: a small infobase whose resources map IDs to titles and locations.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/manager/core/imanager.h"

namespace kestrune::engine {

// The data of the resource that is named after its ID. A longer text is cut to fit.
//
//   0    16      144        656
//   | ID | title | location |
struct LookupEntry {
  static LookupEntry Unpack(ByteView data);
  Bytes Pack() const;

  protocol::VirezuduId id;
  std::string title;
  std::string location;
};

// Other processes use the same file, so each operation looks at it afresh, and each change is
// committed at once. A failure is thrown as its code; a missing entry is "not found".
class LookupDatabase : public EngineObject {
 public:
  // Opens the database, or makes it with this title.
  LookupDatabase(const std::string& path, std::string_view title);

  LookupEntry Get(const protocol::VirezuduId& id);
  void Put(const LookupEntry& entry);
  void Update(const LookupEntry& entry);
  void Remove(const protocol::VirezuduId& id);

  // Sets the block's class, and leaves the steps not done in it.
  void Enumerate(protocol::EnumResourcesBlock& block);
  std::vector<protocol::VirezuduId> ListIds(const std::string& pattern);

 private:
  template <typename Block>
  Block Send(protocol::MethodCode code, Block block, protocol::EngineHandle* target = nullptr);
  template <typename Change>
  void CommitChange(Change change);

  uint32_t FindResource(const protocol::VirezuduId& id);
  Bytes ReadResource(uint32_t resource_id);
  void WriteAndClose(protocol::EngineHandle* stream, const LookupEntry& entry);

  VirezuduManager manager_;
  protocol::EngineObjectHandle handle_;
};

}  // namespace kestrune::engine
