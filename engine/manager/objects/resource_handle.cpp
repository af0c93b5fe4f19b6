/*
 * Gives a resource's data as a stream whose new blocks go to a scratch store. Reading, writing,
 * seeking and closing all pass through UseStream, which refuses a broken or finished handle and
 * marks the handle broken at the first exception. StoreData closes the stream and then copies the
 * finished chain from the scratch store into the target store.
 */
#include "engine/manager/objects/resource_handle.h"

#include "engine/storage/streams/virtual_blocks.h"
#include "engine/storage/support/trace.h"

namespace kestrune::engine {
namespace {

constexpr BlockCategory CATEGORY = BlockCategory::RESOURCE_DATA;

}  // namespace

ResourceHandle::ResourceHandle(const ResourceEntry& resource, PageStore& scratch)
    : resource_id_(resource.resource_id),
      scratch_(scratch),
      stream_(std::in_place, resource.compressed) {
  stream_->OpenWrite(scratch, CATEGORY);
}

ResourceHandle::ResourceHandle(const ResourceEntry& resource, PageStore& scratch, PageStore& store)
    : resource_id_(resource.resource_id),
      scratch_(scratch),
      stream_(std::in_place, resource.compressed) {
  if (resource.layer == MEMORY_LAYER) {
    CopyBlockChain(store, resource.data, scratch, old_copy_, CATEGORY);
    stream_->Open(CATEGORY, &scratch, resource.size, scratch, old_copy_);
  } else {
    // Data of any other layer is read in place, without a copy.
    stream_->Open(CATEGORY, &scratch, resource.size, store, resource.data);
  }
}

ResourceHandle::~ResourceHandle() {
  // The stream goes first, as it may still refer to the chains freed below.
  stream_.reset();
  ResultOf([&] {
    FreeBlockChain(scratch_, old_copy_, CATEGORY);
    FreeBlockChain(scratch_, new_data_, CATEGORY);
  });
}

template <typename Use>
auto ResourceHandle::UseStream(unsigned line, Use use) {
  if (broken_ || finished_) ThrowTraced("imresour", line, IMPOSSIBLE_ARGUMENT);
  try {
    return use();
  } catch (...) {
    broken_ = true;
    // Run again, the request would go on from the middle of what it had done.
    if (CurrentErrorCode() == RESTART_REQUEST) ThrowTraced("imresour", 497, BLOCK_CHAIN_CHANGED);
    throw;
  }
}

size_t ResourceHandle::Read(ByteSpan buffer) {
  return UseStream(484, [&] { return stream_->Read(buffer); });
}

void ResourceHandle::Write(ByteView data) {
  UseStream(586, [&] { stream_->Write(data); });
}

uint32_t ResourceHandle::Seek(int64_t offset, SeekOrigin origin) {
  return UseStream(484, [&] { return stream_->Seek(offset, origin); });
}

void ResourceHandle::StoreData(ResourceEntry& resource, PageStore& store) {
  // A repeated call goes straight to the copy. Closing again would fail, because UseStream refuses
  // a finished handle. The finished chain stays in the scratch store until the destructor frees
  // it.
  if (!finished_) {
    UseStream(586, [&] { stream_->Close(); });
    new_data_ = stream_->StartAddress();
    finished_ = true;
  }
  CopyBlockChain(scratch_, new_data_, store, resource.data, CATEGORY);
  resource.size = stream_->Size();
}

}  // namespace kestrune::engine
