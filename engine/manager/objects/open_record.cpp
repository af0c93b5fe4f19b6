#include "engine/manager/objects/open_record.h"

#include "engine/manager/core/imanager.h"
#include "engine/storage/streams/virtual_blocks.h"

namespace kestrune::engine {

RecordBeingRead::RecordBeingRead(VirezuduManager& manager, const IndexedContent& content)
    : scratch_(manager.ScratchStore()), reader_(manager.Dictionary(), manager.GetLanguage()) {
  if (!content.address) return;
  CopyBlockChain(*content.store, content.address, scratch_, copy_, BlockCategory::RECORD_CONTENT);
  reader_.Open(scratch_, copy_);
}

RecordBeingRead::~RecordBeingRead() {
  reader_.Close();
  // A copy that cannot be freed goes with the scratch store.
  ResultOf([this] { FreeBlockChain(scratch_, copy_, BlockCategory::RECORD_CONTENT); });
}

}  // namespace kestrune::engine
