// A record open for writing.
#pragma once

#include "client/content/content_encoder.h"
#include "client/core/virezudu_handle.h"

struct RecordHandle : kestrune::client::ListedHandle {
  RecordHandle(VirezuduHandle& owner, const RecordId& record_id,
               const kestrune::protocol::RecordPath& record_path, uint32_t level_id,
               kestrune::client::EngineRecord content);

  VirezuduHandle& infobase;
  const RecordId id;
  const kestrune::protocol::RecordPath path;
  uint32_t level;
  kestrune::client::EngineRecord stream;
  kestrune::client::ContentWriterState writer;
};
