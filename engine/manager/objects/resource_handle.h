// The open data of a named resource.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/manager/core/handle_object.h"
#include "engine/manager/model/resource_entries.h"
#include "engine/storage/streams/resource.h"

namespace kestrune::engine {

// New data, and a copy of data that is not committed yet, lie in the scratch store. So no commit or
// rollback can take a page from under an open stream, and the resource changes only when the stream
// is closed.
class ResourceHandle final : public HandleObject {
 public:
  // Begins new, empty data.
  ResourceHandle(const ResourceEntry& resource, PageStore& scratch);
  // Opens the data that `resource` has in `store`.
  ResourceHandle(const ResourceEntry& resource, PageStore& scratch, PageStore& store);
  ~ResourceHandle() override;

  uint32_t ResourceId() const { return resource_id_; }
  bool IsWriting() const { return stream_->HasWritten(); }

  // After one failure the position is unknown, so every later use is an impossible argument, and
  // what was written is never stored.
  bool IsBroken() const { return broken_; }

  size_t Read(ByteSpan buffer);
  void Write(ByteView data);
  uint32_t Seek(int64_t offset, SeekOrigin origin);

  // Copies what was written into `store` as the data of `resource`. It may be called again.
  void StoreData(ResourceEntry& resource, PageStore& store);

 private:
  template <typename Use>
  auto UseStream(unsigned line, Use use);

  uint32_t resource_id_;
  PageStore& scratch_;
  std::optional<ResourceStream> stream_;
  BlockAddress old_copy_;  // These two are ours, in the scratch store.
  BlockAddress new_data_;
  bool finished_ = false;
  bool broken_ = false;
};

}  // namespace kestrune::engine
