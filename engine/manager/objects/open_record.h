// What a record handle stands for. Neither kind keeps a page of any layer, so a commit, a rollback
// or a rewrite may come while a record is open.
#pragma once

#include "engine/manager/content/indexed_content.h"
#include "engine/manager/content/record_reader.h"
#include "engine/manager/core/handle_object.h"
#include "engine/manager/model/record_entries.h"

namespace kestrune::engine {

class VirezuduManager;

class RecordContent : public HandleObject {};

// Reads the content as it was when the record was opened, from a copy in the scratch store.
class RecordBeingRead final : public RecordContent {
 public:
  RecordBeingRead(VirezuduManager& manager, const IndexedContent& content);
  ~RecordBeingRead() override;

  size_t Read(ByteSpan buffer) { return copy_ ? reader_.ReadText(buffer) : 0; }

 private:
  PageStore& scratch_;
  BlockAddress copy_;
  RecordReader reader_;
};

// Gathers the content that the record gets when its handle is closed.
class RecordBeingWritten final : public RecordContent {
 public:
  explicit RecordBeingWritten(const RecordEntry& record)
      : tumbler(record.tumbler), record_id(record.record_id) {}

  const Tumbler tumbler;
  const uint32_t record_id;  // Tells the record from a later one at the same place.
  Bytes content;
};

}  // namespace kestrune::engine
